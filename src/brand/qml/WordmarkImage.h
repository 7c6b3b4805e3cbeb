#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// Shows the wordmark artwork of one appearance, scaled to fit the item.
class WordmarkImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// Show the dark appearance's artwork instead of the light one's.
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY darkChanged)
    /// Whether the chosen appearance has artwork; when false the item draws nothing.
    Q_PROPERTY(bool available READ isAvailable NOTIFY darkChanged)

public:
    explicit WordmarkImage(QQuickItem *parent = nullptr);

    [[nodiscard]] bool isDark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool isAvailable() const;

    void paint(QPainter *painter) override;

signals:
    void darkChanged();

private:
    [[nodiscard]] const QImage &scaledArtwork(const QSize &pixels);

    bool m_dark = false;
    // The artwork at the size last painted, so a repaint does not scale it again.
    QImage m_scaled;
};

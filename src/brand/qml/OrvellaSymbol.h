#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// Draws the mark fitted into the item's bounds; the caller chooses the frame and the fill.
class OrvellaSymbol : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// Draw the detailed variant, with the two motion streaks.
    Q_PROPERTY(bool detailed READ isDetailed WRITE setDetailed NOTIFY detailedChanged)
    /// The fill of the mark.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit OrvellaSymbol(QQuickItem *parent = nullptr);

    [[nodiscard]] bool isDetailed() const { return m_detailed; }
    void setDetailed(bool detailed);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void detailedChanged();
    void colorChanged();

private:
    bool m_detailed = false;
    QColor m_color = Qt::white;
};

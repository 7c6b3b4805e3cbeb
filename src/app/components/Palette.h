#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

/// The interface's colours. `accent` is fixed; the others follow the system palette, light or
/// dark, and change with it at run time. Besides the four shared colours it holds the
/// platform's named foreground colours that the views use (primary, secondary, tertiary,
/// orange, red), so that every colour the views draw comes from one place.
/// QML knows it as `AppPalette`: Qt Quick's own `Palette` type would shadow the name
/// depending on the order of the imports.
class Palette : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppPalette)
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor line READ line NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor orange READ orange NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

public:
    /// The one palette of the process, created on first use.
    [[nodiscard]] static Palette *instance();
    [[nodiscard]] static Palette *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] static QColor accent();
    /// Input and card surfaces, and the division markers of progress bars.
    [[nodiscard]] QColor surface() const;
    /// The window's own background.
    [[nodiscard]] QColor background() const;
    /// Hairlines and borders: the primary foreground at opacity 0.07.
    [[nodiscard]] QColor line() const;
    [[nodiscard]] QColor primary() const;
    [[nodiscard]] QColor secondary() const;
    [[nodiscard]] QColor tertiary() const;
    [[nodiscard]] QColor orange() const;
    [[nodiscard]] QColor red() const;
    /// True when the system palette is a dark one (its window colour is dark).
    [[nodiscard]] bool isDark() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Palette(QObject *parent = nullptr);
};

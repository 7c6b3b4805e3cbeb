/*
 * A single colour source for QML and C++. Every colour but the accent is read from the
 * application's current palette on each call, so nothing is cached. Line, secondary and tertiary
 * are the primary text colour with a lower alpha. The singleton watches the application's events
 * and emits changed on each palette change, so bindings and the cell models read every colour
 * again.
 */
#include "Palette.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

namespace {

// The colour arrives by value, so the caller's copy is untouched; the opacity replaces the alpha
// rather than scaling it.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QPalette systemPalette()
{
    return QGuiApplication::palette();
}

} // namespace

Palette::Palette(QObject *parent)
    : QObject(parent)
{
    // A change of the colour scheme reaches the application as a new palette.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

Palette *Palette::instance()
{
    // The function-local static is made once, on the first call. Its parent is the application
    // object, so it is deleted with the application; made before the application exists, it has no
    // parent and filters no events.
    static Palette *const palette = new Palette(QCoreApplication::instance());
    return palette;
}

Palette *Palette::create(QQmlEngine *, QJSEngine *)
{
    Palette *palette = instance();
    // QML must not delete the shared object when an engine that used it goes away.
    QJSEngine::setObjectOwnership(palette, QJSEngine::CppOwnership);
    return palette;
}

QColor Palette::accent()
{
    return QColor::fromRgbF(0.06f, 0.55f, 0.47f);
}

QColor Palette::surface() const
{
    return systemPalette().color(QPalette::Active, QPalette::Base);
}

QColor Palette::background() const
{
    return systemPalette().color(QPalette::Active, QPalette::Window);
}

QColor Palette::line() const
{
    return withOpacity(primary(), 0.07);
}

QColor Palette::primary() const
{
    return systemPalette().color(QPalette::Active, QPalette::WindowText);
}

// The opacities and hues of the platform's secondary and tertiary labels and its system
// orange and red, light and dark.
QColor Palette::secondary() const
{
    return withOpacity(primary(), isDark() ? 0.55 : 0.5);
}

QColor Palette::tertiary() const
{
    return withOpacity(primary(), isDark() ? 0.25 : 0.26);
}

QColor Palette::orange() const
{
    return isDark() ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor Palette::red() const
{
    return isDark() ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

bool Palette::isDark() const
{
    // A window colour with lightness below 0.5 counts as dark; for example, a lightness of 0.12
    // gives true.
    return background().lightnessF() < 0.5;
}

bool Palette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        emit changed();
    return QObject::eventFilter(watched, event);
}

#include "ButtonKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>

namespace {

bool isReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

/// A button that acts when pressed: not a check box, switch or other button that toggles.
bool isPushButton(const QObject *object)
{
    const auto *item = qobject_cast<const QQuickItem *>(object);
    return item && item->inherits("QQuickAbstractButton") && item->isEnabled() && item->hasActiveFocus()
        && !item->property("checkable").toBool();
}

} // namespace

ButtonKeys::ButtonKeys(QObject *parent)
    : QObject(parent)
{
}

void ButtonKeys::install()
{
    if (!qApp || qApp->findChild<ButtonKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new ButtonKeys(qApp));
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !isPushButton(watched))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isReturn(key))
        return false;
    // Claiming the key keeps a window's Return shortcut from taking it first.
    if (type == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    if (!key->isAutoRepeat())
        QMetaObject::invokeMethod(watched, "clicked");
    return true;
}

/*
 * Gives AccessibleProgress items an accessible interface of their own: the constructor installs a
 * factory that answers only for that class, and the interface presents a childless, read-only
 * progress bar whose value runs from 0 to 100 and whose text comes from the item's name and
 * description. Each setter tells the accessibility bridge before emitting its own signal, and
 * componentComplete writes the attached role so the enclosing item counts this one among its
 * children.
 */
#include "AccessibleProgress.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQmlContext>
#include <QQmlProperty>
#include <QAccessibleValueChangeEvent>
#include <QQuickWindow>

namespace {

/// What the accessibility bridge reads of an `AccessibleProgress`: a leaf with a value.
class ProgressInterface : public QAccessibleObject, public QAccessibleValueInterface
{
public:
    explicit ProgressInterface(AccessibleProgress *item)
        : QAccessibleObject(item)
    {
    }

    // object() is the item given to the constructor, so the static cast holds.
    [[nodiscard]] AccessibleProgress *item() const { return static_cast<AccessibleProgress *>(object()); }

    [[nodiscard]] QWindow *window() const override { return item()->window(); }
    /// The nearest enclosing item that screen readers see: one with a role of its own.
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        for (QQuickItem *above = item()->parentItem(); above; above = above->parentItem()) {
            // Reaching the window's content item answers with the window itself rather than the
            // content item.
            if (window && above == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(above);
            // Ancestors whose interface has the Client role are passed over, so plain containers
            // between the bar and a labelled ancestor are skipped.
            if (candidate && candidate->role() != QAccessible::Client)
                return candidate;
        }
        // With no suitable ancestor the window is the parent; an item in no window has none.
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }
    // A leaf: every child lookup answers null, zero or -1.
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *focusChild() const override { return nullptr; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        // Invisible when the item is hidden, has no window, or its window is hidden.
        state.invisible = !item()->isVisible() || !item()->window() || !item()->window()->isVisible();
        state.readOnly = true;
        return state;
    }
    [[nodiscard]] QRect rect() const override
    {
        // An item with no window or hidden reports an empty rectangle.
        if (!item()->window() || !item()->isVisible())
            return {};
        // The item's top-left in screen coordinates with its size, rounded outward to whole
        // pixels.
        const QPointF origin = item()->mapToGlobal(QPointF(0, 0));
        return QRectF(origin, item()->size()).toAlignedRect();
    }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return item()->name();
        case QAccessible::Description:
        case QAccessible::Value:
            // Description and Value both give the spoken description, so a reader that announces
            // the value hears the same words.
            return item()->description();
        default:
            return {};
        }
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the value interface is answered here; any other kind goes to the base class.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    [[nodiscard]] QVariant currentValue() const override { return item()->value(); }
    // Writes are ignored, matching the readOnly state.
    void setCurrentValue(const QVariant &) override {}
    // A fixed range, so the item's value is read as a percent.
    [[nodiscard]] QVariant maximumValue() const override { return 100.0; }
    [[nodiscard]] QVariant minimumValue() const override { return 0.0; }
    [[nodiscard]] QVariant minimumStepSize() const override { return 1.0; }
};

QAccessibleInterface *progressFactory(const QString &className, QObject *object)
{
    // Null for any other class name lets other factories handle that object.
    if (className != QLatin1String("AccessibleProgress"))
        return nullptr;
    auto *progress = qobject_cast<AccessibleProgress *>(object);
    // A matching class name on an object of another type still yields null.
    return progress ? new ProgressInterface(progress) : nullptr;
}

} // namespace

AccessibleProgress::AccessibleProgress(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Consulted before Qt Quick's own factory, which would make it a plain item.
    QAccessible::installFactory(progressFactory);
}

void AccessibleProgress::componentComplete()
{
    QQuickItem::componentComplete();
    // Only items with accessibility attached properties count for their enclosing item's
    // children; the role written here marks this one.
    QQmlProperty(this, QStringLiteral("Accessible.role"), qmlContext(this)).write(QAccessible::ProgressBar);
}

void AccessibleProgress::setName(const QString &name)
{
    // Each setter acts only when the value differs, and notifies the bridge before the QML signal.
    if (name == m_name)
        return;
    m_name = name;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    emit nameChanged();
}

void AccessibleProgress::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    emit descriptionChanged();
}

void AccessibleProgress::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The event carries the new percent, so the reader need not query it again.
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
    emit valueChanged();
}

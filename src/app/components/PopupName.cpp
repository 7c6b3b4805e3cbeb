#include "PopupName.h"

#include <QQmlProperty>
#include <QQuickItem>

PopupName::PopupName(QObject *parent)
    : QObject(parent)
{
}

void PopupName::setPopup(QObject *popup)
{
    if (popup == m_popup)
        return;
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    m_popup = popup;
    // The pop-up's own item holds its content item, which the style may set after the name.
    if (m_popup)
        connect(m_popup, SIGNAL(contentItemChanged()), this, SLOT(apply()));
    apply();
    emit popupChanged();
}

void PopupName::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    apply();
    emit nameChanged();
}

void PopupName::apply()
{
    if (!m_popup)
        return;
    const auto *content = m_popup->property("contentItem").value<QQuickItem *>();
    QQuickItem *popupItem = content ? content->parentItem() : nullptr;
    if (!popupItem)
        return;
    // The attached property is found through the imports of the file that made the pop-up.
    QQmlProperty(popupItem, QStringLiteral("Accessible.name"), qmlContext(m_popup)).write(m_name);
}

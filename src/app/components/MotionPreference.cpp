/*
 * Holds the reduced-motion flag, set from the ORVELLA_REDUCE_MOTION variable or else from the
 * desktop settings portal over the session bus. The portal value is read asynchronously and then
 * followed through SettingChanged signals; both paths go through reducedFromPortal and setReduced,
 * which signals only on a real change.
 */
#include "MotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");

} // namespace

MotionPreference::MotionPreference(QObject *parent)
    : QObject(parent)
{
    const QByteArray forced = qgetenv("ORVELLA_REDUCE_MOTION");
    if (!forced.isEmpty()) {
        // Any non-empty value but "0" means reduced, "yes" included; an override skips the portal
        // entirely, so later desktop changes are ignored.
        m_reduced = forced != "0";
        return;
    }
    readPortal();
}

bool MotionPreference::reducedFromPortal(const QVariant &value)
{
    QVariant unwrapped = value;
    // Unwraps nested D-Bus variants until a plain value remains; a number other than 1, or a
    // non-number, gives false.
    while (unwrapped.metaType() == QMetaType::fromType<QDBusVariant>())
        unwrapped = unwrapped.value<QDBusVariant>().variant();
    bool isNumber = false;
    const uint level = unwrapped.toUInt(&isNumber);
    return isNumber && level == 1;
}

void MotionPreference::readPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the flag stays false.
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    // Asked without waiting: the first frame never waits for the desktop.
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << reducedMotionKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error reply leaves the flag as it is; the watcher is deleted after either outcome.
        if (!reply.isError())
            setReduced(reducedFromPortal(QVariant::fromValue(reply.value())));
        call->deleteLater();
    });
}

void MotionPreference::portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearanceGroup && key == reducedMotionKey)
        setReduced(reducedFromPortal(QVariant::fromValue(value)));
}

void MotionPreference::setReduced(bool reduced)
{
    if (reduced == m_reduced)
        return;
    m_reduced = reduced;
    emit reducedChanged();
}

#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QDBusVariant>
#include <QVariant>

/// Whether the user asks for reduced motion. Qt 6.4 does not report it, so it is read from
/// the desktop's settings portal (org.freedesktop.appearance reduced-motion), followed while
/// the application runs. ORVELLA_REDUCE_MOTION=1 or 0 overrides the desktop, for desktops
/// without the key and for tests.
class MotionPreference : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ isReduced NOTIFY reducedChanged)

public:
    explicit MotionPreference(QObject *parent = nullptr);

    [[nodiscard]] bool isReduced() const { return m_reduced; }

    /// The portal's value, however deeply wrapped in D-Bus variants: 1 asks for reduced
    /// motion; any other value, and none, does not.
    [[nodiscard]] static bool reducedFromPortal(const QVariant &value);

signals:
    void reducedChanged();

private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readPortal();
    void setReduced(bool reduced);

    bool m_reduced = false;
};

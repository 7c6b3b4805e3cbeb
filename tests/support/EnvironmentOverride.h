/*
 * Header-only guard for one environment variable: the constructor records whether the variable was
 * set and its value, then sets it. The destructor puts the old value back or unsets the variable,
 * so unset and empty stay distinct.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

/// Sets an environment variable for one test and restores its former state afterwards.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_former(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        if (m_wasSet)
            qputenv(m_name, m_former);
        else
            qunsetenv(m_name);
    }

    // Copying is forbidden so that the restore happens exactly once.
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_former;
};

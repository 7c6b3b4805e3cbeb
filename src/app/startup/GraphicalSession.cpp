/*
 * Checks for a display from the environment and the raw arguments before Qt starts.
 */
#include "GraphicalSession.h"

#include <QtGlobal>

namespace GraphicalSession {

bool available(const QStringList &arguments)
{
    // A variable that is set but empty counts as unset.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    }
    return arguments.contains(QStringLiteral("-platform")) || arguments.contains(QStringLiteral("--platform"));
}

} // namespace GraphicalSession

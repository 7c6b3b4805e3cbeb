#pragma once

#include <QLoggingCategory>

/// The application's log, "orvella.app".
/// Its debug messages are off unless a logging rule turns them on.
Q_DECLARE_LOGGING_CATEGORY(appLog)

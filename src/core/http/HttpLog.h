#pragma once

#include <QLoggingCategory>

/// The transport's log, "orvella.http": the responses it judges.
/// Its debug messages are off unless a logging rule turns them on.
Q_DECLARE_LOGGING_CATEGORY(httpLog)

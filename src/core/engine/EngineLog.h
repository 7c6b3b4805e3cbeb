#pragma once

#include <QLoggingCategory>

/// The engine's log, "orvella.engine": runs starting and ending, their retries and fallbacks, part
/// folders left behind.
/// Its debug messages are off unless a logging rule turns them on.
Q_DECLARE_LOGGING_CATEGORY(engineLog)

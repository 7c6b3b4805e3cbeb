#pragma once

#include <QLoggingCategory>

/// The video helpers' log, "orvella.video": the programs run and how they ended.
/// Its debug messages are off unless a logging rule turns them on.
Q_DECLARE_LOGGING_CATEGORY(videoLog)

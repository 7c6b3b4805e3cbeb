/*
 * Defines the video log category, showing info messages and above by default.
 */
#include "video/VideoLog.h"

Q_LOGGING_CATEGORY(videoLog, "orvella.video", QtInfoMsg)

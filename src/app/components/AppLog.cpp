/*
 * Defines the application log category, with info and above enabled by default.
 */
#include "AppLog.h"

Q_LOGGING_CATEGORY(appLog, "orvella.app", QtInfoMsg)

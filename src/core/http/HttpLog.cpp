/*
 * Defines the transport's logging category, with info messages and above on by default.
 */
#include "http/HttpLog.h"

Q_LOGGING_CATEGORY(httpLog, "orvella.http", QtInfoMsg)

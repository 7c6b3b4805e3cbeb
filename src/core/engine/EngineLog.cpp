/*
 * Defines the engine log category; info and above are enabled by default.
 */
#include "engine/EngineLog.h"

Q_LOGGING_CATEGORY(engineLog, "orvella.engine", QtInfoMsg)

/*
 * Defines the logging category that takes the diagnostics of the CAN-LOG exchange.
 */
#include "canlog_log.h"

Q_LOGGING_CATEGORY(canlog_log, "configurator.canlog")

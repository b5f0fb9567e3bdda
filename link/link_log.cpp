/*
 * Defines the link's logging category, with debug output enabled by default.
 */
#include "link_log.h"

Q_LOGGING_CATEGORY(link_log, "configurator.link")

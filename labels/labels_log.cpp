#include "labels_log.h"

Q_LOGGING_CATEGORY(labels_log, "configurator.labels")

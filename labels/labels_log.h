#pragma once

#include <QLoggingCategory>

// Diagnostics of the label printer: QT_LOGGING_RULES="configurator.labels.debug=false" hides them.
Q_DECLARE_LOGGING_CATEGORY(labels_log)

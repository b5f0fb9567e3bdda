#pragma once

#include <QLoggingCategory>

// The device link's diagnostics (one or more lines per exchange). On by default; a technician
// or a benchmark silences them with QT_LOGGING_RULES="configurator.link.debug=false", which
// also saves their formatting.
Q_DECLARE_LOGGING_CATEGORY(link_log)

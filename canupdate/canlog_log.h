#pragma once

#include <QLoggingCategory>

// Diagnostics of the CAN-LOG exchange. They never carry the password, the computed auth value,
// the session id or the cookies. QT_LOGGING_RULES="configurator.canlog.debug=false" silences
// them.
Q_DECLARE_LOGGING_CATEGORY(canlog_log)

#pragma once

#include "tcan_boot_inf.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

// The CAN processor information as the user reads it (the CAN settings page's label, the
// command line's can-info), and the rule that says when the processor's update has finished.
class Can_info_text
{
    Q_DECLARE_TR_FUNCTIONS(Can_info_text)
public:
    // The label's lines, each ending with a line feed; hexadecimal digits in lower case.
    static QString label(const TCan_boot_inf &info, float percent);
    // The processor's version as the label shows it: "X03-0a-1f".
    static QString version_text(const TCan_boot_inf &info);
    // The update percentage with its fraction dropped, as shown.
    static QString percent_text(float percent);

    // Takes one percentage read during an update. True when the processor has finished: the
    // percentage went above 50 and is now exactly 100 (a stale 100 left from an earlier
    // update does not end a new one); `last_percent` is then 0 again. Otherwise it keeps the
    // truncated percentage (or leaves it as it is for a stale 100).
    static bool update_finished(float percent, uint8_t &last_percent);
};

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
};

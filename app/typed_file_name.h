#pragma once

#include <QString>

#include <functional>

// A name typed in a save dialog without the suffix the dialog's filter names gets it
// ("report" → "report.csv"). The dialog asked about replacing the name as typed, so a completed
// name that exists already is asked about here.
class Typed_file_name
{
public:
    // Asked with the completed path; true: replace it.
    using May_replace = std::function<bool(const QString &path)>;

    // `suffix` without its dot. Empty when `typed` is empty or replacing was declined.
    static QString complete(const QString &typed, const QString &suffix,
                            const May_replace &may_replace);
};

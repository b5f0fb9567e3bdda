#pragma once

#include <QString>

// LOG files (*.log): the LOG view's plain text in UTF-8, without a byte-order mark.
class log_file
{
public:
    enum class Result { ok, cannot_open, cannot_write };

    // Replaces the file with `text`; a failed write leaves the previous file as it was.
    static Result save(const QString &path, const QString &text);
};

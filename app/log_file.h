#pragma once

#include <QString>

// LOG files (*.log): the LOG view's plain text in UTF-8, without a byte-order mark.
class log_file
{
public:
    enum class Result { ok, cannot_open, not_regular, cannot_write };

    // Replaces the file with `text`; a failed write leaves the previous file as it was. A
    // device, FIFO or folder of that name is refused and left as it is.
    static Result save(const QString &path, const QString &text);
};

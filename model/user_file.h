#pragma once

#include <QByteArray>
#include <QString>

// Files named by the user (settings files, LOG files, firmware). A path is used only when it is
// a regular file, or a new name in an existing folder: device nodes, FIFOs and directories are
// refused and left as they are, and nothing here can block on one. Writes go through a
// temporary file that replaces the target only once it is complete.
class User_file
{
public:
    enum class Problem {
        none,
        not_found,    // reading: no such file
        not_regular,  // a device node, FIFO, socket or directory
        unreadable,   // no permission, or a read error
        too_large,    // larger than the caller's limit
        no_folder,    // writing: the folder does not exist
        cannot_write, // writing: no permission, disk full, ...
    };

    // Reads the whole file, refusing it when it is larger than `max_bytes`.
    static Problem read(const QString &path, qint64 max_bytes, QByteArray &out);
    // Whether `path` may be written: a regular file or a new name in an existing folder.
    static Problem check_writable(const QString &path);
    // Replaces (or creates) the file with `bytes`; on failure the old file stays as it was.
    static Problem write(const QString &path, const QByteArray &bytes);
};

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The pictures and pages the command line writes (--out). A file to write must be a regular
// file or a new name in an existing folder: a device, a FIFO or a folder is never written over,
// and the old file stays whole until the new one is complete.
class Output_file
{
public:
    // Why `path` cannot be written, or an empty text.
    static QString problem(const QString &path);
    // Replaces (or creates) the file; on failure `error` says why and the old file is untouched.
    static bool write(const QString &path, const QByteArray &bytes, QString &error);
    static bool write_png(const QString &path, const QImage &image, QString &error);
};

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Whole files for tests to set up and read back: what the program wrote, byte for byte.
namespace test_file
{

// The file's bytes; empty when it cannot be read.
inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces (or creates) the file with `bytes`; false when not all of them were written.
inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace test_file

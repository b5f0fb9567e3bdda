#pragma once

#include <QString>
#include <QStringList>

// Collects the debug lines written while it exists (from any thread), so tests can assert the
// exact diagnostic texts. Lines are kept as written, without the trailing newline.
class Debug_capture
{
public:
    Debug_capture();
    ~Debug_capture();
    Debug_capture(const Debug_capture &) = delete;
    Debug_capture &operator=(const Debug_capture &) = delete;

    QStringList lines() const;
    bool contains(const QString &line) const;
    int count(const QString &line) const;
    void clear();
};

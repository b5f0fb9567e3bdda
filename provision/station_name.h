#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The name a station goes by in claims and records. Without one given it is the host's name
// and a random suffix kept in the data folder ("line-pc-3f9a2c"), so that a station started
// again is the same station and takes its own claims back, and two machines of the same name
// stay apart; a second program running at once on the machine gets "-2", a third "-3". A name
// is held by a lock file in the data folder while its Station_name lives: two programs of one
// machine never share one, and a program that was killed leaves a lock the next one takes over.
class Station_name
{
public:
    ~Station_name();

    // `wanted` empty: the default name. nullptr with `error` set when `wanted` is held by
    // another program of this machine, or the data folder cannot be written.
    static std::unique_ptr<Station_name> take(const QString &wanted, QString *error);
    // Where the suffix and the locks are kept.
    static QString folder();

    const QString &name() const { return chosen_name; }

private:
    Station_name(const QString &name, std::unique_ptr<QLockFile> lock);
    static QString machine_suffix(QString *error);
    static std::unique_ptr<QLockFile> lock_for(const QString &name);

    QString chosen_name;
    std::unique_ptr<QLockFile> lock_file;
};

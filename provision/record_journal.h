#pragma once

#include "provision_record.h"

#include <QList>
#include <QString>

#include <functional>

class Provision_store;

// Records of written units that their store did not take (a server restarted, a disk full),
// kept in a file of the data folder until the store takes them, so that no unit's record is
// lost. Each entry names its store as the user sees it (never a password) and the unit key
// the record goes under. Programs of one machine share the file: each change is made under a
// lock, and the file is rewritten whole through a temporary file, so that a crash leaves the
// list as it was before or after the change, never half of it.
class Record_journal
{
public:
    explicit Record_journal(const QString &path = default_path());

    static QString default_path();
    const QString &path() const { return file_path; }

    // Keeps `record` for `store` (a store's description()).
    bool add(const QString &store, const QString &unit_key, const Provision_record &record,
             QString *error);
    // The entries kept for `store`.
    int count(const QString &store) const;
    // Stores the entries kept for `store`, oldest first, until one is refused; those stored
    // leave the journal. How many were stored; `error` says why the rest stayed.
    int flush(Provision_store &store, QString *error);
    // The entries of `store` kept under `old_key` go under `new_key`.
    bool rekey(const QString &store, const QString &old_key, const QString &new_key,
               QString *error);

private:
    struct Entry {
        QString store;
        QString unit_key;
        Provision_record record;
    };
    using Change = std::function<bool(QList<Entry> &entries)>;
    // Reads the file, applies `change` and writes the file when it changed, all under the lock.
    bool update(const Change &change, QString *error);
    QList<Entry> read(QString *error) const;
    bool write(const QList<Entry> &entries, QString *error) const;

    QString file_path;
};

#pragma once

#include "provision_store.h"

#include <QHash>
#include <QList>

// The record store's contract kept in memory: claims per key, every record saved in order.
class Memory_store : public Provision_store
{
public:
    QString description() const override { return QStringLiteral("memory"); }
    bool claim(const QString &key, const QString &station, QString *) override
    {
        const QString holder = claims.value(key);
        if (!holder.isEmpty() && holder != station)
            return false;
        claims[key] = station;
        return true;
    }
    void release(const QString &key, const QString &station) override
    {
        if (claims.value(key) == station)
            claims.remove(key);
    }
    bool is_done(const QString &key) override { return done.contains(key); }
    bool save(const QString &key, const Provision_record &record, QString *) override
    {
        saved.append(record);
        if (record.ok)
            done.insert(key, true);
        else
            done.remove(key);
        return true;
    }
    QList<Provision_record> latest_records(const QDateTime &, QString *) override { return saved; }

    QHash<QString, QString> claims;
    QHash<QString, bool> done;
    QList<Provision_record> saved;
};

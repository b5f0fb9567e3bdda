/*
 * Answers the provisioning store's calls from hash tables and lists, so code that needs a store
 * can run without a database. Claims and renewals work on `leases`, while save() fills `saved`,
 * `keys` and `done` in one go. The calls that write look at `down` before they touch anything, so
 * a lost store keeps what it held and has it again on its return. The data is public for a test to
 * read or prepare, and no lock guards it.
 */
#pragma once

#include "provision_store.h"

#include <QHash>
#include <QList>

// The record store's contract kept in memory: leases per key, every record saved in order. A
// test switches it off and on (`down`) to play a store that is lost and comes back.
class Memory_store : public Provision_store
{
public:
    QString description() const override { return QStringLiteral("memory"); }
    Claim take_claim(const QString &key, const QString &station, const QDateTime &now,
                     int term_s) override
    {
        Claim claimed;
        if (down) {
            claimed.error = QStringLiteral("the store is down");
            return claimed;
        }
        const auto held = leases.constFind(key);
        // Only another station's live lease refuses the claim. A station may claim its own key
        // again, and a lapsed lease passes to whoever asks.
        if (held != leases.constEnd() && held->holder() != station && held->is_live(now)) {
            claimed.result = Claim::Result::held;
            claimed.lease = *held;
            return claimed;
        }
        // The old holder must be read before leases[key] is assigned below, which overwrites the
        // lease `held` points to.
        if (held != leases.constEnd() && held->holder() != station)
            claimed.taken_from = held->holder();
        claimed.result = Claim::Result::ours;
        claimed.lease = Lease::renewed_at(station, now, term_s);
        leases[key] = claimed.lease;
        return claimed;
    }
    bool renew(const QString &station, const QDateTime &now, int term_s, QString *error) override
    {
        if (down)
            return fail(error);
        // Lapsed leases of the station are renewed too, and a station that holds none still gets
        // true.
        for (Lease &lease : leases)
            if (lease.holder() == station)
                lease = Lease::renewed_at(station, now, term_s);
        return true;
    }
    void release(const QString &key, const QString &station) override
    {
        if (!down && leases.value(key).holder() == station)
            leases.remove(key);
    }
    std::optional<Lease> lease_of(const QString &key, QString *error) override
    {
        if (down) {
            fail(error);
            return std::nullopt;
        }
        return leases.contains(key) ? std::optional<Lease>(leases.value(key)) : std::nullopt;
    }
    bool is_done(const QString &key, QString *error) override
    {
        if (down)
            return fail(error);
        return done.contains(key);
    }
    bool save(const QString &key, const Provision_record &record, QString *error) override
    {
        if (down)
            return fail(error);
        saved.append(record);
        keys.append(key);
        // The latest record decides: a failure saved after a success takes the key out of `done`
        // again.
        if (record.ok)
            done.insert(key, true);
        else
            done.remove(key);
        return true;
    }
    bool rekey(const QString &old_key, const QString &new_key, const QString &, const QDateTime &,
               QString *error) override
    {
        if (down)
            return fail(error);
        // Several records may share a key, so the loop goes on after the first match.
        for (QString &key : keys)
            if (key == old_key)
                key = new_key;
        return true;
    }
    QList<Provision_record> latest_records(const QDateTime &, QString *) override { return saved; }
    bool reachable(QString *error) override { return down ? fail(error) : true; }

    bool down = false;
    QHash<QString, Lease> leases;
    QHash<QString, bool> done;
    QList<Provision_record> saved;
    // Runs parallel to `saved`: keys[i] belongs to saved[i].
    QStringList keys; // the unit key each saved record went under

private:
    static bool fail(QString *error)
    {
        if (error)
            *error = QStringLiteral("the store is down");
        return false;
    }
};

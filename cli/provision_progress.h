#pragma once

#include "provision_record.h"
#include "provision_step.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdio>

class Provision_run;

// What a provisioning run shows while it goes: on a terminal one live line per unit (slot,
// IMEI, step, the transfer's percentage, time so far) redrawn in place; otherwise one plain
// line per step and per unit's end. A summary closes either.
class Provision_progress : public QObject
{
    Q_OBJECT
public:
    Provision_progress(Provision_run &run, bool terminal, FILE *out, QObject *parent = nullptr);

    // How the run ended, as its summary line says it.
    struct Summary {
        bool all_ok = false;
        QString store;       // as the store names itself
        QStringList holders; // the stations units were left to ("line-2, seen 3 s ago")
        int not_stored = 0;  // records kept in the journal, not in the store
        QString journal;
    };
    // The counts of the run's end, one line.
    void print_summary(const Summary &summary);

private:
    enum class End : uint8_t { running, ok, failed, skipped, done_before, not_started };
    struct Unit {
        QString slot;
        QString imei;
        Provision_step step = Provision_step::connect;
        int percent = -1;
        QElapsedTimer clock;
        qint64 took_ms = 0;
        End end = End::running;
        QString note; // why it failed, was skipped or not started
        int attempts = 0;
    };

    Unit &unit(const QString &slot);
    void take_step(const QString &slot, Provision_step step);
    void take_record(const QString &slot, const Provision_record &record);
    void take_end(const QString &slot, End end, const QString &note);
    void plain(const QString &line);
    void redraw();
    QString live_line(const Unit &u) const;

    bool terminal;
    FILE *out;
    QList<Unit> units;
    int drawn = 0;
    QTimer tick;
};

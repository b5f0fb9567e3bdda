#pragma once

#include "provision_recipe.h"
#include "provision_record.h"
#include "provision_step.h"
#include "unit_provisioning.h"

#include "tserveraddress.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Provision_store;

// A run of the command line: every target through the recipe, up to `parallel` at once, each
// in its own Unit_provisioning; a failed unit retried from its first step up to `retries`
// times; nothing new started past the deadline or after stop(). Records go to the store;
// claims keep other stations off the same units.
class Provision_run : public QObject
{
    Q_OBJECT
public:
    struct Options {
        Unit_provisioning::Options unit;
        bool again = false; // provision units the store already has as done
        bool wait = false;  // relay: watch the server's list until every target was seen
        int list_interval_ms = 5000;
    };

    Provision_run(const Provision_recipe &recipe, Provision_store &store, const Options &options,
                  QObject *parent = nullptr);
    ~Provision_run() override;

    void add_serial_targets(const QStringList &ports);
    // `units` empty: every unit on the server's list.
    void set_relay_targets(const TServerAddress &server, const QStringList &units);

    void start();
    void stop(); // Ctrl-C

signals:
    // `slot` is the target's name (port path or relay unit).
    void unit_step(QString slot, Provision_step step);
    void unit_identified(QString slot, QString imei);
    void unit_progress(QString slot, int percent);
    void unit_finished(QString slot, Provision_record record);
    // Every target done (or the deadline or stop()): whether every one succeeded.
    void finished(bool all_ok);
};

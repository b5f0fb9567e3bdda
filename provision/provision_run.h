#pragma once

#include "provision_recipe.h"
#include "provision_record.h"
#include "provision_step.h"
#include "unit_provisioning.h"

#include "tserveraddress.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class Device_config;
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
    // A target left alone: provisioned already (`done`), or claimed by another station.
    void unit_skipped(QString slot, QString why, bool done);
    // A target never started (the deadline passed, stop(), or it never showed on the list).
    void unit_not_started(QString slot, QString why);
    // The run's own trouble (the relay's list could not be fetched, the store refused).
    void problem(QString text);
    // Every target done (or the deadline or stop()): whether every one succeeded.
    void finished(bool all_ok);

private:
    enum class State : uint8_t { waiting, running, done, failed, skipped };
    struct Target {
        QString slot;
        Unit_session::Target where;
        State state = State::waiting;
        int attempts = 0;
        QStringList claims; // the keys this station holds for it
        bool gate_skipped = false;
        bool gate_done = false;
        std::unique_ptr<Unit_provisioning> unit;
    };

    void fetch_list();
    void take_list(const QList<TDeviceToConfigInfo> &units, bool ok);
    void fill();
    bool launch(Target &target);
    bool claim(Target &target, const QString &key, QString &why, bool &done);
    void release(Target &target);
    void take_record(Target &target, Provision_record record);
    bool ends_now() const;
    void check_end();
    void end_on_deadline();
    Target *find(const QString &slot);

    Provision_recipe recipe_;
    Provision_store &store_;
    Options options_;
    std::vector<std::unique_ptr<Target>> targets_;

    bool relay_ = false;
    TServerAddress server_;
    QStringList wanted_units_; // empty: all
    bool list_seen_ = false;
    std::unique_ptr<Device_config> list_record_;
    std::unique_ptr<Unit_session> list_session_;
    QList<TDeviceToConfigInfo> last_list_;
    QTimer list_timer_;

    QTimer deadline_;
    bool stopping_ = false;
    bool ended_ = false;
    bool failed_any_ = false;
};

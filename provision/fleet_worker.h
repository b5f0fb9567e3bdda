#pragma once

#include "fleet_job.h"
#include "fleet_store.h"
#include "provision_record.h"
#include "provision_step.h"
#include "relay_unit_lister.h"
#include "unit_provisioning.h"

#include "tdevicetoconfiginfo.h"
#include "tserveraddress.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class Device_config;
class Unit_session;

// A worker of the fleet's campaigns: every `poll_ms` it fetches the relay's list, tells the
// store which units are there, and starts the jobs the store hands it on those units (up to
// each campaign's `parallel`), each as a Unit_provisioning in its own session. It renews their
// leases while they run and ends each with its record. stop() starts no new job and no new
// step; running writes finish, the leases go back, and finished() follows. Lives on its
// owner's thread; nothing blocks it but the store's own queries.
class Fleet_worker : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString name;          // the worker as the store and the records name it
        TServerAddress relay;  // the relay server the units are behind
        int poll_ms = 10000;   // how often the relay's list is fetched
        bool until_idle = false; // stop once no job of an active campaign is pending or running
        Unit_provisioning::Options unit;
        int probes = 4; // units at once read for their IMEI, for targets given by IMEI
    };

    Fleet_worker(Fleet_store &store, const Options &options, QObject *parent = nullptr);
    ~Fleet_worker() override;

    void start();
    void stop();
    int running() const { return int(jobs.size()); }

signals:
    void job_started(Fleet_job job);
    void job_step(Fleet_job job, Provision_step step);
    void job_identified(Fleet_job job, QString imei);
    // The attempt ended; `state` is the job's now (`recorded` false: the store did not take
    // the end yet, and it is offered again).
    void job_ended(Fleet_job job, Provision_record record, Fleet_job_state state, bool recorded);
    // A job whose lease went to another worker while it ran (this worker was too slow to renew).
    void job_lost(Fleet_job job);
    // The store's or the relay's trouble; the worker goes on at its next pass.
    void problem(QString text);
    // Stopped (as asked, or idle); `ok` false when it could not work at all.
    void finished(bool ok);

private:
    struct Running {
        Fleet_job job;
        std::unique_ptr<Unit_provisioning> unit;
        Provision_step step = Provision_step::connect;
        bool stopped = false;   // stop() or a cancelled campaign
        bool wrong_unit = false; // the unit reported another IMEI than the target's
    };
    struct Unrecorded {
        QString token;
        Fleet_job job;
        Provision_record record;
        Fleet_store::Ending how;
    };

    void pass();
    void take_list(const QList<TDeviceToConfigInfo> &units, bool ok);
    void fill();
    bool start_job(const Fleet_job &job);
    std::optional<Provision_recipe> recipe_of(qint64 campaign_id);
    QString identity_refusal(Running &run, const QString &imei);
    void end_job(const QString &token, const Provision_record &record);
    void renew();
    void record_pending_ends();
    void identify_units(const QStringList &unit_ids);
    void schedule_pass();
    void check_idle();
    void check_stopped();
    void report(const QString &text);

    Fleet_store &store;
    Options options;
    std::unique_ptr<Relay_unit_lister> lister; // made on start
    QTimer pass_timer;
    QTimer renew_timer;
    std::map<QString, Running> jobs; // by lease token
    std::map<QString, std::unique_ptr<Unit_provisioning>> probes; // by unit id
    std::vector<Unrecorded> unrecorded;
    QHash<qint64, Provision_recipe> recipes;
    QHash<qint64, int> parallel; // of each campaign, as its definition says
    QTemporaryDir firmware_folder;
    bool started = false;
    bool stopping = false;
    bool ended = false;
    bool store_broken = false; // reconnect before the next use
};

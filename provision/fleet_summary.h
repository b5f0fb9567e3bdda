#pragma once

#include "fleet_campaign.h"
#include "fleet_job.h"
#include "provision_recipe.h"
#include "provision_recipe.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <optional>

// Where a campaign stands.
enum class Fleet_campaign_state : uint8_t {
    active,    // jobs start as their units show up
    paused,    // nothing new starts (the operator, or the stop rule: see the reason)
    cancelled, // its jobs that had not ended were cancelled
    expired,   // its expiry passed: the units not reached by then expired
    finished,  // every job ended
    count
};

QString campaign_state_name(Fleet_campaign_state state);
std::optional<Fleet_campaign_state> campaign_state_named(const QString &name);

// A campaign as the store has it now: what the status command, its JSON and the window show.
struct Fleet_summary {
    struct Wave {
        QString size;   // as the campaign gives it: "5%"
        int end = 0;    // the targets this wave and those before it take together
        int jobs = 0;   // this wave's own
        int ended = 0;  // of them: done, failed, expired, cancelled, skipped
        int done = 0;   // of them: done or skipped
        int failed = 0; // of them: failed
        bool open = false;
    };

    qint64 id = 0;
    QString name;
    Fleet_campaign_state state = Fleet_campaign_state::active;
    QString state_reason; // why paused, cancelled, expired
    int unit_type = 0;
    QString steps; // "firmware ZV41-4.0.0; settings: patch apn.txt; 1 checks", in English
    std::optional<Provision_recipe> recipe; // the steps themselves (without the firmware bytes)
    QDateTime created;
    QDateTime expires; // invalid: never
    bool all_units = false;
    int targets = 0; // jobs so far (with `all`: the units seen so far)
    int open_wave = 0;
    Fleet_campaign::Stop_rule stop;
    int parallel = 0;
    int retries = 0;
    QList<Wave> waves;
    std::array<int, size_t(Fleet_job_state::count)> counts{};
    QList<QPair<QString, int>> failures; // failed jobs by reason, most first

    int count(Fleet_job_state job_state) const { return counts[size_t(job_state)]; }
};

#pragma once

#include "provision_recipe.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A fleet campaign: one INI file saying what every unit behind the relay gets (the recipe's
// steps: [unit], [firmware], [settings], [can], [checks]), which units ([targets]), in which
// waves, when it pauses itself ([stop]), until when ([campaign] expires) and how a worker runs
// it ([run]). load() reports every mistake with its line, as a recipe's are, before anything is
// stored or any unit touched.
struct Fleet_campaign {
    // One wave: its cumulative share of the targets, a number of units or a percentage.
    struct Wave {
        bool percent = false;
        double value = 0; // units, or percent (0, 100]
        QString text;     // as written: "5%"
    };
    // The stop rule: the campaign pauses itself once the failures of its open waves reach it.
    struct Stop_rule {
        int failures = 0; // N failures; 0: by share
        double percent = 0; // P % of the jobs ended, once at least `after` have ended
        int after = 0;
        bool given() const { return failures > 0 || percent > 0; }
        QString text() const; // "3" or "20% after 10"; empty when none
    };

    QString path;   // the campaign file, absolute
    QString source; // its text, kept with the campaign for whoever wonders what it said
    Provision_recipe recipe;

    // [campaign]
    QString name;
    QDateTime expires_at;      // a date-time given; invalid: none, or a duration
    double expires_after_s = 0; // a duration from the campaign's creation; 0: none

    // [targets]
    bool all_units = false; // every unit the relay lists while the campaign runs
    QStringList targets;    // relay unit ids or IMEIs, in their order, each once

    // [waves]: one wave of 100 % when not given.
    QList<Wave> waves;
    // [stop]
    Stop_rule stop;
    // [run]
    int parallel = 4; // jobs at once, per worker
    int retries = 1;  // of a job that failed (a unit that went away mid-job is not counted)
    double backoff_first_s = 60;
    double backoff_longest_s = 3600;
    int lease_s = 60; // a running job's lease, renewed while it runs

    // The number of targets waves 0..`wave` cover together, of `total` targets.
    static int wave_end(const QList<Wave> &waves, int wave, int total);
    // The wait before attempt `failures` + 1 of a job that failed `failures` times.
    double backoff_s(int failures) const;
    // The moment it expires for a campaign created at `created`; invalid: never.
    QDateTime expiry(const QDateTime &created) const;

    static std::optional<Fleet_campaign> load(const QString &path, QString *error);
    // The same for a campaign file's bytes, as if read from `path`.
    static std::optional<Fleet_campaign> read(const QByteArray &bytes, const QString &path,
                                              QString *error);
    // A relay unit id as the relay carries it: 1 to 15 bytes of printable ASCII.
    static bool is_unit_id(const QString &text);
    // Fifteen digits: the unit whose IMEI it is (or whose relay id it is).
    static bool may_be_imei(const QString &text);
};

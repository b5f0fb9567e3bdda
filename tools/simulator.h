#pragma once

#include "fault_plan.h"
#include "hosted_unit.h"
#include "simulator_options.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

class Pty_slot;
class Relay_server;

// The units, their link (pseudo-terminal or relay server) and the faults, driven by control
// lines: each line gets one answer, "ok", "ok VALUE" or "error WHY".
class Simulator : public QObject
{
    Q_OBJECT
public:
    explicit Simulator(const Simulator_options &options, QObject *parent = nullptr);
    ~Simulator() override;

    // Opens the pty or starts listening; the line announcing where the units are.
    bool start(QString *ready_line, QString *why);
    QString execute(const QString &line);

private:
    // Unit commands get the whole line's words, the command's name first.
    using Unit_command = QString (Simulator::*)(Hosted_unit &, const QStringList &);

    Hosted_unit *select_unit(QStringList &tokens, QString *why);
    QString arm_fault(const QStringList &args);
    QString close_after(const QStringList &args);
    QString close_after_answers(const QStringList &args);
    QString ping();
    QString list_units() const;

    QString set_pin(Hosted_unit &unit, const QStringList &args);
    QString set_raw(Hosted_unit &unit, const QStringList &args);
    QString set_param(Hosted_unit &unit, const QStringList &args);
    QString get(Hosted_unit &unit, const QStringList &args);
    QString settings(Hosted_unit &unit, const QStringList &args);
    QString ignore_setting(Hosted_unit &unit, const QStringList &args);
    QString present(Hosted_unit &unit, const QStringList &args);
    QString set_log_size(Hosted_unit &unit, const QStringList &args);
    QString add_log_line(Hosted_unit &unit, const QStringList &args);
    QString set_can_step(Hosted_unit &unit, const QStringList &args);
    QString set_can_progress(Hosted_unit &unit, const QStringList &args);
    QString set_reachability(Hosted_unit &unit, const QStringList &args);
    QString close_link(Hosted_unit &unit, const QStringList &args);
    QString count(Hosted_unit &unit, const QStringList &args);
    QString firmware(Hosted_unit &unit, const QStringList &args);
    QString authorised(Hosted_unit &unit, const QStringList &args);
    QString last_request(Hosted_unit &unit, const QStringList &args);
    QString firmware_return(Hosted_unit &unit, const QStringList &args);
    QString firmware_version(Hosted_unit &unit, const QStringList &args);
    QString firmware_reset(Hosted_unit &unit, const QStringList &args);
    QString unplug(Hosted_unit &unit, const QStringList &args);
    QString plug(Hosted_unit &unit, const QStringList &args);
    QString set_sleep(Hosted_unit &unit, const QStringList &args);
    QString refuse_settings(Hosted_unit &unit, const QStringList &args);
    QString wakes_in(Hosted_unit &unit, const QStringList &args);

    void start_sleep_cycles();
    // Puts every unit to sleep or wakes it as its cycle says; a link to a unit falling asleep
    // is closed.
    void follow_sleep_cycles();
    bool asleep_by_cycle(const Hosted_unit &unit) const;

    void restart_relay_unit(Hosted_unit *unit);

    Simulator_options options;
    Fault_plan faults;
    std::vector<Hosted_unit> units;
    Pty_slot *pty = nullptr;
    Relay_server *relay = nullptr;
    QElapsedTimer since_start;
    QTimer sleep_timer;
};

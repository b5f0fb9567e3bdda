#pragma once

#include "cli_command.h"
#include "link_timing.h"
#include "outcome.h"
#include "tcan_boot_inf.h"
#include "tdevicetoconfiginfo.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTranslator;
class Unit_session;

// The command line's side of a unit session: the worker's status texts on standard error as
// it says them, transfer progress, --lang, and each command's verdict taken from the outcome
// of its request. Every request is waited for with a bound, so nothing here can hang.
class Cli_session
{
public:
    explicit Cli_session(const cli_global_options &options);
    ~Cli_session(); // closes the link and stops the worker

    Unit_session &unit() { return *session; }

    // The relay server's unit list (--relay).
    Outcome fetch_unit_list(QList<TDeviceToConfigInfo> &units);
    // Opens the unit the options name (USB search, --serial, or --relay with --unit): link,
    // PIN, unit type, and the unit type's capabilities applied to the record.
    Outcome open();
    // Starts one request and waits for its outcome.
    Outcome run(Request_kind kind, const std::function<void(Unit_session &)> &start);
    void close();
    bool connected() const;

    QByteArray log_text() const { return log; }                        // LOG pieces, in file order
    // The outcomes the worker has said so far (what the window's status history keeps), oldest
    // first, each after its time of day.
    QStringList status_texts() const;
    std::optional<TCan_boot_inf> can_info() const { return last_can_info; } // the last one read

    // The command needs a unit: USB search, --serial, or --relay with --unit.
    static QString target_problem(const cli_global_options &options);
    // Whether a PIN will be sent: --pin, or a valid link/default_pin. Empty when it will.
    static QString pin_problem(const cli_global_options &options);
    // The link's waits; CONFIGURATOR_LINK_TIMEOUT_MS caps each of them (tests of time-outs).
    static Link_timing link_timing();
    // Prints the progress percentage as it moves ("37%"), for long downloads.
    void show_progress(bool show);

    // Ends the session on a request that did not succeed: closes the link, then leaves the
    // outcome's words as the last line on standard error. Returns 1.
    int fail(const cli_command &command, const Outcome &outcome);
    // The same with the command's own words ("configurator-cli NAME: MESSAGE").
    int fail(const cli_command &command, const QString &message);

private:
    void wire_signals();
    void use_english();
    void print_line(const QString &line); // caller holds print_lock
    QString verdict(const cli_command &command, const Outcome &outcome) const;

    cli_global_options options;
    std::unique_ptr<QTranslator> translator;

    mutable std::mutex print_lock; // guards what is printed and kept of the statuses
    bool quiet = false; // the verdict is out: nothing more goes to standard error
    bool progress_shown = false;
    int last_percent = 0;
    QString last_printed;
    QStringList statuses;

    // Taken on this thread, before the outcome they belong to.
    QList<TDeviceToConfigInfo> units;
    QByteArray log;
    std::optional<TCan_boot_inf> last_can_info;

    // Last: it stops the worker, whose statuses still reach the members above meanwhile.
    std::unique_ptr<Unit_session> session;
};

/*
 * Runs a CAN firmware update from the download to the processor's own progress. run_can_update()
 * checks the options, opens the unit, reads the processor's information and percentage, and lets
 * Can_loader fetch the firmware, with Firmware_choice answering for --list and --version. After
 * the upload watch_update() polls the processor, comparing against the percentage read before the
 * upload. Percentages and the firmware list go to standard output; messages go to standard error.
 */
#include "can_update_command.h"

#include "can_info_command.h"
#include "can_info_text.h"
#include "can_loader.h"
#include "can_update_flow.h"
#include "can_update_watch.h"
#include "canlog_service.h"
#include "cli_session.h"
#include "device_config.h"
#include "program_settings.h"
#include "transfer_guard.h"
#include "unit_session.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace
{

constexpr int poll_ms = 1000; // the CAN processor's progress is read once a second
// The processor must show progress within this time, and finish within the overall limit.
constexpr int stall_limit_ms = 60 * 1000;
constexpr int watch_limit_ms = 15 * 60 * 1000;

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "[--lang ru|en] can-update [--list | --version N]\n"
    "Fetches the CAN processor's firmware from the CAN-LOG service of the program settings\n"
    "(canlog/*), uploads it through the unit and prints the processor's update percentage,\n"
    "one line per change, until it reaches 100 (a 100 the processor showed before the upload\n"
    "ends the update only after it has moved). It fails when the percentage stands still for\n"
    "a minute, or the update takes over 15 minutes.\n"
    "  --list        print the firmware the service offers for this processor, and stop\n"
    "  --version N   take version N of the service's list instead of the current one\n";

// An empty `version` means the service's current firmware. parse_arguments() refuses `list`
// together with a version.
struct Update_options {
    bool list = false;
    std::optional<int> version;
};

bool parse_arguments(const QByteArrayList &args, Update_options &update, QString &problem)
{
    for (int i = 0; i < args.size(); ++i) {
        // A "--version" without a value after it fails the second condition and is reported as an
        // unknown argument.
        if (args[i] == "--list") {
            update.list = true;
        } else if (args[i] == "--version" && i + 1 < args.size()) {
            bool good = false;
            const int version = args[++i].toInt(&good);
            // `good` is false for text that is no whole number, so "1x" is refused here as well as
            // "256".
            if (!good || version < 0 || version > 255) {
                problem = QStringLiteral("--version takes a number from 0 to 255");
                return false;
            }
            update.version = version;
        } else {
            // Named without any value: a mistyped option must not echo what was typed after it.
            const QByteArray name = args[i].split('=').constFirst();
            // For "--pass=abc" the message names just "--pass".
            problem = QStringLiteral("unknown argument \"%1\"").arg(QString::fromLocal8Bit(name));
            return false;
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (update.list && update.version) {
        problem = QStringLiteral("--list and --version exclude each other");
        return false;
    }
    return true;
}

void print_error_line(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Ends the command with `text` as the last line on standard error.
int fail_with(Cli_session &session, const QString &text)
{
    // Closing comes first, so that a status said while closing is printed before `text`.
    session.close();
    print_error_line(text);
    return 1;
}

// Answers the loader's firmware choice for --list (print and stop) and --version N.
class Firmware_choice
{
public:
    // Keeps references, so the loader and the options must outlive this object; in
    // run_can_update() they are locals declared before it.
    Firmware_choice(Can_loader &client, const Update_options &update)
        : loader(client), options(update)
    {
    }

    std::optional<int> operator()(const QStringList &names)
    {
        // Stored before the first return, because run_can_update() prints the names after the
        // fetch has ended, both for --list and for a version that is not offered.
        offered = names;
        if (options.list)
            return std::nullopt;
        // The answer is a position in the list, not a version number: with versions 10, 12 and 15,
        // "--version 12" returns 1. If a version occurs twice, the first entry is taken.
        const QVector<Can_firmware_entry> entries = loader.firmware_list();
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].version == *options.version)
                return i;
        return std::nullopt;
    }

    QStringList offered;

private:
    Can_loader &loader;
    const Update_options &options;
};

// CONFIGURATOR_CAN_STALL_MS shortens the time the processor may show no progress (tests of a
// processor that never moves; never needed in use).
int stall_limit()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("CONFIGURATOR_CAN_STALL_MS", &ok);
    // The variable can shorten the limit but not lengthen it: 5000 gives 5000, 90000 gives 60000,
    // and zero, a negative value or text gives 60000.
    return ok && ms > 0 ? std::min(ms, stall_limit_ms) : stall_limit_ms;
}

// Polls until the watch reports the end, the link is lost or a time limit runs out.
// `percent_before` must come from before the upload, since it decides whether a first 100 counts
// as the end.
int watch_update(Cli_session &session, float percent_before)
{
    Can_update_watch watch(percent_before);
    Can_update_watch::State state = Can_update_watch::State::running;
    // Starts empty, so the first successful reading is printed and restarts the stall clock.
    QString shown;
    const QDeadlineTimer overall(watch_limit_ms);
    QDeadlineTimer stall(stall_limit());
    for (;;) {
        QThread::msleep(poll_ms);
        Can_reading reading;
        const Outcome read = read_can_information(session, reading);
        // These two outcomes end the watch at once. Another failed read is skipped and tried again
        // a second later, while both clocks keep running.
        if (read.result == Outcome_result::link_lost ||
            read.result == Outcome_result::not_connected)
            return session.fail(can_update_command, read);
        if (read.ok()) {
            const QString percent = Can_info_text::percent_text(reading.percent);
            // Progress is judged by the printed text: a change too small to alter it neither
            // prints a line nor restarts the stall clock, while a fall in the percentage does
            // both.
            if (percent != shown) {
                std::printf("%s%%\n", percent.toLocal8Bit().constData());
                // Output into a pipe is buffered, so without the flush a reader would get the
                // lines late.
                std::fflush(stdout);
                shown = percent;
                stall = QDeadlineTimer(stall_limit());
            }
            // The watch gets each successful reading, also an unchanged one, and the number itself
            // instead of its text.
            state = watch.take(reading.percent);
            if (state == Can_update_watch::State::finished) {
                session.close();
                return 0;
            }
        }
        // Tested after the reading, so an update that reaches its end in the last poll still
        // succeeds. `state` comes from the last successful reading and picks the message: an old
        // 100 that never moved leaves the result unknown, anything else is missing progress.
        if (stall.hasExpired() || overall.hasExpired())
            return fail_with(
                session,
                state == Can_update_watch::State::stale
                    ? QStringLiteral("configurator-cli can-update: the CAN processor still shows "
                                     "the 100% it showed before the upload; whether it took the "
                                     "new firmware is unknown (can-info shows its version)")
                    : QStringLiteral("configurator-cli can-update: the CAN processor reports no "
                                     "progress"));
    }
}

int run_can_update(const cli_global_options &options, const QByteArrayList &args)
{
    Update_options update;
    QString problem;
    if (!parse_arguments(args, update, problem))
        return command_usage_error(can_update_command, problem);
    if (problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(can_update_command, problem);

    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(can_update_command, opened);
    if (!unit_has_can_processor())
        return session.fail(can_update_command, QStringLiteral("this unit has no CAN processor"));
    // This reading serves twice: its information goes to the loader for the fetch, and its
    // percentage is the starting point for watch_update().
    Can_reading reading;
    if (const Outcome read = read_can_information(session, reading); !read.ok())
        return session.fail(can_update_command, read);
    // The window's rule, which the worker applies again before the upload.
    if (const QString refusal = Transfer_guard::can_update_refusal(Device_config::shared());
        !refusal.isEmpty())
        return session.fail(can_update_command, refusal);

    const Program_settings &settings = Program_settings::instance();
    Can_loader loader(Canlog_service::from_settings(settings));
    loader.set_credentials(settings.canlog_login, settings.canlog_password);
    QObject::connect(&loader, &Can_loader::request_started,
                     [](int number) { print_error_line(Can_update_flow::request_text(number)); });
    Firmware_choice choice(loader, update);
    // std::ref makes the loader call this very object. A copy would collect the offered names
    // where the code below cannot see them.
    loader.set_chooser(std::ref(choice));
    QByteArray firmware;
    // Without --list or --version no choice is asked for, so Firmware_choice does not come to read
    // an empty `options.version`.
    const bool choose = update.list || update.version.has_value();
    const int result = loader.fetch_can_firmware(reading.info, firmware, choose);
    // For --list a cancelled choice is the expected end, because the chooser returns no index.
    // With no names offered the result is reported as a failure further down.
    if (update.list && result == Can_loader::CANCELLED && !choice.offered.isEmpty()) {
        for (const QString &name : qAsConst(choice.offered))
            std::printf("%s\n", name.toLocal8Bit().constData());
        session.close();
        return 0;
    }
    // Here cancelling means that the chooser found no entry with the wanted version, so the
    // message lists what was offered.
    if (update.version && result == Can_loader::CANCELLED)
        return fail_with(session, QStringLiteral("configurator-cli can-update: version %1 is not "
                                                 "offered (%2)")
                                      .arg(*update.version)
                                      .arg(choice.offered.join(QStringLiteral(", "))));
    const QString text = Can_update_flow::result_text(result, loader.detail());
    if (result != Can_loader::DOWNLOADED)
        return fail_with(session, text);
    print_error_line(text);

    // run() calls the lambda before it returns, so capturing `firmware` by reference is enough.
    if (const Outcome uploaded =
            session.run(Request_kind::can_firmware,
                        [&firmware](Unit_session &unit) { unit.upload_can_firmware(firmware); });
        !uploaded.ok())
        return session.fail(can_update_command, uploaded);
    return watch_update(session, reading.percent);
}

} // namespace

// The last `true` is `reads_own_options`: it lets the number after "--version" reach
// parse_arguments() unchanged.
const cli_command can_update_command = {
    "can-update",   "update the CAN processor's firmware from the CAN-LOG service",
    usage_text,     true,
    run_can_update, nullptr,
    true,
};

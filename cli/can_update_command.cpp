#include "can_update_command.h"

#include "can_info_command.h"
#include "can_info_text.h"
#include "can_update_round_trip.h"
#include "cli_session.h"
#include "interrupt_watch.h"
#include "unit_session.h"

#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "[--lang ru|en] can-update [--list | --version N]\n"
    "Fetches the CAN processor's firmware from the CAN-LOG service of the program settings\n"
    "(canlog/*), uploads it through the unit and prints the processor's update percentage,\n"
    "one line per change, until it reaches 100 (a 100 the processor showed before the upload\n"
    "ends the update only after it has moved). It fails when the percentage stands still for\n"
    "a minute, or the update takes over 15 minutes. Ctrl-C stops it (an upload under way\n"
    "first runs to its end).\n"
    "  --list        print the firmware the service offers for this processor, and stop\n"
    "  --version N   take version N of the service's list instead of the current one\n";

bool parse_arguments(const QByteArrayList &args, Can_firmware_choice &choice, QString &problem)
{
    bool list = false;
    bool version = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--list") {
            list = true;
        } else if (args[i] == "--version" && i + 1 < args.size()) {
            bool good = false;
            const int number = args[++i].toInt(&good);
            if (!good || number < 0 || number > 255) {
                problem = QStringLiteral("--version takes a number from 0 to 255");
                return false;
            }
            version = true;
            choice = Can_firmware_choice::of_version(number);
        } else {
            // Named without any value: a mistyped option must not echo what was typed after it.
            const QByteArray name = args[i].split('=').constFirst();
            problem = QStringLiteral("unknown argument \"%1\"").arg(QString::fromLocal8Bit(name));
            return false;
        }
    }
    if (list && version) {
        problem = QStringLiteral("--list and --version exclude each other");
        return false;
    }
    if (list)
        choice = Can_firmware_choice::list_only();
    return true;
}

void print_error_line(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// CONFIGURATOR_CAN_STALL_MS and CONFIGURATOR_CAN_POLL_MS shorten the time the processor may
// show no progress and the time between two reads of it (tests; never needed in use). The
// link's own waits follow CONFIGURATOR_LINK_TIMEOUT_MS.
int shortened(const char *variable, int otherwise)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(variable, &ok);
    return ok && ms > 0 ? std::min(ms, otherwise) : otherwise;
}

// What the command prints while the update runs: each request to the service, the file
// fetched, and the processor's percentage whenever it changes.
void follow(Can_update_round_trip &trip)
{
    QObject::connect(&trip, &Can_update_round_trip::fetch_progress,
                     [](int request, qint64 file_bytes) {
                         if (file_bytes == 0)
                             print_error_line(Can_update_flow::request_text(request));
                     });
    QObject::connect(&trip, &Can_update_round_trip::stage_changed, [](Can_update_stage stage) {
        if (stage == Can_update_stage::uploading)
            print_error_line(Can_update_flow::result_text(Can_loader::DOWNLOADED));
    });
    QObject::connect(&trip, &Can_update_round_trip::percent_read,
                     [shown = QString()](float percent) mutable {
                         const QString text = Can_info_text::percent_text(percent);
                         if (text == shown)
                             return;
                         std::printf("%s%%\n", text.toLocal8Bit().constData());
                         std::fflush(stdout);
                         shown = text;
                     });
}

Can_update_outcome run_round_trip(Can_update_round_trip &trip, const Can_firmware_choice &choice)
{
    Can_update_outcome outcome;
    bool ended = false;
    QEventLoop loop;
    QObject::connect(&trip, &Can_update_round_trip::finished, &loop,
                     [&](const Can_update_outcome &result) {
                         outcome = result;
                         ended = true;
                         loop.quit();
                     });
    const Interrupt_watch interrupts([&trip] { trip.stop(); });
    trip.start(choice, Can_update_round_trip::Information::read_now);
    if (!ended) // a refusal ends it at once
        loop.exec();
    return outcome;
}

int print_offered(Cli_session &session, const QStringList &offered)
{
    for (const QString &name : offered)
        std::printf("%s\n", name.toLocal8Bit().constData());
    session.close();
    return 0;
}

// Ends the command with `text` as the last line on standard error.
int fail_with(Cli_session &session, const QString &text)
{
    // Closing comes first, so that a status said while closing is printed before `text`.
    session.close();
    print_error_line(text);
    return 1;
}

QString minutes(int ms)
{
    return QString::number((ms + 59999) / 60000);
}

int verdict(Cli_session &session, const Can_update_outcome &outcome)
{
    const cli_command &command = can_update_command;
    using R = Can_update_result;
    switch (outcome.result) {
    case R::done:
        session.close();
        return 0;
    case R::listed:
        return print_offered(session, outcome.offered);
    case R::refused:
        return session.fail(command, outcome.reason);
    case R::info_not_read:
    case R::upload_failed:
    case R::link_lost:
        return session.fail(command, outcome.link);
    case R::timed_out:
        if (outcome.stage != Can_update_stage::fetching)
            return session.fail(command, outcome.link);
        return fail_with(session, describe(outcome));
    case R::fetch_failed:
    case R::declined:
        return fail_with(session, describe(outcome));
    case R::version_not_offered:
        return session.fail(command, QStringLiteral("version %1 is not offered (%2)")
                                         .arg(outcome.version)
                                         .arg(outcome.offered.join(QStringLiteral(", "))));
    case R::stale:
        return session.fail(command,
                            QStringLiteral("the CAN processor still shows the 100% it showed "
                                           "before the upload; whether it took the new firmware "
                                           "is unknown (can-info shows its version)"));
    case R::no_progress:
        return session.fail(command, QStringLiteral("the CAN processor reports no progress"));
    case R::not_finished:
        return session.fail(command,
                            QStringLiteral("the CAN processor did not finish its update within "
                                           "%1 minutes")
                                .arg(minutes(outcome.bound_ms)));
    case R::deadline_passed:
        return session.fail(command, QStringLiteral("the update did not end within %1 minutes")
                                         .arg(minutes(outcome.bound_ms)));
    case R::stopped:
        return session.fail(command,
                            outcome.uploaded
                                ? QStringLiteral("stopped after the upload; the CAN processor's "
                                                 "update was not followed (can-info shows it)")
                                : QStringLiteral("stopped; nothing was written to the unit"));
    }
    return session.fail(command, describe(outcome));
}

int run_can_update(const cli_global_options &options, const QByteArrayList &args)
{
    Can_firmware_choice choice;
    QString problem;
    if (!parse_arguments(args, choice, problem))
        return command_usage_error(can_update_command, problem);
    if (problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(can_update_command, problem);

    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(can_update_command, opened);
    // The worker keeps an information request for a unit that has a processor to answer it.
    if (!unit_has_can_processor())
        return session.fail(can_update_command, QStringLiteral("this unit has no CAN processor"));

    Can_update_round_trip trip(session.unit());
    Can_update_round_trip::Bounds bounds;
    bounds.upload_chunk_ms = Cli_session::link_timing().reply_ms;
    bounds.stall_ms = shortened("CONFIGURATOR_CAN_STALL_MS", bounds.stall_ms);
    bounds.poll_ms = shortened("CONFIGURATOR_CAN_POLL_MS", bounds.poll_ms);
    trip.set_bounds(bounds);
    follow(trip);
    return verdict(session, run_round_trip(trip, choice));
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

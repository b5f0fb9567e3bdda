#include "support_bundle_command.h"

#include "can_info_command.h"
#include "can_info_text.h"
#include "cli_session.h"
#include "cp1251_codec.h"
#include "device_config.h"
#include "live_snapshot.h"
#include "support_bundle.h"
#include "transfer_guard.h"
#include "unit_session.h"
#include "user_file.h"

#include <QTextCodec>
#include <QTime>

#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "support-bundle OUT.zip [--log]\n"
    "Reads the unit's settings, every live value of its state pages and its CAN processor's\n"
    "information (--log: its LOG too) and writes them to OUT.zip with the program's version,\n"
    "its settings and status texts, every PIN, password, phone number and key masked;\n"
    "manifest.txt in the zip lists every file and every value masked. A unit that cannot be\n"
    "reached, or a part it does not give, leaves a bundle of the rest (exit status 1).\n"
    "OUT.zip is a regular file or a new name.\n";

QString connection_text(const cli_global_options &options)
{
    if (!options.relay_host.isEmpty())
        return QStringLiteral("relay server %1:%2, unit %3")
            .arg(options.relay_host)
            .arg(options.relay_port)
            .arg(options.unit_id);
    if (!options.serial_port.isEmpty())
        return QStringLiteral("USB, port %1").arg(options.serial_port);
    return QStringLiteral("USB, port found by its USB id");
}

// What a request that did not succeed leaves unread, in the worker's words.
QString unread(const QString &what, const Outcome &outcome)
{
    return QStringLiteral("%1: %2").arg(what, outcome.reason.isEmpty() ? describe(outcome)
                                                                        : outcome.reason);
}

bool link_gone(const Outcome &outcome)
{
    return outcome.result == Outcome_result::link_lost ||
           outcome.result == Outcome_result::not_connected;
}

// Reads what the bundle shows of the unit; each part that fails is named in `input`. False
// once the link is gone: nothing more can be read.
bool read_unit(Cli_session &session, bool with_log, Support_bundle::Input &input)
{
    Device_config &record = Device_config::shared();
    session.show_progress(true);
    const Outcome settings = session.run(Request_kind::read_settings,
                                         [](Unit_session &unit) { unit.read_settings(); });
    if (settings.ok() && Transfer_guard::holds_unit_settings(record)) {
        input.settings_from = Support_bundle::Settings_from::unit;
        input.settings_origin = QStringLiteral("read from the unit at %1")
                                    .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    } else {
        input.unread_parts << (settings.ok() ? QStringLiteral("settings: the unit sent only part "
                                                              "of its settings")
                                             : unread(QStringLiteral("settings"), settings));
        if (link_gone(settings))
            return false;
    }
    session.show_progress(false);

    for (const int group : Live_snapshot::groups(record.caps())) {
        const Outcome read = session.run(Request_kind::state_group,
                                         [group](Unit_session &unit) { unit.poll_state(group); });
        if (!read.ok())
            input.unread_parts << unread(QStringLiteral("live values of group %1").arg(group), read);
        if (link_gone(read))
            return false;
    }
    session.unit().stop_polling();

    if (unit_has_can_processor()) {
        Can_reading reading;
        const Outcome read = read_can_information(session, reading);
        if (read.ok())
            input.can_info = Can_info_text::label(reading.info, reading.percent);
        else
            input.unread_parts << unread(QStringLiteral("CAN processor information"), read);
        if (link_gone(read))
            return false;
    }

    if (!with_log) {
        input.log_missing_reason = QStringLiteral("not asked for (--log reads it)");
        return true;
    }
    session.show_progress(true);
    const Outcome log =
        session.run(Request_kind::log, [](Unit_session &unit) { unit.download_log(); });
    session.show_progress(false);
    if (!log.ok()) {
        input.unread_parts << unread(QStringLiteral("LOG"), log);
        return !link_gone(log);
    }
    input.log = cp1251_codec()->toUnicode(session.log_text());
    return true;
}

int run_support_bundle(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(support_bundle_command, QStringLiteral("needs OUT.zip"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(support_bundle_command, problem);
    const QString path = QString::fromLocal8Bit(args[0]);
    if (const User_file::Problem problem = User_file::check_writable(path);
        problem != User_file::Problem::none)
        return command_failure(support_bundle_command, Transfer_guard::file_text(problem, path));

    Support_bundle::Input input;
    input.program = QStringLiteral("command line");
    input.language = options.language == QLatin1String("en") ? 1 : 0;
    if (!options.pin.isEmpty())
        input.more_secrets << options.pin;

    Cli_session session(options);
    const Outcome opened = session.open();
    if (opened.ok()) {
        input.connection = connection_text(options);
        read_unit(session, options.flags.contains(QStringLiteral("--log")), input);
    } else {
        input.unread_parts << unread(QStringLiteral("the unit was not reached"), opened);
        input.log_missing_reason = QStringLiteral("the unit was not reached");
    }
    // While the link is up: the values read count as the unit's only as long as it is there.
    input.status_history = session.status_texts();
    const Support_bundle bundle = Support_bundle::compose(Device_config::shared(), input);
    const QByteArray zip = bundle.zip();
    if (zip.isEmpty())
        return session.fail(support_bundle_command, QStringLiteral("the zip could not be made"));
    if (const User_file::Problem problem = User_file::write(path, zip);
        problem != User_file::Problem::none)
        return session.fail(support_bundle_command, Transfer_guard::file_text(problem, path));
    std::printf("%s: %d files, %d settings fields and %d program settings masked\n",
                path.toLocal8Bit().constData(), int(bundle.files().size()),
                int(bundle.masked_fields().size()), int(bundle.masked_keys().size()));
    if (!input.unread_parts.isEmpty())
        return session.fail(support_bundle_command,
                            QStringLiteral("%1 written without what could not be read: %2")
                                .arg(path, input.unread_parts.join(QStringLiteral("; "))));
    session.close();
    return 0;
}

} // namespace

const cli_command support_bundle_command = {
    "support-bundle", "write what support needs into a zip, secrets masked", usage_text, true,
    run_support_bundle, "--log",
};

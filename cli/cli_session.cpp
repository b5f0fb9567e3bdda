#include "cli_session.h"

#include "configurator_resources.h"
#include "device_config.h"
#include "program_settings.h"
#include "unit_session.h"

#include <QCoreApplication>
#include <QTime>
#include <QTranslator>

#include <algorithm>
#include <cstdio>

namespace
{

// A relay host wins over a serial port, and USB is taken when neither is given.
Unit_session::Target target_of(const cli_global_options &options)
{
    if (!options.relay_host.isEmpty()) {
        TServerAddress server;
        server.address = options.relay_host;
        server.port = options.relay_port;
        return Unit_session::Target::relay_unit(server, options.unit_id);
    }
    if (!options.serial_port.isEmpty())
        return Unit_session::Target::serial(options.serial_port);
    return Unit_session::Target::usb();
}

} // namespace

// CONFIGURATOR_LINK_TIMEOUT_MS shortens every wait of the link to at most this many
// milliseconds (tests of time-outs against the stand-ins; never needed in use).
Link_timing Cli_session::link_timing()
{
    Link_timing timing;
    bool ok = false;
    const int cap = qEnvironmentVariableIntValue("CONFIGURATOR_LINK_TIMEOUT_MS", &ok);
    // An unset variable, text, zero or a negative number leaves the default times.
    if (!ok || cap <= 0)
        return timing;
    // The pointers let one loop cap the fields in place. A cap of 500 turns a wait of 3000 into
    // 500 and leaves one of 200 alone.
    for (int *wait : {&timing.reply_ms, &timing.download_reply_ms, &timing.relay_connect_ms,
                      &timing.relay_write_ms, &timing.relay_data_ms, &timing.relay_answer_ms,
                      &timing.close_notice_ms})
        *wait = std::min(*wait, cap);
    return timing;
}

Cli_session::Cli_session(const cli_global_options &global_options)
    : options(global_options),
      session(std::make_unique<Unit_session>(Device_config::shared(), link_timing()))
{
    wire_signals();
    if (!options.pin.isEmpty())
        session->set_pin(options.pin);
    if (options.language == QLatin1String("en"))
        use_english();
}

Cli_session::~Cli_session()
{
    // The handlers use this object's members, so the session is closed before those are destroyed.
    close();
}

// Status texts in English, as the main window shows them with the English language chosen.
void Cli_session::use_english()
{
    init_configurator_resources();
    translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral(":/QtLanguage_en.qm")))
        QCoreApplication::installTranslator(translator.get());
    session->set_language(1);
}

// Statuses and progress reach standard error in the order the worker said them; the rest comes
// before its request's outcome. All of it comes on this thread.
void Cli_session::wire_signals()
{
    Unit_session *unit = session.get();
    QObject::connect(
        unit, &Unit_session::status, unit,
        [this](const QString &text, Status_kind kind) {
            std::lock_guard<std::mutex> guard(print_lock);
            if (kind == Status_kind::outcome || kind == Status_kind::started) // as the window keeps
                statuses << QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + text;
            if (!quiet)
                print_line(text);
        },
        Qt::DirectConnection);
    QObject::connect(
        unit, &Unit_session::progress, unit,
        [this](int percent, Progress_kind kind) {
            if (kind != Progress_kind::transfer)
                return; // a parameter read after a transfer (the CAN information) is no progress
            std::lock_guard<std::mutex> guard(print_lock);
            if (progress_shown && !quiet && percent > last_percent)
                print_line(QStringLiteral("%1%").arg(percent));
            last_percent = percent;
        },
        Qt::DirectConnection);
    QObject::connect(unit, &Unit_session::unit_list, unit,
                     [this](const QList<TDeviceToConfigInfo> &list) { units = list; });
    QObject::connect(unit, &Unit_session::log_data, unit,
                     [this](const QByteArray &piece) { log.prepend(piece); });
    QObject::connect(unit, &Unit_session::can_info, unit,
                     [this](const TCan_boot_inf &info) { last_can_info = info; });
}

Outcome Cli_session::fetch_unit_list(QList<TDeviceToConfigInfo> &listed)
{
    TServerAddress server;
    server.address = options.relay_host;
    server.port = options.relay_port;
    listed.clear();
    const Outcome outcome =
        run(Request_kind::unit_list, [&server](Unit_session &s) { s.fetch_unit_list(server); });
    listed = units;
    return outcome;
}

Outcome Cli_session::open()
{
    if (const QString problem = pin_problem(options); !problem.isEmpty()) {
        Outcome refused;
        refused.result = Outcome_result::pin_missing;
        refused.reason = QStringLiteral("configurator-cli: ") + problem;
        return refused;
    }
    const Unit_session::Target target = target_of(options);
    return run(Request_kind::connect, [&target](Unit_session &s) { s.open(target); });
}

Outcome Cli_session::run(Request_kind kind, const std::function<void(Unit_session &)> &start)
{
    start(*session);
    return session->wait_for(kind, Unit_session::default_bound_ms(kind));
}

void Cli_session::close()
{
    session->close_and_wait();
}

bool Cli_session::connected() const
{
    return session->is_open();
}

QString Cli_session::target_problem(const cli_global_options &options)
{
    if (!options.relay_host.isEmpty() && options.unit_id.isEmpty())
        return QStringLiteral("--relay needs --unit ID (see the list command)");
    return QString();
}

QString Cli_session::pin_problem(const cli_global_options &options)
{
    // Either a PIN on the command line or a valid default PIN in the settings is enough.
    if (!options.pin.isEmpty() ||
        Program_settings::is_valid_pin(Program_settings::instance().default_pin))
        return QString();
    return QStringLiteral("no PIN to send: give --pin NNNN or set link/default_pin (four decimal "
                          "digits) in %1")
        .arg(Program_settings::default_path());
}

QStringList Cli_session::status_texts() const
{
    std::lock_guard<std::mutex> guard(print_lock);
    return statuses;
}

void Cli_session::show_progress(bool show)
{
    std::lock_guard<std::mutex> guard(print_lock);
    progress_shown = show;
    last_percent = 0;
}

void Cli_session::print_line(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    last_printed = line;
}

// The outcome's words, unless the worker has just said them: its last status text is the
// outcome's own (or, for a port that would not open, the reason it gave).
QString Cli_session::verdict(const cli_command &command, const Outcome &outcome) const
{
    const QString said = describe(outcome);
    if (asks_the_unit(outcome.kind) &&
        (outcome.result == Outcome_result::not_connected ||
         (outcome.result == Outcome_result::link_lost && said != last_printed)))
        return QStringLiteral("configurator-cli %1: the link to the unit was lost")
            .arg(QLatin1String(command.name));
    if (outcome.kind == Request_kind::connect && outcome.result == Outcome_result::unit_not_found &&
        !options.relay_host.isEmpty() && !outcome.reason.isEmpty())
        return QStringLiteral("configurator-cli: unit %1 is not on the relay server")
            .arg(options.unit_id);
    if (said == last_printed || (!outcome.reason.isEmpty() && outcome.reason == last_printed))
        return QString();
    if (!outcome.reason.isEmpty())
        return outcome.reason;
    return said.isEmpty() ? QStringLiteral("no answer") : said;
}

int Cli_session::fail(const cli_command &command, const Outcome &outcome)
{
    QString line;
    {
        std::lock_guard<std::mutex> guard(print_lock);
        line = verdict(command, outcome);
        quiet = true; // the verdict stays the last line
    }
    close();
    std::lock_guard<std::mutex> guard(print_lock);
    if (!line.isEmpty())
        print_line(line);
    return 1;
}

int Cli_session::fail(const cli_command &command, const QString &message)
{
    {
        std::lock_guard<std::mutex> guard(print_lock);
        quiet = true;
    }
    close();
    return command_failure(command, message);
}

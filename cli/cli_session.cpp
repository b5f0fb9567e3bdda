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
    if (!ok || cap <= 0)
        return timing;
    for (int *wait : {&timing.reply_ms, &timing.download_reply_ms, &timing.relay_connect_ms,
                      &timing.relay_write_ms, &timing.relay_data_ms, &timing.relay_answer_ms,
                      &timing.close_notice_ms})
        *wait = std::min(*wait, cap);
    return timing;
}

Cli_session::Cli_session(const cli_global_options &options)
    : options_(options),
      session_(std::make_unique<Unit_session>(Device_config::shared(), link_timing()))
{
    wire_signals();
    if (!options.pin.isEmpty())
        session_->set_pin(options.pin);
    if (options.language == QLatin1String("en"))
        use_english();
}

Cli_session::~Cli_session()
{
    close();
}

// Status texts in English, as the main window shows them with the English language chosen.
void Cli_session::use_english()
{
    init_configurator_resources();
    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QStringLiteral(":/QtLanguage_en.qm")))
        QCoreApplication::installTranslator(translator_.get());
    session_->set_language(1);
}

// Statuses and progress are taken on the worker's thread, so that they reach standard error
// as the worker says them; the rest comes on this thread before its request's outcome.
void Cli_session::wire_signals()
{
    Unit_session *session = session_.get();
    QObject::connect(
        session, &Unit_session::status, session,
        [this](const QString &text, Status_kind kind) {
            std::lock_guard<std::mutex> guard(mutex_);
            if (kind == Status_kind::outcome || kind == Status_kind::started) // as the window keeps
                status_texts_ << QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + text;
            if (!quiet_)
                print_line(text);
        },
        Qt::DirectConnection);
    QObject::connect(
        session, &Unit_session::progress, session,
        [this](int percent, Progress_kind kind) {
            if (kind != Progress_kind::transfer)
                return; // a parameter read after a transfer (the CAN information) is no progress
            std::lock_guard<std::mutex> guard(mutex_);
            if (show_progress_ && !quiet_ && percent > last_percent_)
                print_line(QStringLiteral("%1%").arg(percent));
            last_percent_ = percent;
        },
        Qt::DirectConnection);
    QObject::connect(session, &Unit_session::unit_list, session,
                     [this](const QList<TDeviceToConfigInfo> &units) { units_ = units; });
    QObject::connect(session, &Unit_session::log_data, session,
                     [this](const QByteArray &piece) { log_.prepend(piece); });
    QObject::connect(session, &Unit_session::can_info, session,
                     [this](const TCan_boot_inf &info) { can_info_ = info; });
}

Outcome Cli_session::fetch_unit_list(QList<TDeviceToConfigInfo> &units)
{
    TServerAddress server;
    server.address = options_.relay_host;
    server.port = options_.relay_port;
    units_.clear();
    const Outcome outcome =
        run(Request_kind::unit_list, [&server](Unit_session &s) { s.fetch_unit_list(server); });
    units = units_;
    return outcome;
}

Outcome Cli_session::open()
{
    if (const QString problem = pin_problem(options_); !problem.isEmpty()) {
        Outcome refused;
        refused.result = Outcome_result::pin_missing;
        refused.reason = QStringLiteral("configurator-cli: ") + problem;
        return refused;
    }
    const Unit_session::Target target = target_of(options_);
    return run(Request_kind::connect, [&target](Unit_session &s) { s.open(target); });
}

Outcome Cli_session::run(Request_kind kind, const std::function<void(Unit_session &)> &start)
{
    start(*session_);
    return session_->wait_for(kind, Unit_session::default_bound_ms(kind));
}

void Cli_session::close()
{
    session_->close_and_wait();
}

bool Cli_session::connected() const
{
    return session_->is_open();
}

QString Cli_session::target_problem(const cli_global_options &options)
{
    if (!options.relay_host.isEmpty() && options.unit_id.isEmpty())
        return QStringLiteral("--relay needs --unit ID (see the list command)");
    return QString();
}

QString Cli_session::pin_problem(const cli_global_options &options)
{
    if (!options.pin.isEmpty() ||
        Program_settings::is_valid_pin(Program_settings::instance().default_pin))
        return QString();
    return QStringLiteral("no PIN to send: give --pin NNNN or set link/default_pin (four decimal "
                          "digits) in %1")
        .arg(Program_settings::default_path());
}

QStringList Cli_session::status_texts() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return status_texts_;
}

void Cli_session::show_progress(bool show)
{
    std::lock_guard<std::mutex> guard(mutex_);
    show_progress_ = show;
    last_percent_ = 0;
}

void Cli_session::print_line(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    last_printed_ = line;
}

// The outcome's words, unless the worker has just said them: its last status text is the
// outcome's own (or, for a port that would not open, the reason it gave).
QString Cli_session::verdict(const cli_command &command, const Outcome &outcome) const
{
    const QString said = describe(outcome);
    if (asks_the_unit(outcome.kind) &&
        (outcome.result == Outcome_result::not_connected ||
         (outcome.result == Outcome_result::link_lost && said != last_printed_)))
        return QStringLiteral("configurator-cli %1: the link to the unit was lost")
            .arg(QLatin1String(command.name));
    if (outcome.kind == Request_kind::connect && outcome.result == Outcome_result::unit_not_found &&
        !options_.relay_host.isEmpty() && !outcome.reason.isEmpty())
        return QStringLiteral("configurator-cli: unit %1 is not on the relay server")
            .arg(options_.unit_id);
    if (said == last_printed_ || (!outcome.reason.isEmpty() && outcome.reason == last_printed_))
        return QString();
    if (!outcome.reason.isEmpty())
        return outcome.reason;
    return said.isEmpty() ? QStringLiteral("no answer") : said;
}

int Cli_session::fail(const cli_command &command, const Outcome &outcome)
{
    QString line;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        line = verdict(command, outcome);
        quiet_ = true; // the verdict stays the last line
    }
    close();
    std::lock_guard<std::mutex> guard(mutex_);
    if (!line.isEmpty())
        print_line(line);
    return 1;
}

int Cli_session::fail(const cli_command &command, const QString &message)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        quiet_ = true;
    }
    close();
    return command_failure(command, message);
}

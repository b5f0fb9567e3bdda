#include "cli_session.h"

#include "configurator_resources.h"
#include "device_config.h"
#include "link_meta_types.h"
#include "program_settings.h"
#include "state_catalogue.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"
#include "usb_handler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>

namespace {

constexpr int thread_stop_ms = 3000;

// Orders the work handed to the worker thread (see run_on_worker). Found without a capture, so
// the worker can lock it before reading anything the main thread wrote.
std::mutex handoff_mutex;
std::condition_variable handoff_done;

// --serial names the port instead of the USB id search; the worker's port reads it from the
// program settings, so it goes there before the worker exists.
void apply_serial_override(const QString &serial_port)
{
    if (serial_port.isEmpty())
        return;
    Program_settings settings = Program_settings::instance();
    settings.serial_port = serial_port;
    Program_settings::set_instance(settings);
}

// CONFIGURATOR_LINK_TIMEOUT_MS shortens every wait of the link to at most this many
// milliseconds (tests of time-outs against the stand-ins; never needed in use).
Link_timing timing_from_environment()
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

QString text_of(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

} // namespace

Cli_session::Cli_session(const cli_global_options &options) : options_(options)
{
    register_link_meta_types();
    apply_serial_override(options.serial_port);
    thread_ = std::make_unique<QThread>();
    worker_ = new usb_handler(Device_config::shared(), timing_from_environment());
    worker_->moveToThread(thread_.get());
    wire_signals();
    QObject::connect(thread_.get(), &QThread::started, worker_, &usb_handler::main_loop);
    thread_->start();
    if (!options.pin.isEmpty())
        run_on_worker([this] { worker_->on_device_pin(options_.pin); });
    if (options.language == QLatin1String("en"))
        use_english();
}

// Status texts in English, as the main window shows them with the English language chosen.
void Cli_session::use_english()
{
    init_configurator_resources();
    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QStringLiteral(":/QtLanguage_en.qm")))
        QCoreApplication::installTranslator(translator_.get());
    worker_->set_current_language(1);
}

Cli_session::~Cli_session()
{
    disconnect_unit();
    // The worker and its timers die on their own thread, then the thread ends.
    run_on_worker([this] { delete worker_; });
    thread_->quit();
    if (!thread_->wait(thread_stop_ms))
        std::fprintf(stderr, "configurator-cli: the link did not stop in time\n");
}

// Every signal is taken directly on the worker thread: texts reach standard error at once, and
// a finished pass has recorded everything it emitted.
void Cli_session::wire_signals()
{
    using Q = QObject;
    const auto direct = Qt::DirectConnection;
    Q::connect(worker_, &usb_handler::status_message, worker_, [this](const QString &text) {
        std::lock_guard<std::mutex> guard(mutex_);
        statuses_ << text;
        if (!quiet_)
            print_line(text);
    }, direct);
    Q::connect(
        worker_, &usb_handler::device_type_received, worker_,
        [this] {
            std::lock_guard<std::mutex> guard(mutex_);
            unit_ready_ = true;
        },
        direct);
    Q::connect(worker_, &usb_handler::device_disconnected, worker_, [this](bool lost) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (lost && unit_ready_ && !lost_when_ready_) {
            lost_when_ready_ = true;
            statuses_at_loss_ = statuses_.size();
        }
        lost_ = lost_ || lost;
    }, direct);
    Q::connect(worker_, &usb_handler::device_list, worker_,
               [this](const QList<TDeviceToConfigInfo> &units) {
                   std::lock_guard<std::mutex> guard(mutex_);
                   unit_list_ = units;
                   unit_list_received_ = true;
               }, direct);
    Q::connect(worker_, &usb_handler::log_data, worker_, [this](const QByteArray &piece) {
        std::lock_guard<std::mutex> guard(mutex_);
        log_.prepend(piece); // the LOG arrives from its end towards its start
    }, direct);
    Q::connect(
        worker_, &usb_handler::bar_percentage, worker_,
        [this](int percent, Progress_kind kind) {
            if (kind != Progress_kind::transfer)
                return; // a parameter read after a transfer (the CAN information) is no progress
            std::lock_guard<std::mutex> guard(mutex_);
            if (show_progress_ && !quiet_ && percent > last_percent_)
                print_line(QStringLiteral("%1%").arg(percent));
            last_percent_ = percent;
        },
        direct);
    Q::connect(worker_, &usb_handler::settings_updated, worker_, [this] {
        std::lock_guard<std::mutex> guard(mutex_);
        settings_received_ = true;
    }, direct);
    Q::connect(
        worker_, &usb_handler::settings_verified, worker_,
        [this](const Settings_verification &result) {
            std::lock_guard<std::mutex> guard(mutex_);
            verification_ = result;
        },
        direct);
    Q::connect(
        worker_, &usb_handler::unit_command_finished, worker_,
        [this](Unit_command_kind, Unit_command_outcome outcome) {
            std::lock_guard<std::mutex> guard(mutex_);
            command_outcome_ = outcome;
        },
        direct);
}

// Runs `work` on the worker thread between two passes and waits for it. The hand-over goes
// through our own mutex rather than Qt's blocking queued call, so that the thread sanitizer,
// which cannot see inside Debian's Qt, sees the order of the two threads' accesses too.
void Cli_session::run_on_worker(const std::function<void()> &work)
{
    std::unique_lock<std::mutex> lock(handoff_mutex);
    bool done = false;
    QMetaObject::invokeMethod(worker_, [&work, &done] {
        // Lock before touching anything the main thread wrote, captures included.
        std::lock_guard<std::mutex> guard(handoff_mutex);
        work();
        done = true;
        handoff_done.notify_one();
    }, Qt::QueuedConnection);
    handoff_done.wait(lock, [&done] { return done; });
}

void Cli_session::finish_pass()
{
    // Queued calls run between two passes, so this one waits for a pass in progress too.
    run_on_worker([this] { worker_->main_loop(); });
}

bool Cli_session::fetch_unit_list(QList<TDeviceToConfigInfo> &units)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        unit_list_received_ = false;
    }
    TServerAddress address;
    address.address = options_.relay_host;
    address.port = options_.relay_port;
    run_on_worker([this, &address] { worker_->update_server_param(address); });
    std::lock_guard<std::mutex> guard(mutex_);
    units = unit_list_;
    return unit_list_received_;
}

bool Cli_session::connect_unit()
{
    if (const QString problem = pin_problem(options_); !problem.isEmpty()) {
        std::lock_guard<std::mutex> guard(mutex_);
        statuses_ << QStringLiteral("configurator-cli: ") + problem;
        return false;
    }
    TDeviceToConnect target;
    if (!options_.relay_host.isEmpty()) {
        QList<TDeviceToConfigInfo> units;
        if (!fetch_unit_list(units))
            return false;
        const auto chosen = std::find_if(units.begin(), units.end(), [this](const auto &unit) {
            return text_of(unit.id_text, sizeof unit.id_text) == options_.unit_id;
        });
        if (chosen == units.end()) {
            std::lock_guard<std::mutex> guard(mutex_);
            statuses_ << QStringLiteral("configurator-cli: unit %1 is not on the relay server")
                             .arg(options_.unit_id);
            return false;
        }
        target.device = *chosen;
        target.via_server = 1;
    }
    worker_->start_connection(target);
    finish_pass();
    if (!connected())
        return false;
    // The worker has read the unit type; the record takes its capabilities before any
    // settings move, as the main window does.
    Device_config &record = Device_config::shared();
    uint8_t unit_type = 0;
    record.copy_out(record.live_storage(live_param::unit_type), &unit_type, 1);
    record.set_unit_capabilities(unit_type);
    return true;
}

void Cli_session::disconnect_unit()
{
    if (!connected())
        return;
    worker_->stop_connection();
    finish_pass();
}

bool Cli_session::connected() const
{
    return worker_->is_connected();
}

QString Cli_session::last_status() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return statuses_.isEmpty() ? QString() : statuses_.last();
}

int Cli_session::status_mark() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return statuses_.size();
}

QStringList Cli_session::statuses_since(int mark) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return statuses_.mid(mark);
}

bool Cli_session::lost() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return lost_;
}

QByteArray Cli_session::log_text() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return log_;
}

bool Cli_session::settings_received() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return settings_received_;
}

std::optional<Settings_verification> Cli_session::verification() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return verification_;
}

std::optional<Unit_command_outcome> Cli_session::command_outcome() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return command_outcome_;
}

bool Cli_session::saw_status(int mark, const char *worker_text) const
{
    const QString text = QCoreApplication::translate("usb_handler", worker_text);
    return statuses_since(mark).contains(text);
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

void Cli_session::show_progress(bool show)
{
    std::lock_guard<std::mutex> guard(mutex_);
    show_progress_ = show;
    last_percent_ = 0;
}

// Caller holds mutex_.
void Cli_session::print_line(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    last_printed_ = line;
}

int Cli_session::fail(const cli_command &command, const QString &message)
{
    QString reason = message;
    bool link_lost = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Once the unit was ready, a status from before the link broke ("Устройство
        // подключено") tells nothing of the failure: the loss is the reason until the worker
        // says more.
        link_lost = reason.isEmpty() && lost_when_ready_ && statuses_.size() <= statuses_at_loss_;
        if (reason.isEmpty() && !link_lost)
            reason = statuses_.isEmpty() ? QStringLiteral("no answer") : statuses_.last();
        quiet_ = true; // the verdict stays the last line
    }
    disconnect_unit();
    if (link_lost)
        return command_failure(command, QStringLiteral("the link to the unit was lost"));
    if (!message.isEmpty())
        return command_failure(command, message);
    std::lock_guard<std::mutex> guard(mutex_);
    if (reason != last_printed_)
        print_line(reason);
    return 1;
}

#pragma once

#include "cli_command.h"
#include "settings_verification.h"
#include "tdevicetoconfiginfo.h"
#include "unit_command_kind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;
class QTranslator;
class usb_handler;

// One run of the worker for the command-line tool: the worker on its own thread, exactly as the
// main window runs it, driven through its slots. Status texts go to standard error as the worker
// emits them. Every operation returns once the worker's pass that served it has ended: the
// worker's own waits are bounded, so nothing here can hang.
class Cli_session
{
public:
    explicit Cli_session(const cli_global_options &options);
    ~Cli_session(); // disconnects and stops the worker thread

    // Relay server's unit list; false when the server cannot be reached.
    bool fetch_unit_list(QList<TDeviceToConfigInfo> &units);
    // Opens the link (USB, --serial or relay unit), authorises and applies the unit type's
    // capabilities to the record, as the main window does.
    bool connect_unit();
    void disconnect_unit();

    usb_handler &worker() { return *worker_; }
    bool connected() const;
    // Runs one pass of the worker's loop and returns when it, and any pass before it, is done.
    void finish_pass();
    // Runs `work` on the worker thread between two passes and returns when it is done.
    void run_on_worker(const std::function<void()> &work);

    QString last_status() const;
    QStringList statuses_since(int mark) const;
    int status_mark() const;
    bool lost() const;          // the worker reported a broken link
    QByteArray log_text() const; // LOG pieces, in file order
    bool settings_received() const;
    // What the read-back after the last settings upload found; nothing when none was compared.
    std::optional<Settings_verification> verification() const;
    // How the last photo or CAN bus command ended; nothing when none did.
    std::optional<Unit_command_outcome> command_outcome() const;
    // Whether the worker showed this status text (its Russian source) since `mark`.
    bool saw_status(int mark, const char *worker_text) const;
    // The command needs a unit: USB search, --serial, or --relay with --unit.
    static QString target_problem(const cli_global_options &options);
    // Whether a PIN will be sent: --pin, or a valid link/default_pin. Empty when it will.
    static QString pin_problem(const cli_global_options &options);
    // Prints the progress percentage as it moves ("37%"), for long downloads.
    void show_progress(bool show);

    // Ends the session on a failure: disconnects, then leaves the reason (the last status text,
    // or `message`) as the last line on standard error. Returns 1.
    int fail(const cli_command &command, const QString &message = QString());

private:
    void wire_signals();
    void use_english();
    void print_line(const QString &line);

    cli_global_options options_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QTranslator> translator_;
    usb_handler *worker_ = nullptr;

    mutable std::mutex mutex_; // guards what the worker's signals record
    QStringList statuses_;
    QList<TDeviceToConfigInfo> unit_list_;
    bool unit_list_received_ = false;
    bool lost_ = false;
    bool unit_ready_ = false;      // the worker has read and accepted the unit's type
    bool lost_when_ready_ = false; // the link broke after that
    int statuses_at_loss_ = 0;     // how many status texts had come when it broke
    bool settings_received_ = false;
    std::optional<Settings_verification> verification_;
    std::optional<Unit_command_outcome> command_outcome_;
    QByteArray log_;
    bool quiet_ = false;
    bool show_progress_ = false;
    int last_percent_ = 0;
    QString last_printed_;
};

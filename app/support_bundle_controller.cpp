/*
 * Collects the material for a support report, offers a preview and saves it as a ZIP file. With a
 * connection, start() queues the state groups and reads them one at a time: read_next_group()
 * polls the first, and follow_outcome() removes it when its result arrives and asks for the next.
 * The last result, the time limit and a lost link all end in stop_reading(), which goes on to
 * compose_and_offer(); without a connection start() goes there directly. A non-empty groups_left
 * is what marks a read as under way. The note_ methods only record where the settings came from,
 * for input() to report.
 */
#include "support_bundle_controller.h"

#include "can_update_controller.h"
#include "changed_settings_controller.h"
#include "connection_controller.h"
#include "device_config.h"
#include "live_snapshot.h"
#include "log_controller.h"
#include "page_set_controller.h"
#include "state_catalogue.h"
#include "status_line.h"
#include "transfer_guard.h"
#include "unit_session.h"
#include "user_dialogs.h"
#include "user_file.h"

#include <QFileInfo>
#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

Support_bundle_controller::Support_bundle_controller(QMainWindow *window_, Device_config &record_,
                                                     const Sources &sources_, Dialogs dialogs_,
                                                     Language language_)
    : QObject(window_), window(window_), record(record_), sources(sources_),
      dialogs(std::move(dialogs_)), language(std::move(language_)), bound(new QTimer(this))
{
    start_action = new QAction(this);
    start_action->setObjectName(QStringLiteral("SupportBundleAction"));
    connect(start_action, &QAction::triggered, this, &Support_bundle_controller::start);
    bound->setSingleShot(true);
    bound->setInterval(default_read_bound_ms);
    // One limit covers the whole read, not each group. When it runs out, the report is still
    // composed from what was read so far.
    connect(bound, &QTimer::timeout, this, [this] {
        stop_reading(tr("текущие значения: не считаны за %n с", nullptr, bound->interval() / 1000));
    });
    connect(sources.link, &Connection_controller::request_finished, this,
            &Support_bundle_controller::follow_outcome);
    connect(sources.link, &Connection_controller::presence_changed, this, [this](bool present) {
        // A lost link can show up both here and as a failed request. Whichever comes first empties
        // groups_left, so the other finds collecting() false and the report is not offered twice.
        if (!present && collecting())
            stop_reading(tr("текущие значения: связь с устройством потеряна"));
    });
}

void Support_bundle_controller::add_menu(QMenuBar *bar)
{
    menu = bar->addMenu(QString());
    menu->setObjectName(QStringLiteral("HelpMenu"));
    menu->addAction(start_action);
    // The filter is what brings language changes of the window to retranslate().
    window->installEventFilter(this);
    retranslate();
}

void Support_bundle_controller::retranslate()
{
    if (menu)
        menu->setTitle(tr("Справка"));
    start_action->setText(tr("Отчёт для поддержки…"));
}

bool Support_bundle_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::LanguageChange && menu)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void Support_bundle_controller::set_read_bound_ms(int ms)
{
    bound->setInterval(ms);
}

void Support_bundle_controller::note_settings_read()
{
    settings_from = Support_bundle::Settings_from::unit;
    settings_at = QDateTime::currentDateTime();
}

void Support_bundle_controller::note_settings_loaded()
{
    settings_from = Support_bundle::Settings_from::file;
    settings_at = QDateTime::currentDateTime();
}

void Support_bundle_controller::note_new_settings(uint8_t unit_type)
{
    settings_from = Support_bundle::Settings_from::new_settings;
    // Read by origin_text() only while settings_from is new_settings, so the other note_ methods
    // can leave it as it is.
    new_settings_type = unit_type;
    settings_at = QDateTime::currentDateTime();
}

void Support_bundle_controller::start()
{
    // start() can be called directly as well as through the action, so disabling the action is not
    // enough to keep out a second run.
    if (collecting())
        return;
    unread_parts.clear();
    start_action->setEnabled(false); // once at a time
    if (!sources.link->connected()) {
        compose_and_offer();
        return;
    }
    groups_left = Live_snapshot::groups(record.caps());
    groups_total = groups_left.size();
    bound->start();
    // started() ends the hold of an earlier outcome; otherwise the page counts that follow would
    // wait behind it.
    sources.status_line->started(tr("Отчёт для поддержки: чтение текущих значений всех страниц"));
    read_next_group();
}

void Support_bundle_controller::read_next_group()
{
    // With 8 groups and 5 left, 3 are done: the text says page 4 of 8 and the bar shows 100 * 3 /
    // 8 = 37 %.
    const int done = groups_total - groups_left.size();
    sources.status_line->routine(
        tr("Отчёт для поддержки: чтение текущих значений, страница %1 из %2")
            .arg(done + 1)
            .arg(groups_total));
    // Status_line::progress() takes 0 as the end of a transfer and hides the bar, so the first
    // group reports 1.
    sources.status_line->progress(std::max(1, 100 * done / groups_total));
    sources.link->session()->poll_state(groups_left.first());
}

// A read of another group (the shown tab's, begun before) is not ours and is let pass.
void Support_bundle_controller::follow_outcome(const Outcome &outcome)
{
    if (!collecting() || outcome.kind != Request_kind::state_group)
        return;
    // Tested before the group number: a lost link seen by another group's read ends this one as
    // well.
    if (outcome.result == Outcome_result::link_lost ||
        outcome.result == Outcome_result::not_connected) {
        stop_reading(tr("текущие значения: связь с устройством потеряна"));
        return;
    }
    if (outcome.number != groups_left.first())
        return;
    // A group that failed for another reason is noted, and the read goes on with the next.
    if (!outcome.ok())
        unread_parts << tr("текущие значения, группа %1: %2").arg(outcome.number).arg(describe(outcome));
    groups_left.removeFirst();
    if (groups_left.isEmpty())
        stop_reading(QString());
    else
        read_next_group();
}

// An empty `unread` means the queue ran out normally; groups that failed on the way are already in
// unread_parts.
void Support_bundle_controller::stop_reading(const QString &unread)
{
    bound->stop();
    // From here collecting() is false, so results and link changes that arrive while the preview
    // is open are ignored.
    groups_left.clear();
    if (!unread.isEmpty())
        unread_parts << unread;
    sources.status_line->progress(0);
    sources.status_line->outcome(
        unread_parts.isEmpty()
            ? tr("Отчёт для поддержки: текущие значения всех страниц считаны")
            : tr("Отчёт для поддержки: не считаны %1").arg(unread_parts.join(QStringLiteral("; "))));
    sources.pages->resume_state_polling();
    compose_and_offer();
}

// The default branch stands for a file, because input() asks for this text only once settings_from
// is no longer none. The wording is not passed through tr(), so it stays the same in every window
// language.
QString Support_bundle_controller::origin_text() const
{
    switch (settings_from) {
    case Support_bundle::Settings_from::unit:
        return QStringLiteral("read from the unit");
    case Support_bundle::Settings_from::new_settings:
        return QStringLiteral("new settings for unit type %1 (its defaults, not read from a unit)")
            .arg(new_settings_type);
    default:
        return QStringLiteral("loaded from a settings file");
    }
}

Support_bundle::Input Support_bundle_controller::input() const
{
    Support_bundle::Input in;
    in.language = language();
    in.program = QStringLiteral("window");
    if (sources.link->connected())
        in.connection = connection_text();
    // Both conditions are needed: without settings in the record, or without a known origin, the
    // origin and the count of unwritten edits keep the defaults of Input.
    if (Transfer_guard::holds_unit_settings(record) &&
        settings_from != Support_bundle::Settings_from::none) {
        in.settings_from = settings_from;
        // Gives, for example, "read from the unit at 14:05:30"; the time is when the note_ method
        // was called, not when the report is made.
        in.settings_origin = QStringLiteral("%1 at %2").arg(
            origin_text(), settings_at.toString(QStringLiteral("HH:mm:ss")));
        in.unwritten_edits = sources.changes->count();
    }
    if (sources.link->connected() && record.caps().has_can)
        in.can_info = sources.can->info_text();
    in.log = sources.log->log_text();
    in.log_missing_reason = QStringLiteral("not read (Считать LOG on the diagnostics page)");
    for (const Status_line::Entry &entry : sources.status_line->history())
        in.status_history << Status_line::history_line(entry);
    in.unread_parts = unread_parts;
    return in;
}

QString Support_bundle_controller::connection_text() const
{
    const Unit_session::Target &target = sources.link->target();
    switch (target.via) {
    case Unit_session::Target::Via::relay:
        return QStringLiteral("relay server %1:%2, unit %3")
            .arg(target.relay.address)
            .arg(target.relay.port)
            .arg(target.unit_id);
    case Unit_session::Target::Via::serial_port:
        return QStringLiteral("USB, port %1").arg(target.serial_port);
    case Unit_session::Target::Via::usb_search:
        // Shares the text after the switch, as there is no chosen port to name.
        break;
    }
    return QStringLiteral("USB, port found by its USB id");
}

void Support_bundle_controller::compose_and_offer()
{
    // The preview and the file come from this one object, so what the user agreed to is what gets
    // saved, even if live values change meanwhile.
    const Support_bundle bundle = Support_bundle::compose(record, input());
    if (dialogs().preview_support_bundle(window, bundle))
        save(bundle);
    // Reached whether the user saved, declined or the save failed, so the action is enabled again
    // in each case.
    start_action->setEnabled(true);
    emit finished();
}

void Support_bundle_controller::save(const Support_bundle &bundle)
{
    QString path = dialogs().save_file_name(
        window, tr("Сохранить отчёт для поддержки"), tr("Архивы ZIP (*.zip)"),
        Support_bundle::suggested_name(sources.link->imei_text(), QDate::currentDate()));
    // The user cancelled the file dialog; nothing is written and no outcome is shown.
    if (path.isEmpty())
        return;
    // "report" becomes "report.zip" and needs its own question before replacing a file. A name
    // with some other suffix, such as "report.txt", is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".zip"); // the dialog asked about the name typed, not this one
        if (QFileInfo::exists(path) &&
            !dialogs().question(window, tr("Файл существует"),
                                tr("Файл %1 уже существует. Заменить его?").arg(path)))
            return;
    }
    const QByteArray zip = bundle.zip();
    // An empty archive is treated as a failed write without touching the disk, so an existing file
    // is not replaced by an empty one.
    const User_file::Problem problem =
        zip.isEmpty() ? User_file::Problem::cannot_write : User_file::write(path, zip);
    if (problem != User_file::Problem::none) {
        const QString text = Transfer_guard::file_text(problem, path);
        sources.status_line->outcome(text);
        dialogs().critical(window, tr("Ошибка"), text);
        return;
    }
    sources.status_line->outcome(tr("Отчёт для поддержки сохранён в файл %1").arg(path));
}

#include "firmware_update_controller.h"

#include "connection_controller.h"
#include "device_config.h"
#include "firmware_wait_panel.h"
#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_diff.h"
#include "settings_history_controller.h"
#include "settings_review.h"
#include "state_catalogue.h"
#include "status_line.h"
#include "user_dialogs.h"

#include <QDir>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include <utility>

namespace
{

using Event = Settings_history::Event;

} // namespace

Firmware_update_controller::Firmware_update_controller(
    QMainWindow *main_window, Connection_controller *unit_connection,
    Settings_history_controller *settings_history, Status_line *status, Dialogs dialogs_of,
    Language language_of)
    : QObject(main_window), window(main_window), connection(unit_connection),
      history(settings_history), status_line(status), dialogs(std::move(dialogs_of)),
      language(std::move(language_of))
{
    qRegisterMetaType<Firmware_update_controller::Ending>();
    panel = new Firmware_wait_panel(window->statusBar());
    window->statusBar()->insertPermanentWidget(0, panel);
    connect(panel, &Firmware_wait_panel::cancel_wanted, this,
            &Firmware_update_controller::cancel_wait);
    wait_clock = new QTimer(this);
    wait_clock->setInterval(1000);
    connect(wait_clock, &QTimer::timeout, this, &Firmware_update_controller::show_wait);
    connect(connection, &Connection_controller::request_finished, this,
            &Firmware_update_controller::take_outcome);
    connect(connection, &Connection_controller::Start_firmware_update, this,
            &Firmware_update_controller::start);
    connect(history, &Settings_history_controller::kept, this,
            [this](Settings_history::Event event, const QString &path) {
                if (event != Event::before_firmware)
                    return;
                copy_path = path;
                copy_kept_at = QDateTime::currentDateTime();
            });
}

// Does nothing while an update is under way or without a connected unit and a session. The copy
// and versions of an earlier update are cleared first, so they cannot turn up in the texts of this
// one.
void Firmware_update_controller::start(const QString &firmware_path)
{
    if (running() || !connection->connected() || !connection->session())
        return;
    firmware = firmware_path;
    copy_before.clear();
    copy_path.clear();
    version_before.clear();
    version_after.clear();
    step = Step::reading_before;
    status_line->started(tr("Обновление ПО: чтение настроек устройства перед загрузкой"));
    // Set before the read is requested, because the kept() handler recognises the copy by this
    // event.
    history->set_next_read_event(Event::before_firmware);
    // Not through the window's button: its interruption of the state poll would stay raised
    // and cancel the round trip's first request.
    connection->session()->read_settings();
}

// Both reads of an update end here, and step tells them apart. A read made while step is idle or
// round_trip is ignored.
void Firmware_update_controller::take_outcome(const Outcome &outcome)
{
    if (outcome.kind != Request_kind::read_settings)
        return;
    if (step == Step::reading_before)
        take_copy(outcome);
    else if (step == Step::reading_after)
        take_settings_after(outcome);
}

// No firmware is sent unless the read succeeded and its bytes are at hand. The history must
// already hold this read when the outcome arrives. An empty copy_path does not stop the update: it
// only changes what copy_text() says.
void Firmware_update_controller::take_copy(const Outcome &outcome)
{
    copy_before = history->last_kept_read();
    if (!outcome.ok() || copy_before.isEmpty()) {
        end(Ending::copy_not_read,
            tr("Обновление ПО не начато: настройки устройства не считаны (%1)")
                .arg(describe(outcome)));
        return;
    }
    start_round_trip();
}

// The program's serial port, when set, is the unit's place: its return is watched there.
Unit_session::Target Firmware_update_controller::return_target() const
{
    const Unit_session::Target &target = connection->target();
    const QString port = Program_settings::instance().serial_port;
    // Only a USB search is replaced by the port. A relay target stays as it is even when
    // serial_port is set, and with an empty port the search is kept.
    if (target.via == Unit_session::Target::Via::usb_search && !port.isEmpty())
        return Unit_session::Target::serial(port);
    return target;
}

void Firmware_update_controller::start_round_trip()
{
    step = Step::round_trip;
    // Raised before the upload can make the unit restart, and lowered again at the top of
    // take_round_trip(), ahead of its early return.
    connection->expect_unit_away(true);
    trip =
        new Firmware_round_trip(*connection->session(), return_target(), round_trip_bounds, this);
    // The signals are connected before start(), so a stage reported from within that call is not
    // missed.
    connect(trip, &Firmware_round_trip::stage_changed, this,
            &Firmware_update_controller::show_stage);
    connect(trip, &Firmware_round_trip::progress, status_line, &Status_line::progress);
    connect(trip, &Firmware_round_trip::finished, this,
            &Firmware_update_controller::take_round_trip);
    trip->start(firmware);
}

void Firmware_update_controller::show_stage(Firmware_round_trip::Stage now)
{
    stage = now;
    if (stage == Firmware_round_trip::Stage::uploading) {
        status_line->started(tr("Обновление ПО: загрузка прошивки"));
        return;
    }
    // The upload's outcome stays on the status line; the wait has a place of its own.
    show_wait();
    wait_clock->start();
    connection->hold_connect_button(true);
}

void Firmware_update_controller::show_wait()
{
    if (!trip)
        return;
    QString what;
    switch (stage) {
    case Firmware_round_trip::Stage::uploading:
        return;
    case Firmware_round_trip::Stage::waiting_for_return:
        what = tr("ожидание возвращения устройства");
        break;
    case Firmware_round_trip::Stage::reconnecting:
        what = tr("повторное соединение с устройством");
        break;
    case Firmware_round_trip::Stage::reading_version:
        what = tr("чтение версии ПО");
        break;
    }
    panel->show_wait(what, trip->waited_ms(), trip->bounds().return_ms);
}

void Firmware_update_controller::stop_wait()
{
    wait_clock->stop();
    panel->hide();
    connection->hold_connect_button(false);
}

void Firmware_update_controller::cancel_wait()
{
    if (trip && step == Step::round_trip)
        trip->cancel();
}

QString Firmware_update_controller::firmware_text() const
{
    const QString unknown = tr("неизвестно");
    const QString before = version_before.isEmpty() ? unknown : version_before;
    const QString after = version_after.isEmpty() ? unknown : version_after;
    switch (round_trip_ending) {
    case Firmware_round_trip::Ending::updated:
        return tr("ПО обновлено: было «%1», стало «%2»").arg(before, after);
    case Firmware_round_trip::Ending::same_version:
        return tr("Новое ПО не подтверждено: устройство вернулось с прежней версией ПО (было "
                  "«%1», стало «%2»)")
            .arg(before, after);
    default:
        return tr("Новое ПО не подтверждено: версия ПО после обновления не считана (было «%1», "
                  "стало «%2»)")
            .arg(before, after);
    }
}

QString Firmware_update_controller::copy_text() const
{
    return copy_path.isEmpty() ? tr("Копия настроек в историю не сохранена.")
                               : tr("Копия настроек сохранена в «Истории», запись от %1.")
                                     .arg(copy_kept_at.toString(QStringLiteral("HH:mm:ss")));
}

QString Firmware_update_controller::restore_text() const
{
    if (copy_path.isEmpty())
        return QString();
    return QLatin1Char(' ') +
           tr("Чтобы вернуть настройки: «Соединиться», затем «История», запись «%1», «Сравнить "
              "с устройством».")
               .arg(Settings_history::event_text(Event::before_firmware));
}

void Firmware_update_controller::take_round_trip(const Firmware_round_trip::Result &result)
{
    using Trip = Firmware_round_trip::Ending;
    stop_wait();
    connection->expect_unit_away(false);
    if (trip)
        trip->deleteLater();
    version_before = result.version_before;
    version_after = result.version_after;
    round_trip_ending = result.ending;
    const QString kept_where = QLatin1Char(' ') + copy_text();
    switch (result.ending) {
    case Trip::updated:
    case Trip::same_version:
    case Trip::version_unread:
        break;
    case Trip::not_back:
        end(Ending::not_back, tr("Устройство не вернулось после обновления ПО за %1 с.")
                                      .arg(round_trip_bounds.return_ms / 1000) +
                                  kept_where + restore_text());
        return;
    case Trip::not_reconnected:
        end(Ending::not_back,
            tr("Устройство вернулось после обновления ПО, но соединение с ним не установлено: %1.")
                    .arg(describe(result.outcome)) +
                kept_where + restore_text());
        return;
    case Trip::cancelled:
        end(Ending::cancelled,
            tr("Ожидание устройства после обновления ПО отменено.") + kept_where + restore_text());
        return;
    case Trip::not_uploaded:
        end(Ending::failed,
            tr("Обновление ПО не завершено: %1").arg(describe(result.outcome)) + kept_where);
        return;
    }
    step = Step::reading_after;
    status_line->started(tr("%1. Чтение настроек после обновления").arg(firmware_text()));
    history->set_next_read_event(Event::after_firmware);
    connection->session()->read_settings();
}

void Firmware_update_controller::take_settings_after(const Outcome &outcome)
{
    const bool confirmed = round_trip_ending == Firmware_round_trip::Ending::updated;
    if (!outcome.ok()) {
        end(confirmed ? Ending::not_back : Ending::not_confirmed,
            tr("%1. Настройки после обновления не считаны (%2).")
                    .arg(firmware_text(), describe(outcome)) +
                QLatin1Char(' ') + copy_text() + restore_text());
        return;
    }
    const QVector<Settings_difference> rows = settings_diff::compare(
        history->last_kept_read(), copy_before, connection->session()->record().live_unit_type(),
        language(), Settings_catalogue::embedded());
    if (rows.isEmpty()) {
        end(confirmed ? Ending::settings_kept : Ending::not_confirmed,
            tr("%1. Настройки устройства сохранились").arg(firmware_text()));
        return;
    }
    offer_restore(rows);
}

void Firmware_update_controller::offer_restore(const QVector<Settings_difference> &rows)
{
    const bool confirmed = round_trip_ending == Firmware_round_trip::Ending::updated;
    const int changed = rows.size();
    end(confirmed ? Ending::changes_offered : Ending::not_confirmed,
        tr("%1. Изменилось настроек: %n", nullptr, changed).arg(firmware_text()));
    Settings_compare_dialog::Texts texts;
    texts.title = tr("Настройки после обновления ПО");
    texts.summary = tr("%1.\nПосле обновления изменилось настроек: %n. Отмеченные будут "
                       "восстановлены из копии, считанной перед обновлением.",
                       nullptr, changed)
                        .arg(firmware_text());
    texts.left_column = tr("После обновления");
    texts.right_column = tr("До обновления");
    texts.write_button = tr("Восстановить выбранные");
    const Settings_review_answer answer = dialogs().compare_settings(window, rows, texts);
    if (answer.choice != Settings_compare_dialog::Choice::write_chosen || answer.rows.isEmpty() ||
        !connection->connected())
        return;
    Settings_review::put_chosen_rows(connection->session()->record(), history->last_kept_read(),
                                     answer.rows);
    connection->write_settings();
}

// Shown after the worker's own text of the request that ended it, which is still on its way.
void Firmware_update_controller::end(Ending ending, const QString &text)
{
    step = Step::idle;
    QMetaObject::invokeMethod(
        this,
        [this, ending, text] {
            status_line->outcome(text);
            emit finished(ending, text);
            // The unit is away and its copy waits in the history: how to put it back is read
            // whole, not cut at the status bar's edge.
            if (ending == Ending::not_back)
                dialogs().warning(window, tr("Обновление ПО"), text);
            else if (ending == Ending::cancelled)
                dialogs().information(window, tr("Обновление ПО"), text);
        },
        Qt::QueuedConnection);
}

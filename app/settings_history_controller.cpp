/*
 * Turns finished unit requests into copies in the settings history, and serves the view that shows
 * them. An outcome is matched to an event, then its stream is filed at once or queued until the
 * IMEI request ends or the unit goes away. The view sends chosen entries back by signal; their
 * files are read and checked, then go to the review against the unit or to a comparison with each
 * other. The view can be closed at any time, so the code here tests it before using it.
 */
#include "settings_history_controller.h"

#include "connection_controller.h"
#include "device_config.h"
#include "flow_layout.h"
#include "settings_catalogue.h"
#include "settings_diff.h"
#include "settings_history_dialog.h"
#include "settings_image.h"
#include "settings_review.h"
#include "state_catalogue.h"
#include "status_line.h"
#include "transfer_guard.h"
#include "unit_session.h"
#include "user_dialogs.h"

#include <QEvent>
#include <QMainWindow>
#include <QPushButton>

#include <utility>

namespace
{

using Event = Settings_history::Event;

// How a write ended decides what its copy says; a write that sent nothing keeps nothing.
std::optional<Event> written_event(const Outcome &outcome)
{
    // Done without a verification is filed as written_unverified, the same as not_verified and
    // verify_cancelled. Results not named here give no event, and the caller then files nothing.
    switch (outcome.result) {
    case Outcome_result::done:
        return outcome.verification ? Event::written : Event::written_unverified;
    case Outcome_result::not_taken:
        return Event::written_partly;
    case Outcome_result::not_verified:
    case Outcome_result::verify_cancelled:
        return Event::written_unverified;
    default:
        return std::nullopt;
    }
}

QString time_text(const QDateTime &utc)
{
    return utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

Settings_history_controller::Settings_history_controller(
    QMainWindow *main_window, Connection_controller *unit_connection, Device_config &bound_record,
    Settings_review *settings_review, Status_line *status, Dialogs dialogs_of, Language language_of)
    : QObject(main_window), window(main_window), connection(unit_connection), record(bound_record),
      review(settings_review), status_line(status), dialogs(std::move(dialogs_of)),
      language(std::move(language_of))
{
    add_button();
    connect(connection, &Connection_controller::request_finished, this,
            &Settings_history_controller::take_outcome);
    connect(connection, &Connection_controller::presence_changed, this, [this](bool present) {
        if (history_view)
            history_view->set_unit_connected(present);
        if (!present) // no IMEI will come now: said as not kept
            keep_waiting_copies();
    });
}

void Settings_history_controller::add_button()
{
    // Without the named layout the button is still made, as a plain child of the window, so
    // `button` is set either way.
    auto *layout = window->findChild<Flow_layout *>(QStringLiteral("settingsFileLayout"));
    button = new QPushButton(tr("История"), layout ? layout->parentWidget() : window);
    button->setObjectName(QStringLiteral("SettingsHistoryButton"));
    button->setAccessibleName(button->text());
    button->installEventFilter(this);
    if (layout) // after the comparison's buttons
        layout->insert_widget(layout->count(), button);
    connect(button, &QPushButton::clicked, this, &Settings_history_controller::open_view);
}

// The controller is not a widget and gets no changeEvent, so it watches the button for the
// language switch. The base result is returned, so the button still handles the event itself.
bool Settings_history_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && watched == button) {
        button->setText(tr("История"));
        button->setAccessibleName(button->text());
    }
    return QObject::eventFilter(watched, event);
}

// Holds for one read: take_outcome goes back to Event::read when the next settings read ends, so
// this must be set before then.
void Settings_history_controller::set_next_read_event(Settings_history::Event event)
{
    next_read_event = event;
}

QByteArray Settings_history_controller::last_kept_read() const
{
    return kept_read;
}

void Settings_history_controller::take_outcome(const Outcome &outcome)
{
    switch (outcome.kind) {
    case Request_kind::read_settings: {
        // Taken before the success check, so a failed read uses the label up too and it cannot
        // stick to a later, ordinary read.
        const Event event = std::exchange(next_read_event, Event::read);
        if (!outcome.ok())
            return;
        // Set before `kept` can be emitted, so a slot on that signal finds this stream in
        // last_kept_read(). It stays set even if the history fails to file the copy.
        kept_read = outcome.settings_stream;
        keep(kept_read, event);
        return;
    }
    case Request_kind::write_settings:
        if (const std::optional<Event> event = written_event(outcome))
            keep(outcome.settings_stream, *event);
        return;
    // There is no ok() check: a failed IMEI request also ends the wait. Copies are filed first, so
    // a view that moves to this unit lists them at once.
    case Request_kind::imei:
        keep_waiting_copies();
        follow_unit_in_view();
        return;
    default:
        return;
    }
}

// The IMEI names the folder; a read served before the IMEI's own read waits for it.
void Settings_history_controller::keep(const QByteArray &stream, Settings_history::Event event)
{
    if (stream.isEmpty())
        return;
    // Waiting needs a connected unit; with none, the copy goes straight on even without an IMEI.
    // The queued time is that of the outcome, so the entry does not show when the IMEI arrived
    // instead.
    if (connection->imei_text().isEmpty() && connection->connected()) {
        waiting_for_imei.append({stream, event, QDateTime::currentDateTimeUtc()});
        return;
    }
    keep_now(stream, event, QDateTime::currentDateTimeUtc());
}

// An open view on the connected unit's entries goes over to the next unit connected; one the
// user turned to another IMEI stays there.
void Settings_history_controller::follow_unit_in_view()
{
    // Say the view was opened on unit A and B is connected: a view still on A goes to B, one
    // turned to C stays on C, and viewed_unit becomes B in both cases.
    const QString imei = connection->imei_text();
    if (!history_view || imei.isEmpty() || imei == viewed_unit)
        return;
    if (history_view->imei() == viewed_unit)
        history_view->show_unit(imei);
    viewed_unit = imei;
}

void Settings_history_controller::keep_waiting_copies()
{
    // The queue is emptied before the first copy is filed, so a slot on `kept` that leads back
    // here cannot file the same copies twice. Calling keep instead of keep_now would queue them
    // again while the IMEI is still empty.
    for (const Waiting_copy &copy : std::exchange(waiting_for_imei, {}))
        keep_now(copy.stream, copy.event, copy.at);
}

void Settings_history_controller::keep_now(const QByteArray &stream, Settings_history::Event event,
                                           const QDateTime &at)
{
    const QString imei = connection->imei_text();
    const Settings_history::Kept copy = Settings_history::from_program_settings().keep(
        imei, stream, event, unit_type(), Program_settings::instance().signing_key, at);
    if (copy.result == Settings_history::Result::kept) {
        emit kept(event, copy.path);
        // Filling the view again makes the new entry appear, but also drops the user's selection.
        // A view on another IMEI is left alone.
        if (history_view && history_view->imei() == imei)
            history_view->show_unit(imei);
        return;
    }
    // A result without a text is passed over in silence; any other goes to the status line, so a
    // read or write is not interrupted by a dialog.
    const QString problem = Settings_history::outcome_text(copy);
    if (!problem.isEmpty())
        status_line->outcome(problem);
}

uint8_t Settings_history_controller::unit_type() const
{
    return record.live_unit_type();
}

void Settings_history_controller::open_view()
{
    // The dialog deletes itself on close and the QPointer turns null, so the next click makes and
    // connects a fresh one. An open one is reused, with its signals still connected once.
    if (!history_view) {
        history_view =
            new Settings_history_dialog(Settings_history::from_program_settings(), window);
        history_view->setAttribute(Qt::WA_DeleteOnClose);
        connect(history_view, &Settings_history_dialog::compare_with_unit_wanted, this,
                &Settings_history_controller::compare_with_unit);
        connect(history_view, &Settings_history_dialog::compare_entries_wanted, this,
                &Settings_history_controller::compare_entries);
    }
    // An open view is turned back to the connected unit too. If no IMEI has been read, viewed_unit
    // and the choice are both empty, so follow_unit_in_view moves the view on when the IMEI comes.
    viewed_unit = connection->imei_text();
    history_view->show_unit(viewed_unit);
    history_view->set_unit_connected(connection->connected());
    history_view->show();
    history_view->raise();
}

// No value means the user has already been shown the reason, so callers just stop. A doubt ends it
// like a refusal, without the question asked when a settings file is loaded.
std::optional<QByteArray>
Settings_history_controller::entry_image(const Settings_history::Entry &entry)
{
    const Transfer_guard::Settings_file file =
        Transfer_guard::read_settings_file(entry.path, Program_settings::instance().signing_key);
    // A copy of ours whose signature no longer matches was changed since it was kept.
    const QString problem = !file.refusal.isEmpty() ? file.refusal : file.doubt;
    if (problem.isEmpty())
        return file.image;
    dialogs().critical(history_view ? static_cast<QWidget *>(history_view) : window, tr("Ошибка"),
                       problem);
    return std::nullopt;
}

// Through the review of a settings file: what the entry would change, and a write of the rows
// chosen on top of what the unit holds.
void Settings_history_controller::compare_with_unit(const Settings_history::Entry &entry)
{
    if (!connection->connected()) {
        dialogs().critical(window, tr("Ошибка"),
                           tr("Подключите устройство: сравнивать запись не с чем"));
        return;
    }
    if (const std::optional<QByteArray> image = entry_image(entry))
        review->review_file(*image, origin_of(entry));
}

// The entry names its unit, and another unit's settings are written only when the user says so.
Settings_review::Origin Settings_history_controller::origin_of(const Settings_history::Entry &entry)
{
    // The IMEI comes from the view's current choice, the unit type from the entry itself.
    const QString entry_imei = history_view ? history_view->imei() : connection->imei_text();
    const QString unit_imei = connection->imei_text();
    Settings_review::Origin origin;
    origin.whose =
        tr("Запись «Истории» от %1 (%2): устройство IMEI %3, тип %4.")
            .arg(time_text(entry.at), Settings_history::event_text(entry.event), entry_imei)
            .arg(entry.unit_type);
    // Either difference is enough: the same IMEI with type 3 against type 5 also sets the
    // question. A unit whose IMEI has not been read has an empty one, so an entry with an IMEI
    // counts as foreign.
    if (entry_imei != unit_imei || entry.unit_type != unit_type())
        origin.foreign_write =
            tr("Это настройки другого устройства: IMEI %1, тип %2. Подключено устройство IMEI "
               "%3, тип %4.\nЗаписать выбранные настройки в подключенное устройство?")
                .arg(entry_imei)
                .arg(entry.unit_type)
                .arg(unit_imei.isEmpty() ? tr("не считан") : unit_imei)
                .arg(unit_type());
    return origin;
}

void Settings_history_controller::compare_entries(const Settings_history::Entry &older,
                                                  const Settings_history::Entry &newer)
{
    const std::optional<QByteArray> before = entry_image(older);
    // The second file is read only if the first one passed, so a bad pair gives one error message,
    // not two.
    const std::optional<QByteArray> after = before ? entry_image(newer) : std::nullopt;
    if (!after)
        return;
    // Both images are cut at stream_offset, so what stands before the record stream makes no
    // difference row. The newer entry's unit type is used for both sides.
    const QVector<Settings_difference> rows = settings_diff::compare(
        before->mid(settings_image::stream_offset), after->mid(settings_image::stream_offset),
        newer.unit_type, language(), Settings_catalogue::embedded());
    QWidget *parent = history_view ? static_cast<QWidget *>(history_view) : window;
    if (rows.isEmpty()) {
        dialogs().information(parent, tr("Сравнение записей"),
                              tr("Записи от %1 и от %2 не различаются")
                                  .arg(time_text(older.at), time_text(newer.at)));
        return;
    }
    Settings_compare_dialog::Texts texts;
    texts.title = tr("Сравнение записей");
    // tr fills in %n from rows.size(), which also picks the plural form; the other texts then
    // follow the order of the columns, older on the left.
    texts.summary = tr("Различающихся настроек: %n. Слева запись от %1 (%2), справа от %3 (%4).",
                       nullptr, rows.size())
                        .arg(time_text(older.at), Settings_history::event_text(older.event),
                             time_text(newer.at), Settings_history::event_text(newer.event));
    texts.left_column = time_text(older.at);
    texts.right_column = time_text(newer.at);
    dialogs().compare_settings(parent, rows, texts);
}

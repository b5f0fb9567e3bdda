/*
 * Keeps two byte streams apart: what the unit holds and what the pages last matched. The session's
 * signals move them: a read fills the first at once and leaves the second due until the pages have
 * shown the values, while a write leaves the first unknown until a read-back or another read. A
 * file is compared with the first stream, and edits on the pages are counted against the second. A
 * file that arrives while the unit's settings are unknown waits for a read and goes on from the
 * slot that runs after the pages are filled. Uploading and loading are left to whoever receives
 * the signals.
 */
#include "settings_review.h"

#include "device_config.h"
#include "flow_layout.h"
#include "settings_catalogue.h"
#include "settings_image.h"
#include "settings_text.h"
#include "settings_verification.h"
#include "state_catalogue.h"
#include "transfer_guard.h"
#include "unit_file_name.h"
#include "unit_session.h"
#include "user_dialogs.h"
#include "user_file.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

#include <utility>

Settings_review::Settings_review(QMainWindow *main_window, Device_config &bound_record,
                                 Unit_session *session, Dialogs user_dialogs_of)
    : QObject(main_window), window(main_window), record(bound_record),
      dialogs(std::move(user_dialogs_of))
{
    add_buttons();
    follow_session(session);
}

void Settings_review::follow_session(Unit_session *session)
{
    // The unit's settings as the session took them when the link reported them, before the
    // pages showed them (showing them can replace values the widgets cannot show).
    connect(session, &Unit_session::unit_type_received, this, &Settings_review::unit_connected);
    connect(session, &Unit_session::disconnected, this, &Settings_review::forget_unit);
    connect(session, &Unit_session::unit_settings_read, this, &Settings_review::keep_read_settings);
    connect(session, &Unit_session::unit_settings_changing, this,
            &Settings_review::unit_settings_changing);
    connect(session, &Unit_session::settings_written, this, &Settings_review::keep_written);
    connect(session, &Unit_session::settings_verified, this, &Settings_review::keep_read_back);
    // After the window's own handlers: the pages have shown what was read.
    connect(session, &Unit_session::settings_updated, this, &Settings_review::pages_show_unit,
            Qt::QueuedConnection);
    // Queued like settings_updated above, so the two slots run in the order in which the session
    // emitted their signals.
    connect(session, &Unit_session::disconnected, this, &Settings_review::drop_pending_review,
            Qt::QueuedConnection);
}

void Settings_review::add_buttons()
{
    // Found by its object name. A window without that layout still gets both buttons, as its own
    // children with no place in a layout.
    auto *layout = window->findChild<Flow_layout *>(QStringLiteral("settingsFileLayout"));
    QWidget *owner = layout ? layout->parentWidget() : window;
    compare = new QPushButton(owner);
    compare->setObjectName(QStringLiteral("CompareWithUnit"));
    export_as_text = new QPushButton(owner);
    export_as_text->setObjectName(QStringLiteral("ExportAsText"));
    if (layout) { // after the file buttons
        // The first insert shifts what follows, so export lands right after compare at index 3.
        layout->insert_widget(2, compare);
        layout->insert_widget(3, export_as_text);
    }
    name_buttons();
    for (QPushButton *button : {compare, export_as_text})
        button->installEventFilter(this);
    connect(compare, &QPushButton::clicked, this, &Settings_review::compare_clicked);
    connect(export_as_text, &QPushButton::clicked, this, &Settings_review::export_text);
}

void Settings_review::name_buttons()
{
    compare->setText(tr("Сравнить с устройством"));
    export_as_text->setText(tr("Экспорт в текст"));
    for (QPushButton *button : {compare, export_as_text})
        button->setAccessibleName(button->text());
}

bool Settings_review::eventFilter(QObject *watched, QEvent *event)
{
    // Both buttons carry the filter, but name_buttons() names both, so reacting to one of them is
    // enough. The event is passed on, and the button still handles it itself.
    if (event->type() == QEvent::LanguageChange && watched == compare)
        name_buttons();
    return QObject::eventFilter(watched, event);
}

bool Settings_review::unit_settings_known() const
{
    return unit_known;
}

QDateTime Settings_review::unit_settings_read_at() const
{
    return unit_known ? unit_read_at : QDateTime();
}

// With a baseline the result is the number of settings that differ from it: two changed fields
// give 2. Without one, a full set is compared with an empty stream, and a record that is not a
// full set gives 0, so edits_may_go() asks nothing.
int Settings_review::unwritten_edits()
{
    const QByteArray pages = record.build_settings_stream();
    const bool full_set = Transfer_guard::upload_refusal(record).isEmpty();
    if (baseline_known)
        return Settings_verification::compare(pages, baseline).size();
    // Nothing of this unit on the pages yet: a full set there came from a file.
    return full_set ? Settings_verification::compare(pages, QByteArray()).size() : 0;
}

// A new link makes whatever was known stale. unit_copy keeps its old bytes here, so unit_known has
// to be checked before it is used.
void Settings_review::unit_connected()
{
    unit_present = true;
    unit_known = false;
    baseline_known = false;
    baseline_due = false;
}

void Settings_review::forget_unit()
{
    unit_present = false;
    unit_known = false;
    unit_copy.clear();
    baseline_known = false;
    baseline_due = false;
}

// The stream is kept as the unit sent it, while the baseline is only marked as due: taken now, it
// would miss the values that the pages replace when they show it.
void Settings_review::keep_read_settings(const QByteArray &stream)
{
    unit_copy = stream;
    unit_read_at = QDateTime::currentDateTime();
    unit_known = true;
    baseline_due = true;
}

// Mismatches or not, the read-back is what the unit holds now; a setting it did not take is
// still an edit on the pages that the unit lacks.
void Settings_review::keep_read_back(const Settings_verification &result)
{
    unit_copy = result.unit_stream;
    unit_read_at = QDateTime::currentDateTime();
    unit_known = true;
    // The baseline is the unit's stream, not the record's: with 10 on the page and 8 read back,
    // unwritten_edits() still counts one edit.
    baseline = result.unit_stream;
    baseline_known = true;
}

void Settings_review::unit_settings_changing()
{
    // Only the copy becomes unknown. The baseline stays, because edits on the pages are still
    // measured against the last match, and review_file() now takes the path that reads the unit
    // first.
    unit_known = false;
}

// A write moves the baseline but does not make the unit's settings known: what was sent is not yet
// what was read back. keep_read_back() does that when the verification arrives.
void Settings_review::keep_written(const QByteArray &stream)
{
    baseline = stream;
    baseline_known = true;
}

void Settings_review::pages_show_unit()
{
    if (!baseline_due)
        return; // keys or sensors read into the record, not the unit's whole settings
    baseline_due = false;
    // Taken from the record after the pages have had their say. If the unit holds 70 and a page
    // can show no more than 60, the baseline has 60 and no edit is counted, while unit_copy still
    // has 70 for the comparison.
    baseline = record.build_settings_stream();
    baseline_known = true;
    if (!awaiting_read)
        return;
    awaiting_read = false;
    // The exchanges empty the waiting file before show_review() opens a dialog, so a review begun
    // meanwhile does not find the old one.
    show_review(std::exchange(pending_image, QByteArray()), std::exchange(pending_origin, {}));
}

void Settings_review::drop_pending_review()
{
    awaiting_read = false;
    pending_image.clear();
    pending_origin = Origin();
}

uint8_t Settings_review::unit_type() const
{
    uint8_t type = 0;
    record.copy_out(record.live_storage(live_param::unit_type), &type, 1);
    return type;
}

int Settings_review::language() const
{
    const auto *list = window->findChild<QComboBox *>(QStringLiteral("LanguageCombo"));
    // A window without the list, or a list with no current entry, gives language 0.
    return list ? list->currentData().toInt() : 0;
}

void Settings_review::compare_clicked()
{
    // Only the link is checked here. A unit whose settings are unknown is still accepted, since
    // review_file() has it read once a file is chosen.
    if (!unit_present) {
        dialogs().critical(window, tr("Ошибка"),
                           tr("Подключите устройство: сравнивать файл не с чем"));
        return;
    }
    emit file_wanted();
}

void Settings_review::review_file(const QByteArray &image, const Origin &origin)
{
    // Asked before either path, because both replace what the pages hold: a read brings in the
    // unit's values, and a write of chosen rows starts from them. A refusal leaves nothing
    // waiting.
    if (!edits_may_go())
        return;
    if (unit_settings_known()) {
        show_review(image, origin);
        return;
    }
    // Written since the last read, without a read-back: what the unit holds is read first.
    pending_image = image;
    // The waiting file is complete before the signal goes out, so pages_show_unit() finds it
    // however soon the read ends. A second call before then replaces the first file.
    pending_origin = origin;
    awaiting_read = true;
    emit unit_read_wanted();
}

// The comparison starts from the unit's own settings: edits on the pages go only if the user
// says so.
bool Settings_review::edits_may_go()
{
    // With no edits the question is skipped. Otherwise the count also picks the plural form of the
    // text.
    const int edits = unwritten_edits();
    return edits == 0 ||
           dialogs().question(
               window, tr("Сравнение с устройством"),
               tr("Незаписанных в устройство изменений на страницах: %n.\n"
                  "Сравнение начинается с настроек, которые хранит устройство, и эти изменения "
                  "будут отброшены. Отбросить их?\n"
                  "Чтобы сохранить их, нажмите «Нет», затем «Сохранить» или «Сохранить "
                  "настройки в файл».",
                  nullptr, edits));
}

void Settings_review::show_review(const QByteArray &image, const Origin &origin)
{
    if (!unit_known)
        return; // written again meanwhile; the next comparison reads it anew
    // Copies, because a read or a disconnect can change the members while a dialog is open. The
    // rows shown and the stream they are later put on must be the same one.
    const QByteArray unit = unit_copy;
    const QDateTime read_at = unit_read_at;
    // The image has bytes ahead of its settings stream. They are cut off so that both sides of the
    // comparison are bare streams.
    const QVector<Settings_difference> rows =
        settings_diff::compare(unit, image.mid(settings_image::stream_offset), unit_type(),
                               language(), Settings_catalogue::embedded());
    if (rows.isEmpty()) {
        dialogs().information(window, tr("Сравнение с устройством"),
                              tr("Файл не изменит ни одной настройки устройства"));
        return;
    }
    Settings_review_answer answer;
    // An empty `whose` means a plain settings file. Otherwise the line naming the owner goes above
    // the usual summary, in the more general dialog.
    if (origin.whose.isEmpty()) {
        answer = dialogs().review_settings(window, rows, read_at);
    } else {
        Settings_compare_dialog::Texts texts =
            Settings_compare_dialog::file_texts(rows.size(), read_at);
        texts.summary = origin.whose + QLatin1Char('\n') + texts.summary;
        answer = dialogs().compare_settings(window, rows, texts);
    }
    if (answer.choice == Settings_compare_dialog::Choice::load_file) {
        // The image goes out whole, with the bytes before the stream, and the record is left as it
        // was.
        emit whole_file_wanted(image);
    } else if (answer.choice == Settings_compare_dialog::Choice::write_chosen &&
               !answer.rows.isEmpty()) {
        // Asked only once there are rows to write, and before the record is touched, so a "no"
        // leaves the pages unchanged.
        if (!origin.foreign_write.isEmpty() &&
            !dialogs().question(window, tr("Сравнение с устройством"), origin.foreign_write))
            return;
        // The record has to be complete before the signal, since the receiver uploads what it
        // finds there.
        put_chosen_rows(record, unit, answer.rows);
        emit write_chosen_ready();
    }
}

void Settings_review::put_chosen_rows(Device_config &record, const QByteArray &unit,
                                      const QVector<Settings_difference> &rows)
{
    // Held over both steps, so that another thread taking this lock cannot see the unit's stream
    // without the chosen rows.
    const std::lock_guard<std::recursive_mutex> hold(record.lock());
    // The unit's stream goes first. In the other order it would overwrite the chosen rows.
    record.apply_settings_stream(unit);
    for (const Settings_difference &row : rows) {
        const Setting_ref ref = record.find_setting(row.id, row.subid);
        // A row is copied only if it fits the setting's storage: with size 4 and offset 2, two
        // bytes fit and three are skipped. The rest of the setting keeps the unit's bytes.
        if (ref.size >= row.offset + row.file_bytes.size())
            record.copy_in(ref.storage + row.offset, row.file_bytes.constData(),
                           size_t(row.file_bytes.size()));
    }
}

void Settings_review::export_text()
{
    QString name = dialogs().save_file_name(
        window, tr("Экспорт настроек в текст"), tr("Текстовые файлы (*.txt)"),
        Unit_file_name::for_unit(record, QStringLiteral("txt")));
    if (name.isEmpty())
        return;
    // "unit" becomes "unit.txt", while "unit.cfg" keeps the suffix the user typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    // The text is made before the file is opened, so a failure here leaves an existing file of
    // that name untouched.
    const std::optional<QString> text = settings_text::from_stream(
        record.build_settings_stream(), language(), Settings_catalogue::embedded());
    if (!text) { // an empty file reported as an export would be a loss found out too late
        dialogs().critical(window, tr("Ошибка"),
                           tr("Настройки не удается записать текстом: файл не создан"));
        return;
    }
    const User_file::Problem problem = User_file::write(name, text->toUtf8());
    if (problem != User_file::Problem::none) {
        dialogs().critical(window, tr("Ошибка"), Transfer_guard::file_text(problem, name));
        return;
    }
    window->statusBar()->showMessage(
        tr("Настройки сохранены в текстовый файл %1").arg(QDir::toNativeSeparators(name)));
}

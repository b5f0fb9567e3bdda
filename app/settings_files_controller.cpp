#include "settings_files_controller.h"

#include "clamp_report.h"
#include "device_config.h"
#include "outcome.h"
#include "program_settings.h"
#include "settings_file.h"
#include "settings_review.h"
#include "settings_verification.h"
#include "transfer_guard.h"
#include "typed_file_name.h"
#include "unit_file_name.h"
#include "unread_settings_notice.h"
#include "user_dialogs.h"
#include "user_file.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

Settings_files_controller::Settings_files_controller(
    QMainWindow *main_window, QVBoxLayout *settings_page_layout, int notice_position,
    Device_config &unit_record, Unit_session *session, Dialogs dialogs_of, Connected is_connected)
    : QObject(main_window), window(main_window), record(unit_record),
      dialogs(std::move(dialogs_of)), connected(std::move(is_connected))
{
    reviewer = new Settings_review(window, record, session, dialogs);
    set_up_review(settings_page_layout, notice_position);
}

// Comparing a file with the unit, and the notice over settings pages that hold nothing of it.
void Settings_files_controller::set_up_review(QVBoxLayout *settings_page_layout,
                                              int notice_position)
{
    connect(reviewer, &Settings_review::file_wanted, this,
            &Settings_files_controller::load_from_file);
    connect(reviewer, &Settings_review::unit_read_wanted, this,
            &Settings_files_controller::read_wanted);
    connect(reviewer, &Settings_review::write_chosen_ready, this, [this] {
        refresh_pages();
        write_to_unit();
    });
    connect(reviewer, &Settings_review::whole_file_wanted, this, [this](const QByteArray &image) {
        settings_file::apply(image, record);
        set_source(Source::file);
        refresh_pages();
        emit file_loaded();
    });
    unread_notice = new Unread_settings_notice(settings_page_layout, notice_position, record);
    connect(this, &Settings_files_controller::update_set_views, unread_notice,
            &Unread_settings_notice::follow_record);
}

void Settings_files_controller::follow_record()
{
    unread_notice->follow_record();
}

void Settings_files_controller::follow_outcome(const Outcome &outcome)
{
    const bool read = outcome.kind == Request_kind::read_settings && outcome.ok();
    const bool written =
        outcome.kind == Request_kind::write_settings && !outcome.settings_stream.isEmpty();
    if (read || written)
        set_source(Source::unit);
}

void Settings_files_controller::unit_connected(bool same_unit)
{
    if (same_unit || source != Source::unit)
        return;
    record.forget_settings();
    set_source(Source::fresh);
    emit unit_settings_forgotten();
}

void Settings_files_controller::unit_presence_changed(bool present)
{
    unread_notice->set_unit_present(present);
}

void Settings_files_controller::set_source(Source from, uint8_t unit_type)
{
    const uint8_t before = new_settings_type();
    source = from;
    new_type = from == Source::new_settings ? unit_type : 0;
    unread_notice->show_new_settings(new_type);
    if (new_settings_type() != before)
        emit source_changed();
}

void Settings_files_controller::take_new_settings(uint8_t unit_type, const QByteArray &stream)
{
    record.forget_settings();
    record.apply_settings_stream(stream);
    set_source(Source::new_settings, unit_type);
    refresh_pages();
    emit new_settings_made(unit_type);
}

void Settings_files_controller::keep_new_settings(uint8_t unit_type)
{
    set_source(Source::new_settings, unit_type);
}

void Settings_files_controller::take_unit_settings()
{
    set_source(Source::unit);
}

void Settings_files_controller::drop_new_settings()
{
    record.forget_settings();
    set_source(Source::fresh);
    refresh_pages();
    emit unit_settings_forgotten();
}

QStatusBar *Settings_files_controller::status_bar() const
{
    return window->statusBar();
}

bool Settings_files_controller::write_to_unit()
{
    // Never read or loaded, or not all of this unit type's settings: it would blank the unit.
    if (const QString refusal = Transfer_guard::upload_refusal(record); !refusal.isEmpty()) {
        dialogs().critical(window, tr("Ошибка"),
                           refusal + QLatin1Char('\n') + Unread_settings_notice::what_to_do());
        return false;
    }
    emit write_wanted();
    return true;
}

void Settings_files_controller::save_to_file()
{
    const std::optional<Signing_key> &key = Program_settings::instance().signing_key;
    if (!key) {
        // Never sign with a made-up key: the unit would refuse the file later, silently.
        dialogs().critical(
            window, tr("Ошибка"),
            tr("Не задан ключ подписи настроек (signing/key в настройках программы)"));
        return;
    }
    // Nothing read or loaded (or only part of it): such a file would later blank a unit.
    if (const QString refusal = Transfer_guard::save_refusal(record); !refusal.isEmpty()) {
        dialogs().critical(window, tr("Ошибка"),
                           refusal + QLatin1Char('\n') + Unread_settings_notice::what_to_do());
        return;
    }
    const QString name = settings_file_target(dialogs().save_file_name(
        window, tr("Укажите место сохранения"), tr("Файлы настроек (*.zsf)"),
        Unit_file_name::for_unit(record, QStringLiteral("zsf"))));
    if (name.isEmpty())
        return;
    switch (settings_file::save(name, record, key)) {
    case settings_file::Result::ok:
        status_bar()->showMessage(
            tr("Настройки сохранены в файл %1").arg(QDir::toNativeSeparators(name)));
        break;
    case settings_file::Result::cannot_write:
        show_file_error(tr("Не удается записать файл"));
        break;
    case settings_file::Result::not_regular:
        show_file_error(Transfer_guard::file_text(User_file::Problem::not_regular, name));
        break;
    default:
        show_file_error(tr("Не удается открыть файл"));
        break;
    }
}

QString Settings_files_controller::settings_file_target(const QString &typed)
{
    return Typed_file_name::complete(typed, QStringLiteral("zsf"), [this](const QString &name) {
        return dialogs().question(
            window, tr("Файл настроек"),
            tr("Файл %1 уже существует. Заменить его?").arg(QDir::toNativeSeparators(name)));
    });
}

void Settings_files_controller::load_from_file()
{
    // With a unit the file is compared with it first, and the comparison asks about edits.
    if (!connected() && leave_guard && !leave_guard([this] { load_from_file(); }))
        return;
    const QString file_name = dialogs().open_file_name(window, tr("Выберите файл настроек"),
                                                       tr("Файлы настроек (*.zsf)"));
    if (file_name.isEmpty())
        return;
    const Transfer_guard::Settings_file file =
        Transfer_guard::read_settings_file(file_name, Program_settings::instance().signing_key);
    if (file.file_problem == User_file::Problem::not_found ||
        file.file_problem == User_file::Problem::unreadable) {
        qDebug() << "Error file opening";
        show_file_error(tr("Не удается открыть файл"));
        return;
    }
    if (!file.refusal.isEmpty()) {
        show_file_error(file.refusal);
        return;
    }
    // Damaged, or signed with another key: the user decides, and No is the default.
    if (!file.doubt.isEmpty() &&
        !dialogs().question(window, tr("Файл настроек"),
                            file.doubt + QLatin1Char('\n') + tr("Загрузить настройки из него?")))
        return;
    // With a unit connected the user first sees what the file would change there.
    if (connected()) {
        reviewer->review_file(file.image);
        return;
    }
    settings_file::apply(file.image, record);
    set_source(Source::file);
    refresh_pages();
    emit file_loaded();
}

void Settings_files_controller::refresh_pages()
{
    // Values the pages cannot show (a period below its minimum, a radius past the largest)
    // are replaced on the spot; the user learns which, instead of finding out on the unit.
    Clamp_report report;
    emit update_set_views();
    if (!report.captions().isEmpty())
        status_bar()->showMessage(
            tr("Значения вне допустимых пределов заменены ближайшими допустимыми: %1")
                .arg(report.captions().join(QStringLiteral("; "))));
}

// The status bar already says how the read-back after a write ended; the settings the unit did
// not take are listed where the user can copy them. The pages keep the user's values.
void Settings_files_controller::show_verification(const Settings_verification &result)
{
    if (result.verified())
        return;
    dialogs().report(window, tr("Проверка настроек"),
                     tr("Устройство не приняло эти настройки (передано и хранится в устройстве):"),
                     result.describe().join(QLatin1Char('\n')));
}

void Settings_files_controller::show_file_error(const QString &text)
{
    dialogs().critical(window, tr("Ошибка"), text);
}

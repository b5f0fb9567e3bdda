#include "settings_review.h"

#include "device_config.h"
#include "settings_catalogue.h"
#include "settings_image.h"
#include "settings_text.h"
#include "state_catalogue.h"
#include "transfer_guard.h"
#include "usb_handler.h"
#include "user_dialogs.h"
#include "user_file.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>

Settings_review::Settings_review(QMainWindow *main_window, Device_config &bound_record,
                                 usb_handler *worker, Dialogs user_dialogs_of)
    : QObject(main_window), window(main_window), record(bound_record),
      dialogs(std::move(user_dialogs_of))
{
    add_buttons();
    // Taken on the worker thread as the download ends, before the pages show the settings
    // (showing them can replace values the widgets cannot show).
    connect(worker, &usb_handler::settings_updated, this, &Settings_review::keep_unit_settings,
            Qt::DirectConnection);
    connect(worker, &usb_handler::device_disconnected, this, &Settings_review::forget_unit_settings,
            Qt::DirectConnection);
    connect(worker, &usb_handler::device_type_received, this,
            &Settings_review::forget_unit_settings, Qt::DirectConnection);
}

void Settings_review::add_buttons()
{
    auto *layout = window->findChild<QHBoxLayout *>(QStringLiteral("settingsFileLayout"));
    QWidget *owner = layout ? layout->parentWidget() : window;
    compare = new QPushButton(owner);
    compare->setObjectName(QStringLiteral("CompareWithUnit"));
    export_as_text = new QPushButton(owner);
    export_as_text->setObjectName(QStringLiteral("ExportAsText"));
    if (layout) { // before the spacer that closes the row
        layout->insertWidget(2, compare);
        layout->insertWidget(3, export_as_text);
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
    if (event->type() == QEvent::LanguageChange && watched == compare)
        name_buttons();
    return QObject::eventFilter(watched, event);
}

bool Settings_review::unit_settings_known() const
{
    std::lock_guard<std::mutex> hold(snapshot_mutex);
    return known;
}

QByteArray Settings_review::unit_stream() const
{
    std::lock_guard<std::mutex> hold(snapshot_mutex);
    return snapshot;
}

void Settings_review::keep_unit_settings()
{
    QByteArray stream = record.build_settings_stream();
    std::lock_guard<std::mutex> hold(snapshot_mutex);
    snapshot = std::move(stream);
    known = true;
}

void Settings_review::forget_unit_settings()
{
    std::lock_guard<std::mutex> hold(snapshot_mutex);
    snapshot.clear();
    known = false;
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
    return list ? list->currentData().toInt() : 0;
}

void Settings_review::compare_clicked()
{
    if (!unit_settings_known()) {
        dialogs().critical(window, tr("Ошибка"),
                           tr("Подключите устройство и считайте его настройки: сравнивать "
                              "файл не с чем"));
        return;
    }
    emit file_wanted();
}

Settings_compare_dialog::Choice Settings_review::review_file(const QByteArray &image)
{
    const QByteArray unit = unit_stream();
    const QVector<Settings_difference> rows =
        settings_diff::compare(unit, image.mid(settings_image::stream_offset), unit_type(),
                               language(), Settings_catalogue::embedded());
    if (rows.isEmpty()) {
        dialogs().information(window, tr("Сравнение с устройством"),
                              tr("Файл не изменит ни одной настройки устройства"));
        return Settings_compare_dialog::Choice::cancel;
    }
    const Settings_review_answer answer = dialogs().review_settings(window, rows);
    if (answer.choice != Settings_compare_dialog::Choice::write_chosen)
        return answer.choice;
    if (answer.rows.isEmpty())
        return Settings_compare_dialog::Choice::cancel;
    // The unit's own settings, whatever the pages were showing, and the chosen rows on top.
    record.apply_settings_stream(unit);
    for (const Settings_difference &row : answer.rows) {
        const std::lock_guard<std::recursive_mutex> hold(record.lock());
        const Setting_ref ref = record.find_setting(row.id, row.subid);
        if (ref.size >= row.offset + row.file_bytes.size())
            record.copy_in(ref.storage + row.offset, row.file_bytes.constData(),
                           size_t(row.file_bytes.size()));
    }
    return Settings_compare_dialog::Choice::write_chosen;
}

void Settings_review::export_text()
{
    QString name = dialogs().save_file_name(window, tr("Экспорт настроек в текст"),
                                            tr("Текстовые файлы (*.txt)"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    const std::optional<QString> text = settings_text::from_stream(
        record.build_settings_stream(), language(), Settings_catalogue::embedded());
    const User_file::Problem problem = User_file::write(name, text.value_or(QString()).toUtf8());
    if (problem != User_file::Problem::none)
        dialogs().critical(window, tr("Ошибка"), Transfer_guard::file_text(problem, name));
}

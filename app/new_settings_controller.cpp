#include "new_settings_controller.h"

#include "changed_settings_controller.h"
#include "connection_controller.h"
#include "device_config.h"
#include "flow_layout.h"
#include "outcome.h"
#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_compare_dialog.h"
#include "settings_defaults.h"
#include "settings_diff.h"
#include "settings_files_controller.h"
#include "settings_review.h"
#include "unit_capabilities.h"
#include "unit_session.h"
#include "user_dialogs.h"

#include <QDateTime>
#include <QEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QPushButton>

#include <utility>

New_settings_controller::New_settings_controller(QMainWindow *main_window, Device_config &bound,
                                                 Connection_controller *unit_link,
                                                 Settings_files_controller *settings_files,
                                                 Changed_settings_controller *changed,
                                                 std::function<void()> rebuild, Dialogs dialogs_of,
                                                 Language language_of)
    : QObject(main_window), window(main_window), record(bound), link(unit_link),
      files(settings_files), changes(changed), rebuild_pages(std::move(rebuild)),
      dialogs(std::move(dialogs_of)), language(std::move(language_of))
{
    add_button();
}

void New_settings_controller::add_button()
{
    auto *layout = window->findChild<Flow_layout *>(QStringLiteral("settingsFileLayout"));
    new_button = new QPushButton(layout ? layout->parentWidget() : window);
    new_button->setObjectName(QStringLiteral("NewSettings"));
    new_button->setShortcut(QKeySequence::New);
    if (layout) // first in the row: what the pages start from
        layout->insert_widget(0, new_button);
    name_button();
    new_button->installEventFilter(this);
    connect(new_button, &QPushButton::clicked, this, &New_settings_controller::choose_and_make);
}

void New_settings_controller::name_button()
{
    new_button->setText(tr("Новые настройки…"));
    new_button->setAccessibleName(new_button->text());
    new_button->setToolTip(new_button->isEnabled()
                               ? tr("Настройки для устройств выбранного типа со значениями по "
                                    "умолчанию, без устройства")
                               : tr("Новые настройки создаются без устройства: сначала "
                                    "отключитесь от него"));
}

bool New_settings_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == new_button && event->type() == QEvent::LanguageChange)
        name_button();
    return QObject::eventFilter(watched, event);
}

void New_settings_controller::unit_presence_changed(bool present)
{
    // A unit's pages are its type's: new settings of another type are made without it.
    new_button->setEnabled(!present);
    name_button();
    if (present || !type_after_let_go)
        return;
    // The unit of another type has gone: the pages are the new settings' type again.
    record.set_unit_capabilities(std::exchange(type_after_let_go, 0));
    link->refresh_window_title();
}

void New_settings_controller::choose_and_make()
{
    if (link->connected())
        return;
    if (leave_guard && !leave_guard([this] { choose_and_make(); }))
        return;
    const std::vector<uint8_t> types = Unit_capabilities::known_types();
    QStringList items;
    int current = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        items << tr("Тип %1").arg(types[i]);
        if (types[i] == record.caps_type())
            current = int(i);
    }
    const std::optional<int> chosen =
        dialogs().choose_item(window, tr("Новые настройки"), tr("Тип устройства:"), items, current);
    if (chosen)
        make(types[size_t(*chosen)]);
}

bool New_settings_controller::make(uint8_t unit_type)
{
    const QByteArray defaults =
        settings_defaults::stream(unit_type, Program_settings::instance().default_pin);
    if (defaults.isEmpty() || link->connected())
        return false;
    awaiting_read.reset();
    record.set_unit_capabilities(unit_type);
    rebuild_pages(); // for the new type, then its defaults on them
    files->take_new_settings(unit_type, defaults);
    link->refresh_window_title();
    return true;
}

QString New_settings_controller::title_text() const
{
    const uint8_t type = files->new_settings_type();
    return type ? tr("новые настройки, тип %1").arg(type) : QString();
}

bool New_settings_controller::unit_connected()
{
    const uint8_t new_type = files->new_settings_type();
    awaiting_read.reset();
    if (!new_type || link->expects_unit_away())
        return true;
    // The type the unit reported: an unknown one left the capabilities as they were.
    const uint8_t unit_type = record.live_unit_type();
    if (unit_type != new_type)
        return other_unit_type(new_type, unit_type);
    compare_with_unit();
    return true;
}

// The unit's settings are read first; they replace the new ones in the record until the user
// has chosen, so the new settings are kept aside as they stand.
void New_settings_controller::compare_with_unit()
{
    awaiting_read = Kept{files->new_settings_type(), record.settings_image(),
                         record.build_settings_stream(), changes->reference()};
    link->session()->read_settings(); // after what the connection still reads (the IMEI)
}

bool New_settings_controller::other_unit_type(uint8_t new_type, uint8_t unit_type)
{
    const int keep = 0;
    const int answer = dialogs().choose_answer(
        window, tr("Новые настройки"),
        tr("Подключено устройство типа %1, а новые настройки сделаны для устройств типа %2: "
           "записать их в это устройство нельзя.\n"
           "«Оставить новые настройки»: устройство будет отключено, новые настройки останутся "
           "на страницах.\n"
           "«Взять настройки устройства»: новые настройки будут закрыты без сохранения, а "
           "настройки устройства будут считаны.")
            .arg(unit_type)
            .arg(new_type),
        {tr("Оставить новые настройки"), tr("Взять настройки устройства")});
    if (answer == keep) {
        type_after_let_go = new_type;
        link->session()->close();
        return false;
    }
    files->drop_new_settings();       // the pages show defaults until the unit's settings are read
    link->session()->read_settings(); // after what the connection still reads (the IMEI)
    return true;
}

void New_settings_controller::follow_outcome(const Outcome &outcome)
{
    if (!awaiting_read || outcome.kind != Request_kind::read_settings)
        return;
    Kept kept = std::move(*awaiting_read);
    awaiting_read.reset();
    if (!outcome.ok()) { // nothing of the unit was taken: the new settings stay as they were
        put_back(kept);
        return;
    }
    // After every other handler of this read: the pages, the marks and the history follow it.
    QMetaObject::invokeMethod(
        this,
        [this, kept = std::move(kept), unit_stream = outcome.settings_stream] {
            offer_choice(kept, unit_stream);
        },
        Qt::QueuedConnection);
}

void New_settings_controller::offer_choice(const Kept &kept, const QByteArray &unit_stream)
{
    if (!link->connected()) { // the unit went before anything could be chosen
        put_back(kept);
        return;
    }
    const QVector<Settings_difference> rows = settings_diff::compare(
        unit_stream, kept.stream, kept.unit_type, language(), Settings_catalogue::embedded());
    if (rows.isEmpty()) {
        files->take_unit_settings();
        dialogs().information(window, tr("Новые настройки"),
                              tr("Устройство уже хранит эти настройки: записывать нечего."));
        return;
    }
    const Settings_review_answer answer =
        dialogs().compare_settings(window, rows,
                                   Settings_compare_dialog::new_settings_texts(
                                       rows.size(), kept.unit_type, QDateTime::currentDateTime()));
    using Choice = Settings_compare_dialog::Choice;
    const bool writes = answer.choice == Choice::write_all ||
                        (answer.choice == Choice::write_chosen && !answer.rows.isEmpty());
    if (!link->connected() || (!writes && answer.choice != Choice::take_unit)) {
        put_back(kept); // cancelled, or the unit went meanwhile: nothing is written
        return;
    }
    files->take_unit_settings();
    if (!writes)
        return; // the pages show the unit's settings, as read
    Settings_review::put_chosen_rows(record, unit_stream,
                                     answer.choice == Choice::write_all ? rows : answer.rows);
    files->refresh_pages();
    files->write_to_unit();
}

// The new settings on the pages again, as they were, their changes counted from their defaults.
void New_settings_controller::put_back(const Kept &kept)
{
    record.restore_settings_image(kept.image);
    files->keep_new_settings(kept.unit_type);
    changes->take_reference(kept.reference);
    files->refresh_pages();
    link->refresh_window_title();
}

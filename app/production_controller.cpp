#include "production_controller.h"

#include "production_tile.h"
#include "provision_csv.h"
#include "provision_record_dialog.h"
#include "provision_store.h"
#include "station_slot.h"
#include "station_watcher.h"
#include "transfer_guard.h"
#include "typed_file_name.h"
#include "user_dialogs.h"
#include "user_file.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QSysInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Four tiles a row: eight slots fit a 1366×768 screen without scrolling.
constexpr int tile_columns = 4;

QString key_text(const Provision_recipe::Setting_key &key)
{
    // `subid` is tested for presence, not for its value: id 500 with subid 0 reads "500/0", and
    // without a subid "500".
    return key.subid ? QStringLiteral("%1/%2").arg(key.id).arg(*key.subid)
                     : QString::number(key.id);
}

QString minutes_seconds(qint64 ms)
{
    // Part seconds are dropped and minutes do not roll over into hours: 125900 ms reads "2:05" and
    // 3600000 ms reads "60:00".
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TServerAddress server_address(const QString &host_port)
{
    TServerAddress server;
    // Splitting at the last colon leaves any earlier colon in the address. "relay:7000" gives
    // "relay" and 7000; a port that is not a number becomes 0.
    const int colon = host_port.lastIndexOf(QLatin1Char(':'));
    server.address = host_port.left(colon);
    server.port = uint16_t(host_port.mid(colon + 1).toUInt());
    return server;
}

QLabel *counter_label(QWidget *parent, const QString &object_name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(object_name);
    return label;
}

} // namespace

Production_controller::Production_controller(QWidget *page_parent, Dialogs dialogs_of,
                                             const Options &station_options, QObject *parent)
    : QObject(parent), dialogs(std::move(dialogs_of)), options(station_options)
{
    if (this->options.unit.station.isEmpty())
        this->options.unit.station = QSysInfo::machineHostName();
    view_page = new QWidget(page_parent);
    view_page->setObjectName(QStringLiteral("ProductionPage"));
    view_page->installEventFilter(this);
    build_page();
    clock.setInterval(1000);
    connect(&clock, &QTimer::timeout, this, &Production_controller::tick);
    // A claim lasts while its station renews it; one this station stopped renewing (the window
    // closed, the program killed) runs out and another station may take the unit over.
    connect(&leases, &QTimer::timeout, this, [this] {
        QString error;
        if (record_store && recipe)
            record_store->renew(options.unit.station, QDateTime::currentDateTimeUtc(), recipe->lease_s,
                          &error);
    });
    retranslate();
}

Production_controller::~Production_controller()
{
    for (Slot &slot : station_slots) {
        if (slot.run)
            slot.run->disconnect(this); // a record arriving now has nowhere to go
    }
}

void Production_controller::build_page()
{
    auto *column = new QVBoxLayout(view_page);
    auto *recipe_row = new QHBoxLayout;
    recipe_name = new QLabel(view_page);
    recipe_name->setObjectName(QStringLiteral("RecipeName"));
    choose_button = new QPushButton(view_page);
    choose_button->setObjectName(QStringLiteral("ChooseRecipe"));
    start_button = new QPushButton(view_page);
    start_button->setObjectName(QStringLiteral("StartReady"));
    recipe_row->addWidget(recipe_name, 1);
    recipe_row->addWidget(choose_button);
    recipe_row->addWidget(start_button);
    column->addLayout(recipe_row);

    summary = new QLabel(view_page);
    summary->setObjectName(QStringLiteral("RecipeSummary"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(summary);

    auto *scroll = new QScrollArea(view_page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *tile_area = new QWidget(scroll);
    tiles = new QGridLayout(tile_area);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setAlignment(Qt::AlignTop);
    scroll->setWidget(tile_area);
    column->addWidget(scroll, 1);

    auto *counter_row = new QHBoxLayout;
    done_label = counter_label(view_page, QStringLiteral("DoneToday"));
    failed_label = counter_label(view_page, QStringLiteral("FailedToday"));
    average_label = counter_label(view_page, QStringLiteral("AverageTime"));
    pace_label = counter_label(view_page, QStringLiteral("UnitsPerHour"));
    store_label = counter_label(view_page, QStringLiteral("RecordStore"));
    store_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    export_button = new QPushButton(view_page);
    export_button->setObjectName(QStringLiteral("ExportCsv"));
    for (QLabel *label : {done_label, failed_label, average_label, pace_label})
        counter_row->addWidget(label);
    counter_row->addSpacing(12);
    counter_row->addWidget(store_label, 1);
    counter_row->addWidget(export_button);
    column->addLayout(counter_row);

    connect(choose_button, &QPushButton::clicked, this, &Production_controller::choose_recipe);
    connect(start_button, &QPushButton::clicked, this, &Production_controller::start_ready);
    connect(export_button, &QPushButton::clicked, this, &Production_controller::export_csv);
}

bool Production_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_page && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void Production_controller::add_menu(QMenuBar *bar)
{
    menu = bar->addMenu(QString());
    menu->setObjectName(QStringLiteral("ProductionMenu"));
    show_action = menu->addAction(QString(), this, &Production_controller::show_view);
    choose_action = menu->addAction(QString(), this, [this] {
        show_view();
        choose_recipe();
    });
    // The constructor's call came before the menu existed, so the menu's titles are set here.
    retranslate();
}

void Production_controller::show_view()
{
    if (auto *stack = qobject_cast<QStackedWidget *>(view_page->parentWidget()))
        stack->setCurrentWidget(view_page);
}

void Production_controller::retranslate()
{
    if (menu) {
        menu->setTitle(tr("Производство"));
        show_action->setText(tr("Показать производство"));
        choose_action->setText(tr("Выбрать рецепт…"));
    }
    choose_button->setText(tr("Выбрать рецепт…"));
    start_button->setText(tr("Старт"));
    follow_ready_slots();
    export_button->setText(tr("Экспорт CSV"));
    for (QPushButton *button : {choose_button, start_button, export_button})
        button->setAccessibleName(button->text());
    recipe_name->setText(recipe ? tr("Рецепт: %1").arg(QFileInfo(recipe->path).fileName())
                                : tr("Рецепт не выбран"));
    recipe_name->setToolTip(recipe ? recipe->path : QString());
    show_summary();
    show_counters();
}

bool Production_controller::open_recipe(const QString &path)
{
    const QString title = tr("Производство");
    if (running()) {
        dialogs().warning(view_page, title,
                           tr("Рецепт нельзя сменить, пока идёт работа с устройствами."));
        return false;
    }
    QString error;
    std::optional<Provision_recipe> loaded = Provision_recipe::load(path, &error);
    if (!loaded) {
        dialogs().report(view_page, title, tr("Рецепт не принят."), error);
        return false;
    }
    std::unique_ptr<Provision_store> opened = Provision_store::open(loaded->store, &error);
    if (!opened) {
        dialogs().critical(
            view_page, title,
            tr("Хранилище записей %1 недоступно: %2").arg(loaded->store_shown(), error));
        return false;
    }
    close_station();
    recipe = std::move(loaded);
    record_store = std::move(opened);
    leases.start(Lease::renew_interval_ms(recipe->lease_s));

    station_counters.start_day(QDate::currentDate());
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    for (const Provision_record &record : record_store->latest_records(today.toUTC(), &error))
        station_counters.add(record);

    watcher = new Station_watcher(options.poll_ms, this);
    connect(watcher, &Station_watcher::presence, this, &Production_controller::take_presence);
    if (!recipe->station_relay.isEmpty()) {
        const TServerAddress server = server_address(recipe->station_relay);
        for (const QString &id : qAsConst(recipe->station_units))
            add_slot(id, Unit_session::Target::relay_unit(server, id));
        connect(watcher, &Station_watcher::unit_listed, this, [this, server](const QString &id) {
            add_slot(id, Unit_session::Target::relay_unit(server, id));
        });
        watcher->watch_relay(server, recipe->station_units);
    } else {
        for (const QString &port : qAsConst(recipe->station_serial))
            add_slot(port, Unit_session::Target::serial(port));
        watcher->watch_serial(recipe->station_serial);
    }
    retranslate();
    return true;
}

void Production_controller::choose_recipe()
{
    const QString path =
        dialogs().open_file_name(view_page, tr("Рецепт"), tr("Рецепты (*.ini);;Все файлы (*)"));
    if (!path.isEmpty())
        open_recipe(path);
}

void Production_controller::close_station()
{
    delete watcher;
    watcher = nullptr;
    for (Slot &slot : station_slots) {
        delete slot.tile;
        delete slot.slot;
    }
    station_slots.clear();
    leases.stop();
    record_store.reset();
    recipe.reset();
}

void Production_controller::add_slot(const QString &name, const Unit_session::Target &target)
{
    const size_t index = station_slots.size();
    Slot slot;
    slot.target = target;
    slot.slot = new Station_slot(name, recipe->station_autostart, this);
    slot.tile = new Production_tile(int(index) + 1, name, tiles->parentWidget());
    tiles->addWidget(slot.tile, int(index) / tile_columns, int(index) % tile_columns);
    station_slots.push_back(slot);

    connect(slot.slot, &Station_slot::start_wanted, this, [this, index] { start_slot(index); });
    connect(slot.slot, &Station_slot::changed, this, [this, index] {
        const Slot &changed = station_slots[index];
        if (changed.slot->state() == Station_slot::State::ready)
            station_slots[index].attempts = 0; // a new unit
        changed.tile->show_slot(changed.slot->state(), changed.slot->removed_since_finish());
        follow_ready_slots();
    });
    connect(slot.tile, &Production_tile::action_clicked, slot.slot, &Station_slot::start);
    connect(slot.tile, &Production_tile::record_wanted, this,
            [this, index] { show_record(index); });
}

void Production_controller::take_presence(const QString &name, const QString &identity)
{
    for (Slot &slot : station_slots) {
        if (slot.slot->name() == name)
            slot.slot->observe(identity);
    }
}

void Production_controller::start_ready()
{
    for (Slot &slot : station_slots) {
        if (slot.slot->state() == Station_slot::State::ready)
            slot.slot->start();
    }
}

// "Старт" is offered only with a recipe and a unit waiting for it.
void Production_controller::follow_ready_slots()
{
    const bool ready = recipe && std::any_of(station_slots.cbegin(), station_slots.cend(), [](const Slot &slot) {
                           return slot.slot->state() == Station_slot::State::ready;
                       });
    start_button->setEnabled(ready);
}

bool Production_controller::running() const
{
    for (const Slot &slot : station_slots) {
        if (slot.run)
            return true;
    }
    return false;
}

void Production_controller::start_slot(size_t index)
{
    Slot &slot = station_slots[index];
    if (slot.run || !recipe)
        return;
    ++slot.attempts;
    slot.run = new Unit_provisioning(*recipe, slot.target, options.unit, this);
    // Nothing is written to a unit another station sharing the store has claimed.
    slot.run->set_identity_gate([this](const QString &imei) {
        QString error;
        if (record_store->claim(imei, options.unit.station, &error))
            return QString();
        return error.isEmpty() ? tr("%1 занято другой станцией").arg(imei)
                               : tr("хранилище записей: %1").arg(error);
    });
    Production_tile *tile = slot.tile;
    connect(slot.run, &Unit_provisioning::step_started, tile, &Production_tile::show_step);
    connect(slot.run, &Unit_provisioning::identified, tile,
            [tile](const QString &imei) { tile->show_imei(imei); });
    connect(slot.run, &Unit_provisioning::progress, tile, &Production_tile::show_progress);
    connect(slot.run, &Unit_provisioning::finished, this,
            [this, index](const Provision_record &record) { finish_slot(index, record); });
    slot.slot->run_started();
    tile->run_started();
    if (!clock.isActive())
        clock.start();
    slot.run->start();
}

void Production_controller::finish_slot(size_t index, const Provision_record &record)
{
    Slot &slot = station_slots[index];
    slot.run->deleteLater();
    slot.run = nullptr;
    slot.last = record;
    slot.tile->show_record(record);
    store_record(slot, record);
    slot.slot->run_finished(record.ok);
    if (!running())
        clock.stop();
    // The recipe's retries, each from the first step, while the unit is still there.
    if (!record.ok && slot.attempts <= recipe->retries)
        slot.slot->start();
}

void Production_controller::store_record(Slot &slot, const Provision_record &record)
{
    QString error;
    const QString key = Station_counters::unit_key(record); // its claim goes by it too
    if (!record_store->claim(key, options.unit.station, &error)) {
        // Another station's unit: its record is that station's to keep.
        slot.tile->show_store_error(error.isEmpty() ? tr("%1 занято другой станцией").arg(key)
                                                    : error);
        return;
    }
    if (!record_store->save(key, record, &error)) {
        slot.tile->show_store_error(error);
        return;
    }
    record_store->release(key, options.unit.station); // its record says it is done
    station_counters.add(record);
    show_counters();
    emit record_stored(slot.slot->name(), record);
}

void Production_controller::show_record(size_t index)
{
    auto *dialog = new Provision_record_dialog(station_slots[index].last, view_page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void Production_controller::show_summary()
{
    // Everything below reads the recipe, which is absent until open_recipe() has succeeded once.
    if (!recipe) {
        summary->setText(tr("Выберите рецепт: он задаёт прошивку, настройки, проверки и "
                            "этикетку, а его раздел [station] — слоты."));
        return;
    }
    QStringList parts;
    parts << tr("Тип устройства: %1").arg(recipe->unit_type);
    parts << (recipe->firmware_file.isEmpty()
                  ? tr("Прошивка: не меняется")
                  : tr("Прошивка: %1 (%2)")
                        .arg(recipe->firmware_version,
                             QFileInfo(recipe->firmware_file).fileName()));
    parts << (recipe->template_file.isEmpty()
                  ? tr("Шаблон: нет")
                  : tr("Шаблон: %1").arg(QFileInfo(recipe->template_file).fileName()));
    QStringList kept;
    for (const Provision_recipe::Setting_key &key : qAsConst(recipe->keep))
        kept << key_text(key);
    parts
        << tr("Сохраняются: %1").arg(kept.isEmpty() ? tr("нет") : kept.join(QStringLiteral(", ")));
    QStringList checks;
    for (const Provision_recipe::Check &check : qAsConst(recipe->checks))
        checks << QStringLiteral("%1 = %2").arg(check.id).arg(check.expected);
    parts
        << tr("Проверки: %1").arg(checks.isEmpty() ? tr("нет") : checks.join(QStringLiteral("; ")));
    // When the recipe sets both a printer and a folder, the printer is the one shown.
    if (!recipe->has_label())
        parts << tr("Этикетка: нет");
    else if (!recipe->label_printer.isEmpty())
        parts << tr("Этикетка: модель %1, принтер %2")
                     .arg(recipe->label_model)
                     .arg(recipe->label_printer);
    else
        parts << tr("Этикетка: модель %1, папка %2")
                     .arg(recipe->label_model)
                     .arg(recipe->label_folder);
    parts << (recipe->station_autostart ? tr("Старт: сам при подключении")
                                        : tr("Старт: по кнопке «Старт»"));
    summary->setText(parts.join(QStringLiteral(" · ")));
}

void Production_controller::show_counters()
{
    done_label->setText(tr("Сделано сегодня: %n", nullptr, station_counters.done()));
    failed_label->setText(tr("Брак: %n", nullptr, station_counters.failed()));
    average_label->setText(
        tr("Среднее время: %1")
            .arg(station_counters.done() ? minutes_seconds(station_counters.average_ms()) : QStringLiteral("—")));
    pace_label->setText(tr("В час: %1")
                            .arg(station_counters.units_per_hour() > 0
                                     ? QString::number(station_counters.units_per_hour(), 'f', 1)
                                     : QStringLiteral("—")));
    const QString where = record_store ? record_store->description() : QString();
    store_label->setText(where.isEmpty() ? QString() : tr("Записи: %1").arg(where));
    store_label->setToolTip(store_label->text());
    export_button->setEnabled(record_store != nullptr);
    for (QLabel *label : {done_label, failed_label, average_label, pace_label, store_label})
        label->setAccessibleName(label->text());
}

void Production_controller::export_csv()
{
    if (!record_store)
        return;
    const QString title = tr("Экспорт CSV");
    const QString path = Typed_file_name::complete(
        dialogs().save_file_name(
            view_page, title, tr("Файлы CSV (*.csv)"),
            QStringLiteral("provision-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate))),
        QStringLiteral("csv"), [this, &title](const QString &name) {
            return dialogs().question(
                view_page, title,
                tr("Файл %1 уже существует. Заменить его?").arg(QDir::toNativeSeparators(name)));
        });
    if (path.isEmpty())
        return;
    QString error;
    const QList<Provision_record> records = record_store->latest_records(QDateTime(), &error);
    if (!error.isEmpty()) {
        dialogs().critical(view_page, title, error);
        return;
    }
    const User_file::Problem problem = User_file::write(path, Provision_csv::text(records));
    if (problem != User_file::Problem::none) {
        dialogs().critical(view_page, title, Transfer_guard::file_text(problem, path));
        return;
    }
    dialogs().information(view_page, title,
                           tr("Записей в файле: %n (%1)", nullptr, records.size()).arg(path));
}

void Production_controller::tick()
{
    for (Slot &slot : station_slots) {
        if (slot.run)
            slot.tile->tick();
    }
}

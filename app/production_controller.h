#pragma once

#include "provision_recipe.h"
#include "provision_record.h"
#include "station_counters.h"
#include "unit_provisioning.h"
#include "unit_session.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class Production_tile;
class Provision_store;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QGridLayout;
class QPushButton;
class QWidget;
class Station_slot;
class Station_watcher;
class user_dialogs;

// The production view: an operator runs a recipe on a fixture's slots and sees every unit at a
// glance. The recipe (chosen here or given on the command line) is shown, never edited; its
// [station] section gives the slots, one tile each. A unit in a slot runs through the recipe in
// its own Unit_provisioning; its record goes to the recipe's store and the day's counters.
class Production_controller : public QObject
{
    Q_OBJECT
public:
    using Dialogs = std::function<user_dialogs &()>;
    struct Options {
        int poll_ms = 500; // how often the slots are looked at
        Unit_provisioning::Options unit;
    };

    Production_controller(QWidget *page_parent, Dialogs dialogs, const Options &options,
                          QObject *parent = nullptr);
    ~Production_controller() override;

    QWidget *page() const { return view_page; }
    // The menu that reaches the view; its texts follow the language.
    void add_menu(QMenuBar *bar);
    // Brings the view forward in the window's page stack.
    void show_view();

    // Loads the recipe, opens its store, builds a tile per slot and starts watching them. A
    // recipe with mistakes or an unreachable store is refused with every reason, and the view
    // keeps what it had. Refused too while a unit runs.
    bool open_recipe(const QString &path);
    void choose_recipe();
    void start_ready(); // "Старт": every slot with a unit waiting
    void export_csv();

    bool running() const;
    int slot_count() const { return int(station_slots.size()); }
    Production_tile *tile(int index) const { return station_slots.at(size_t(index)).tile; }
    Station_slot *slot(int index) const { return station_slots.at(size_t(index)).slot; }
    const Station_counters &counters() const { return station_counters; }
    Provision_store *store() const { return record_store.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void record_stored(QString slot, Provision_record record);

private:
    struct Slot {
        Station_slot *slot = nullptr;
        Production_tile *tile = nullptr;
        Unit_session::Target target;
        Unit_provisioning *run = nullptr;
        int attempts = 0; // of the unit now in the slot
        Provision_record last;
    };

    void build_page();
    void close_station();
    void add_slot(const QString &name, const Unit_session::Target &target);
    void start_slot(size_t index);
    void finish_slot(size_t index, const Provision_record &record);
    void store_record(Slot &slot, const Provision_record &record);
    void show_record(size_t index);
    void show_summary();
    void show_counters();
    void follow_ready_slots();
    void tick();
    void take_presence(const QString &name, const QString &identity);
    void retranslate();

    Dialogs dialogs;
    Options options;
    QWidget *view_page = nullptr;
    QLabel *recipe_name = nullptr;
    QPushButton *choose_button = nullptr;
    QPushButton *start_button = nullptr;
    QLabel *summary = nullptr;
    QGridLayout *tiles = nullptr;
    QLabel *done_label = nullptr;
    QLabel *failed_label = nullptr;
    QLabel *average_label = nullptr;
    QLabel *pace_label = nullptr;
    QLabel *store_label = nullptr;
    QPushButton *export_button = nullptr;
    QMenu *menu = nullptr;
    QAction *show_action = nullptr;
    QAction *choose_action = nullptr;

    std::optional<Provision_recipe> recipe;
    std::unique_ptr<Provision_store> record_store;
    std::vector<Slot> station_slots;
    Station_watcher *watcher = nullptr;
    Station_counters station_counters;
    QTimer clock;  // the running tiles' elapsed time
    QTimer leases; // renews this station's claims in the store while the recipe is open
};

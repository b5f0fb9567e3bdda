#pragma once

#include <QAbstractButton>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <cstdint>
#include <functional>
#include <optional>

namespace Ui
{
class MainWindow;
}

class Device_config;
class NRFBeaconsStateWidget;
class QLabel;
class QMainWindow;
class QStyle;
class QTabWidget;
class QTreeView;
class QWidget;
class Settings_views;
class State_freshness_label;
class State_page_refresher;
class Unit_session;

// What a state or settings tab shows, whatever language its title is in.
enum class Page_tag {
    none,
    state_system,
    state_navigation,
    state_inputs,
    state_network,
    state_can, // holds the CAN group tabs
    state_can_numeric,
    state_can_instruments,
    state_can_security,
    state_can_special,
    state_extension,
    state_radio_tags,
    settings_connection,
    settings_transfer,
    settings_track,
    settings_power_saving,
    settings_security,
    settings_geozones,
    settings_inputs_outputs,
    settings_scenarios,
    settings_can,
    settings_radio_tags,
};

// The unit-dependent pages: the state tabs (with their live values and how fresh they are) and
// the settings tabs, built for the unit type and discarded as a whole on a rebuild. Every tab
// is tagged with what it shows and found by that tag, never by its translated title. Also the
// left-hand page buttons (state, settings, diagnostics).
class Page_set_controller : public QObject
{
    Q_OBJECT
public:
    using Language = std::function<uint8_t()>;
    using Confirm = std::function<bool(const QString &action)>;

    // `connected_flag` is also the validity byte of every live value: while it reads false the
    // state pages show "---".
    Page_set_controller(QMainWindow *window, Ui::MainWindow &ui, Device_config &record,
                        Unit_session *session, const bool *connected_flag,
                        Settings_views *settings_views, Language language, Confirm confirm);

    // Builds the unit-dependent pages for the capabilities the record holds: a connected
    // unit's once the session has applied them.
    void rebuild();
    // The pages go; new ones follow with rebuild().
    void discard();
    // The unit type the record holds, which the pages are built for.
    uint8_t current_unit_type() const;
    // The state tabs are the widest row of the window: grow it so that every title shows.
    void widen_to_show_all_state_tabs();

    // A unit came or went: its commands are offered only while it is there, and nothing of a
    // unit gone stays on the shown page.
    void unit_presence_changed(bool present);
    // A pass over the shown group has ended: what is still due is shown now.
    void state_read();
    // The shown state tab changed: its group is polled from now on.
    void state_tab_changed();
    // Polling goes back to what the pages ask for after others read other groups: the shown
    // tab's group, and only while the state page is shown.
    void resume_state_polling();

    void show_state();
    void show_settings();
    void show_diagnostics();
    // Another view of the window (the production view) is shown: no page is current, and no
    // state is polled for it.
    void show_other_view();

    // The tab of `tabs` tagged `tag`; -1 when there is none.
    static int index_of(const QTabWidget *tabs, Page_tag tag);
    static Page_tag tag_of(const QWidget *page);
    // The parameter group a state tab polls; nothing for a tab that polls none.
    static std::optional<int> state_group(Page_tag tag, bool has_radio_tags);

signals:
    void start_update_state();
    void stop_update_state();
    void state_upd(QModelIndex tl, QModelIndex br, QVector<int>);
    // The CAN settings page was made (nullptr: the unit has none).
    void can_info_label_made(QLabel *label);
    // New settings pages were built: they hold the defaults until the unit is read.
    void rebuilt();

private:
    void tag_form_tabs();
    void set_up_page_buttons();
    QList<QAbstractButton *> page_buttons() const;
    void mark_page_button(QAbstractButton *current);
    void set_up_live_state();
    void note_state_group_refreshed(int group);
    Page_tag current_state_tag() const;
    void build_state_side();
    void build_settings_side();
    void remove_tabs(QTabWidget *tabs, std::initializer_list<Page_tag> tags);
    void set_command_buttons_enabled(bool enabled);

    QMainWindow *window;
    Ui::MainWindow &ui;
    Device_config &record;
    // Its requests (the command buttons of the state pages) and its state reads: polling,
    // groups and the values as they come.
    Unit_session *session;
    const bool *connected;
    Settings_views *settings_views; // outlives every page set
    Language language;
    Confirm confirm;
    QStyle *view_style = nullptr;                   // shared by the state views
    State_page_refresher *page_refresher = nullptr; // redraws the shown state page as values come
    State_freshness_label *freshness = nullptr;     // how fresh the shown state page is

    // The page set: every unit-dependent widget and model, discarded as a whole on rebuild.
    QPointer<QWidget> page_container;
    QPointer<QObject> page_holder;
    QPointer<NRFBeaconsStateWidget> radio_tag_state_widget;
    // Offered only while a unit is connected: the worker keeps a request raised without a
    // unit until the next connection, which could be another unit.
    QList<QPointer<QAbstractButton>> command_buttons;
};

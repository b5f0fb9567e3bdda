#pragma once

#include "state_display.h"
#include "state_item_desc.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

class Device_config;
class NRFBeaconsStateWidget;
class QAbstractButton;
class QStandardItem;
class QStandardItemModel;
class QStyle;
class QTabWidget;
class QTreeView;
class QWidget;
class Unit_session;

// Builds the live-state pages for the unit type whose capabilities the record holds: rows of
// State_items that render straight from the live-state storage, and the command buttons
// that raise requests through the unit session. Everything built is owned by the page set: models
// by `holder`, widgets by `container` until a tab or view takes them.
class state_pages
{
    // Tab titles are matched against MainWindow's translations, so they share its context.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
public:
    struct Views {
        QTabWidget *tabs = nullptr;
        QTreeView *system = nullptr;
        QTreeView *navigation = nullptr;
        QTreeView *inputs = nullptr;
        QTreeView *network = nullptr;
    };
    struct Page_set {
        QObject *holder = nullptr;
        QWidget *container = nullptr;
    };

    enum Can_group { can_numeric = 1, can_instruments = 2, can_security = 3, can_special = 4 };
    // Asked before a request that cannot be undone, with what it does; true lets it go.
    using Confirmation = std::function<bool(const QString &action)>;
    // A request a button raises; empty where the unit offers none.
    using Request = std::function<void(Unit_session &)>;

    state_pages(const Views &views, const Page_set &page_set, Unit_session *session,
                Device_config &record, const uint8_t *connected_flag, QStyle *view_style,
                uint8_t language);

    void build_system_page();
    void build_navigation_page();
    void build_inputs_page();
    void build_network_page();
    // The CAN groups are tabs of one "CAN" tab (can_tabs()), made with the first of them.
    QTreeView *build_can_page(int group);
    QTabWidget *can_tabs() const { return can_tab_widget; }
    QTreeView *build_extension_page();
    NRFBeaconsStateWidget *build_radio_tag_state_page();

    // Every button built so far that sends a request to the unit.
    const QList<QAbstractButton *> &command_buttons() const { return commands; }
    // Buttons built after this ask before an irreversible request (restart, factory reset,
    // black box, counter resets); without it they act at once.
    void set_confirmation(Confirmation ask) { confirm = std::move(ask); }

private:
    using Row = QList<QStandardItem *>;
    // A widget waiting for its cell: index widgets can only be placed once the view has the model.
    using Cell_widget = std::pair<QStandardItem *, QWidget *>;

    QStandardItemModel *new_model();
    void set_up_view(QTreeView *view);
    void show_model(QTreeView *view, QStandardItemModel *model);
    void place_widgets(QTreeView *view);

    State_item_desc live_value(uint16_t param_id, uint8_t display_kind, uint8_t type) const;
    State_item_desc line_value(const State_line &line) const;
    static QStandardItem *label(const QString &text);
    QStandardItem *value(State_item_desc desc) const;
    Row row(const QString &name, const State_item_desc &desc, const QString &unit = {}) const;
    static QStandardItem *section(QStandardItemModel *model, const QString &title);

    // `irreversible`: what the request does, asked about first; empty for harmless requests.
    QAbstractButton *command_button(const QString &text, const Request &request,
                                    const QString &irreversible = QString());
    QWidget *output_buttons(const Request &switch_on, const Request &switch_off);
    void add_button_row(QStandardItem *parent, const QString &text, const Request &request,
                        const QString &irreversible = QString());
    // The page's rows as the state display lists them for the unit type, with their commands.
    void add_lines(QStandardItemModel *model, State_page page);
    void add_commands(const State_line &line, Row &cells);
    void add_traffic_reset(QStandardItem *traffic, int server);

    void add_can_rows(QStandardItemModel *model, int group);

    Views views;
    Page_set page_set;
    Unit_session *session;
    Device_config &record;
    const uint8_t *connected_flag;
    QStyle *view_style;
    uint8_t language;
    QList<Cell_widget> pending_widgets;
    QList<QAbstractButton *> commands;
    Confirmation confirm;
    QTabWidget *can_tab_widget = nullptr;
};

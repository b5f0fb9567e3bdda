#include "page_set_controller.h"

#include "can_settings_page.h"
#include "connection_page.h"
#include "device_config.h"
#include "geozone_page.h"
#include "inputs_outputs_page.h"
#include "nrfbeaconsstatewidget.h"
#include "power_saving_page.h"
#include "radio_tag_settings_page.h"
#include "scenario_page.h"
#include "security_page.h"
#include "settings_views.h"
#include "state_catalogue.h"
#include "state_freshness_label.h"
#include "state_page_refresher.h"
#include "state_pages.h"
#include "track_page.h"
#include "ui_mainwindow.h"
#include "unit_session.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStyleFactory>
#include <QTabBar>

#include <algorithm>

namespace
{

// Name of the dynamic property that carries the tag: tag() writes it as an int and tag_of() reads
// it back.
const char tag_property[] = "page_tag";

void tag(QWidget *page, Page_tag tag)
{
    page->setProperty(tag_property, int(tag));
}

// Builders append their tab: the last one is theirs.
void tag_last(QTabWidget *tabs, Page_tag page_tag)
{
    // Without a tab, count() - 1 would be -1 and there would be no page to tag. The null check
    // covers a tab widget that was not made.
    if (tabs && tabs->count() > 0)
        tag(tabs->widget(tabs->count() - 1), page_tag);
}

} // namespace

Page_set_controller::Page_set_controller(QMainWindow *main_window, Ui::MainWindow &form,
                                         Device_config &unit_record, Unit_session *unit_session,
                                         const bool *connected_flag, Settings_views *views,
                                         Language language_of, Confirm confirm_action)
    : QObject(main_window), window(main_window), ui(form), record(unit_record),
      session(unit_session), connected(connected_flag), settings_views(views),
      language(std::move(language_of)), confirm(std::move(confirm_action))
{
    view_style = QStyleFactory::create(QStringLiteral("fusion"));
    view_style->setParent(this);
    tag_form_tabs();
    set_up_page_buttons();
    set_up_live_state();
    connect(ui.sysStateTabs, &QTabWidget::currentChanged, this,
            &Page_set_controller::state_tab_changed);
    connect(ui.sysStateTabs, &QTabWidget::currentChanged, session, &Unit_session::interrupt);
    connect(ui.sysSettingsTabs, &QTabWidget::currentChanged, session, &Unit_session::interrupt);
}

// The form's tabs, in the form's order.
void Page_set_controller::tag_form_tabs()
{
    const Page_tag state[] = {Page_tag::state_system, Page_tag::state_navigation,
                              Page_tag::state_inputs, Page_tag::state_network};
    // Tags go by position, so the form needs at least these tabs in this order: widget(i) is null
    // past the last tab, and tag() dereferences it. The settings loop below depends on the same.
    for (int i = 0; i < int(std::size(state)); ++i)
        tag(ui.sysStateTabs->widget(i), state[i]);
    const Page_tag settings[] = {Page_tag::settings_connection,     Page_tag::settings_transfer,
                                 Page_tag::settings_track,          Page_tag::settings_power_saving,
                                 Page_tag::settings_security,       Page_tag::settings_geozones,
                                 Page_tag::settings_inputs_outputs, Page_tag::settings_scenarios};
    for (int i = 0; i < int(std::size(settings)); ++i)
        tag(ui.sysSettingsTabs->widget(i), settings[i]);
}

int Page_set_controller::index_of(const QTabWidget *tabs, Page_tag page_tag)
{
    // Looks at the direct pages of `tabs` only. A CAN group page is found by passing the inner tab
    // widget, not the outer one.
    for (int i = 0; i < tabs->count(); ++i)
        if (tag_of(tabs->widget(i)) == page_tag)
            return i;
    return -1;
}

Page_tag Page_set_controller::tag_of(const QWidget *page)
{
    // A null page and a page that was never tagged both come out as Page_tag::none, so callers can
    // pass currentWidget() unchecked.
    const QVariant value = page ? page->property(tag_property) : QVariant();
    return value.isValid() ? Page_tag(value.toInt()) : Page_tag::none;
}

std::optional<int> Page_set_controller::state_group(Page_tag page_tag, bool has_radio_tags)
{
    // These are the worker's group numbers, not tab positions: the extension page is 10 whichever
    // tabs stand before it. The outer CAN tab falls to the default, since the page that polls is
    // the one inside it.
    switch (page_tag) {
    case Page_tag::state_system:
        return 0;
    case Page_tag::state_navigation:
        return 1;
    case Page_tag::state_inputs:
        return 2;
    case Page_tag::state_network:
        return 3;
    case Page_tag::state_can_numeric:
        return 4;
    case Page_tag::state_can_instruments:
        return 5;
    case Page_tag::state_can_security:
        return 6;
    case Page_tag::state_can_special:
        return 7;
    case Page_tag::state_extension:
        return 10;
    case Page_tag::state_radio_tags:
        return has_radio_tags ? std::optional<int>(12) : std::nullopt;
    default:
        return std::nullopt;
    }
}

// Values reach the shown state page one by one as the worker reads them; the page says how
// fresh it is when its group is slow to read.
void Page_set_controller::set_up_live_state()
{
    page_refresher = new State_page_refresher(record, this);
    connect(session, &Unit_session::parameter_received, page_refresher,
            &State_page_refresher::value_received);
    // Below the tabs, so that showing it never takes width from the tab bar.
    freshness = new State_freshness_label(ui.sysStatePage);
    freshness->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.statePageLayout->addWidget(freshness);
    connect(session, &Unit_session::state_group_refreshed, this,
            &Page_set_controller::note_state_group_refreshed);
}

// Only the group of the shown tab counts: the read cut short by a tab change is another page's.
void Page_set_controller::note_state_group_refreshed(int group)
{
    // The signal is queued and may arrive after the user has moved to another tab, hence the
    // comparison with the tab shown now. An empty optional equals no int, so a tab without a group
    // does not match.
    if (*connected && state_group(current_state_tag(), record.caps().has_radio_tags != 0) == group)
        freshness->refresh_completed();
}

// The CAN groups are tabs inside the "CAN" tab: the page looked at is the inner current one.
Page_tag Page_set_controller::current_state_tag() const
{
    QWidget *page = ui.sysStateTabs->currentWidget();
    // An inner tab widget without pages gives a null page here, which tag_of() turns into
    // Page_tag::none.
    if (auto *inner = qobject_cast<QTabWidget *>(page))
        page = inner->currentWidget();
    return tag_of(page);
}

void Page_set_controller::state_tab_changed()
{
    const Page_tag shown = current_state_tag();
    const bool has_radio_tags = record.caps().has_radio_tags != 0;
    if (const std::optional<int> group = state_group(shown, has_radio_tags))
        session->choose_state_group(*group);
    if (has_radio_tags && radio_tag_state_widget)
        radio_tag_state_widget->SetCanBeUpdated(shown == Page_tag::state_radio_tags);
    page_refresher->refresh_all();
    freshness->restart(); // nothing of this page's group has been read yet
}

void Page_set_controller::resume_state_polling()
{
    state_tab_changed();
    if (ui.stackedWidget->currentIndex() == 0)
        emit start_update_state();
    else
        emit stop_update_state();
}

void Page_set_controller::unit_presence_changed(bool present)
{
    set_command_buttons_enabled(present);
    page_refresher->refresh_all();
    freshness->restart();
}

void Page_set_controller::state_read()
{
    // Rows were redrawn as their values arrived; what is still due is shown now. Pages that
    // are not shown render afresh when they are.
    page_refresher->group_finished();
    emit state_upd(QModelIndex(), QModelIndex(), {});
}

void Page_set_controller::show_state()
{
    mark_page_button(ui.SystemState);
    ui.stackedWidget->setCurrentIndex(0);
    emit start_update_state();
    session->clear_interrupt();
}

void Page_set_controller::show_settings()
{
    mark_page_button(ui.SystemSettings);
    ui.stackedWidget->setCurrentIndex(1);
    session->interrupt();
    emit stop_update_state();
}

void Page_set_controller::show_diagnostics()
{
    mark_page_button(ui.SystemDiag);
    ui.stackedWidget->setCurrentIndex(2);
    emit stop_update_state();
    session->interrupt();
}

void Page_set_controller::show_other_view()
{
    mark_page_button(nullptr);
    emit stop_update_state();
    session->interrupt();
}

// Every page button is a Tab stop. In a button group Qt keeps only the focused (or checked)
// button in Tab's chain, so they leave the form's group and show the current page by hand.
void Page_set_controller::set_up_page_buttons()
{
    for (QAbstractButton *button : page_buttons()) {
        if (QButtonGroup *group = button->group())
            group->removeButton(button);
        button->setFocusPolicy(Qt::StrongFocus);
    }
}

QList<QAbstractButton *> Page_set_controller::page_buttons() const
{
    return {ui.SystemState, ui.SystemSettings, ui.SystemDiag};
}

void Page_set_controller::mark_page_button(QAbstractButton *current)
{
    for (QAbstractButton *button : page_buttons())
        button->setChecked(button == current);
}

void Page_set_controller::widen_to_show_all_state_tabs()
{
    // Grow (never shrink) so that every tab title shows, as far as the screen allows. On a
    // narrower screen the tab bar scrolls.
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QScreen *display = window->screen();
    if (!display)
        return;
    // Allowance for what the two size hints leave out. With a 160 px button column and 1100 px of
    // tabs, `wanted` is 1324: a 1920 px screen gives a window of 1324, a 1280 px screen one of
    // 1280, and a window already that wide is left alone.
    const int frame_and_margins = 64;
    const int wanted = ui.verticalLayout->sizeHint().width() +
                       ui.sysStateTabs->tabBar()->sizeHint().width() + frame_and_margins;
    const int available = display->availableGeometry().width();
    if (std::min(wanted, available) > window->width())
        window->resize(std::min(wanted, available), window->height());
}

uint8_t Page_set_controller::current_unit_type() const
{
    uint8_t unit_type = 0;
    record.copy_out(record.live_storage(live_param::unit_type), &unit_type, 1);
    return unit_type;
}

// The old pages go now, not on the next turn of the event loop: what follows the new pages
// (the marks of changed settings, the search list) must never find the old editors beside them.
void Page_set_controller::discard()
{
    page_refresher->set_views({}); // the rows it follows go with the pages
    QList<QPointer<QAbstractItemView>> views;
    for (QTabWidget *tabs : {ui.sysStateTabs, ui.sysSettingsTabs})
        for (QAbstractItemView *view : tabs->findChildren<QAbstractItemView *>())
            views.append(view);
    for (const QPointer<QAbstractItemView> &view : qAsConst(views)) {
        if (!view) // inside a cell deleted just before
            continue;
        view->setModel(nullptr); // the view lets go of its cells: they may be deleted now
        qDeleteAll(
            view->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    }
    delete page_container;
    delete page_holder;
}

void Page_set_controller::rebuild()
{
    // The old pointers are overwritten here. A page set that was not discarded first would stay
    // alive under the window until the window itself is destroyed.
    page_container = new QWidget(window);
    page_container->hide(); // only a parent: what it holds is shown in tabs and views
    page_holder = new QObject(window);
    build_state_side();
    build_settings_side();
    emit rebuilt(); // another unit type's settings are not this unit's
}

// Removes every tab tagged one of `tags`. Tab pages belong to the tab widget, so they are
// deleted here rather than with the container.
void Page_set_controller::remove_tabs(QTabWidget *tabs, std::initializer_list<Page_tag> tags)
{
    for (int i = 0; i < tabs->count();) {
        // The index moves on only when a tab is kept: after a removal the next tab slides into the
        // same position.
        if (std::find(tags.begin(), tags.end(), tag_of(tabs->widget(i))) == tags.end()) {
            ++i;
            continue;
        }
        QWidget *page = tabs->widget(i);
        // removeTab() only detaches the page, so it is deleted separately. Removing the current
        // tab also emits currentChanged, which can run state_tab_changed() in the middle of a
        // rebuild.
        tabs->removeTab(i);
        page->deleteLater();
    }
}

void Page_set_controller::build_state_side()
{
    state_pages::Views views;
    views.tabs = ui.sysStateTabs;
    views.system = ui.StateSysView;
    views.navigation = ui.StateNavView;
    views.inputs = ui.StateIOView;
    views.network = ui.StateNetView;
    const uint8_t chosen_language = language();
    state_pages pages(views, {page_holder, page_container}, session, record,
                      reinterpret_cast<const uint8_t *>(connected), view_style, chosen_language);
    pages.set_confirmation(confirm);
    pages.build_system_page();
    pages.build_navigation_page();
    pages.build_inputs_page();
    pages.build_network_page();

    QTabWidget *tabs = ui.sysStateTabs;
    remove_tabs(tabs, {Page_tag::state_can, Page_tag::state_extension, Page_tag::state_radio_tags});

    QList<QTreeView *> live_views{ui.StateSysView, ui.StateNavView, ui.StateIOView,
                                  ui.StateNetView};
    const Unit_capabilities &caps = record.caps();
    const std::tuple<uint8_t, state_pages::Can_group, Page_tag> can_pages[] = {
        {caps.has_can_security, state_pages::can_security, Page_tag::state_can_security},
        {caps.has_can_special, state_pages::can_special, Page_tag::state_can_special},
        {caps.has_can_instruments, state_pages::can_instruments, Page_tag::state_can_instruments},
        {caps.has_can_numeric, state_pages::can_numeric, Page_tag::state_can_numeric},
    };
    for (const auto &[present, group, page_tag] : can_pages) {
        if (!present)
            continue;
        live_views.append(pages.build_can_page(group));
        tag_last(pages.can_tabs(), page_tag);
    }
    if (QTabWidget *can_tabs = pages.can_tabs()) {
        tag(can_tabs, Page_tag::state_can);
        connect(can_tabs, &QTabWidget::currentChanged, this,
                &Page_set_controller::state_tab_changed);
        connect(can_tabs, &QTabWidget::currentChanged, session, &Unit_session::interrupt);
    }

    QTreeView *extension_view = nullptr;
    if (caps.has_extension_board) {
        extension_view = pages.build_extension_page();
        tag_last(tabs, Page_tag::state_extension);
    }
    live_views.append(extension_view);
    page_refresher->set_views(live_views);
    radio_tag_state_widget = nullptr;
    if (caps.has_radio_tags) {
        radio_tag_state_widget = pages.build_radio_tag_state_page();
        tag_last(tabs, Page_tag::state_radio_tags);
    }

    command_buttons.clear();
    for (QAbstractButton *button : pages.command_buttons())
        command_buttons.append(button);
    set_command_buttons_enabled(*connected);
}

// The optional tabs always follow the fixed ones: CAN, then the radio tags.
void Page_set_controller::build_settings_side()
{
    const Settings_page_context ctx{&record, page_container, page_holder, settings_views,
                                    language()};
    build_connection_pages(ctx, ui.SetConnectionView, ui.TranslationScrollArea);
    build_track_page(ctx, ui.SetTrackView);
    build_power_saving_page(ctx, ui.SetPowerView);
    build_security_page(ctx, ui.SetSecurityView);
    build_geozone_page(ctx, ui.SetGeozoneView);
    build_inputs_outputs_page(ctx, ui.SetSensorsView);
    build_scenario_page(ctx, ui.SetScenariesView);

    // The optional pages are there when the settings schema gives the unit type fields on them.
    QTabWidget *tabs = ui.sysSettingsTabs;
    remove_tabs(tabs, {Page_tag::settings_can, Page_tag::settings_radio_tags});
    QLabel *can_info_label = build_can_settings_page(ctx, tabs);
    if (can_info_label)
        tag_last(tabs, Page_tag::settings_can);
    emit can_info_label_made(can_info_label);
    if (build_radio_tag_settings_page(ctx, tabs))
        tag_last(tabs, Page_tag::settings_radio_tags);
}

void Page_set_controller::set_command_buttons_enabled(bool enabled)
{
    // A button deleted along with its page reads as null here and is skipped.
    for (const QPointer<QAbstractButton> &button : qAsConst(command_buttons))
        if (button)
            button->setEnabled(enabled);
}

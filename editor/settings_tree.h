#pragma once

#include "settings_page_context.h"
#include "settings_schema.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <utility>

class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QWidget;

// Builds one settings page in a tree view: titled sections (collapsed) whose child rows each
// hold one bound widget. A click on a section's title opens or closes it; a page with sections
// starts with "Развернуть все" / "Свернуть все", and a rebuild of the same page (another
// language) keeps open what was open. Widgets wait until show(), since a cell can only take a
// widget once the view has the model. Models belong to the page set's holder, widgets to its
// container until the view adopts them.
class Settings_tree
{
    // Page texts share the main window's translation context, as the state pages do.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
public:
    static constexpr int caption_column_width = 800;
    static constexpr int identifier_caption_width = 190; // "Датчик температуры 10"
    static constexpr int text_editor_width = 200;        // phone numbers and the PIN

    Settings_tree(const Settings_page_context &ctx, QTreeView *view);

    // A top-level section, or a titled item inside `parent`.
    QStandardItem *add_section(const QString &title, QStandardItem *parent = nullptr);
    // A child row of `parent` (nullptr: a top-level row) holding `widget` in its first cell.
    void add_widget_row(QStandardItem *parent, QWidget *widget);

    // The bound editor of a schema field, refreshed like the others.
    QWidget *editor(const Schema_field &field, QWidget *parent = nullptr);
    // The section a field stands in: made with the field's first row, one per element where
    // its title is numbered, inside its parent section where it has one.
    QStandardItem *section_for(const Schema_field &field);
    // The section made for `section` (element `number` of a numbered one); nullptr before.
    QStandardItem *section_item(Settings_section section, uint16_t number = 0) const;

    // A 1-Wire identifier with its "Удалить" button, which zeroes it: keys and sensors.
    QWidget *identifier_row(const Schema_field &field);
    // A button row whose click emits a request of the page set's views.
    QPushButton *request_button(const QString &text, void (Settings_views::*request)());

    // Hands the model to the view, places the widgets and styles the view.
    void show();

    // "<section>: <caption>", without the caption's closing colon: a name that tells apart
    // the same caption in different sections.
    static QString accessible_caption(const QString &section, const QString &caption);

private:
    using Cell_widget = std::pair<QStandardItem *, QWidget *>;

    void follow_focus();
    void add_expand_collapse_row();
    void open_sections_on_click();
    void keep_open_sections();
    static void scroll_to_cell_of(QTreeView *view, QWidget *widget);

    Settings_page_context ctx;
    QTreeView *view;
    QStandardItemModel *model;
    QList<Cell_widget> pending;
    QMap<std::pair<int, int>, QStandardItem *> sections; // by schema section and element
};

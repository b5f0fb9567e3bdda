/*
 * Shows a table with one line per state parameter: its name, then switches for the ways its value
 * is sent. The constructor makes the headings and an empty scrolled grid; build_rows() later walks
 * the state catalogue and fills that grid, a running row number passing through its helpers.
 * Headings and rows are two separate grids, so their column widths are matched once the rows
 * exist. A refresh travels from GetData() through update_set_views() to each row's widgets.
 */
#include "translationsettingswidget.h"

#include "check_edit_widget.h"
#include "cp1251_codec.h"
#include "device_config.h"
#include "own_setting.h"
#include "state_catalogue.h"
#include "value_type.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextCodec>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Parameters 9, 10 and 13 to 16 get no widget in the last column; 11 and 12, between them, do.
bool without_threshold(uint16_t param_id)
{
    return param_id == 9 || param_id == 10 || (param_id >= 13 && param_id <= 16);
}

} // namespace

TranslationSettingsWidget::TranslationSettingsWidget(int ui_language, Device_config &bound_record,
                                                     QWidget *parent)
    : QWidget(parent), language(ui_language), record(bound_record)
{
    auto *heading_row = new QWidget(this);
    headings = new QGridLayout(heading_row);
    // The order of the titles is the order of the columns add_parameter_row() fills: 0 name, 1
    // track, 2 period, 3 change.
    const QString titles[] = {tr("Наименование датчика"), tr("Передача с треком"),
                              tr("Передача с периодом"), tr("Передача при изменении")};
    for (int column = 0; column < 4; ++column)
        headings->addWidget(
            new QLabel(QStringLiteral("<b>%1</b>").arg(titles[column]), heading_row), 0, column);
    // An empty column takes what the four leave, in the headings and in the rows alike.
    headings->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 4);

    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Made without a parent, because setWidget() below hands it to the scroll area. Its layout has
    // to be in place before that call.
    rows = new QWidget;
    grid = new QGridLayout(rows);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 4);
    area->setWidget(rows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading_row);
    layout->addWidget(area, 1);
}

void TranslationSettingsWidget::showEvent(QShowEvent *event)
{
    // Built before the base class handles the event. Later shows come through here too and return
    // at once.
    build_rows();
    QWidget::showEvent(event);
}

void TranslationSettingsWidget::build_rows()
{
    if (built)
        return;
    // Rows are only ever appended, so a second pass would put a second set into the same cells.
    built = true;
    // The next free grid row. The helpers take it by reference and advance it only when they have
    // added something, so skipped parameters leave no gaps.
    int row = 0;
    for (int index = 1; index < catalogue_size; ++index) { // entry 0, the unit type, never
        const uint16_t param_id = catalogue_entry(index).id;
        if (param_id == 0)
            continue;
        // Comes before the checks below because a group's first parameter may get no row itself:
        // 101 opens the navigation group and is then skipped, yet the caption is still needed.
        add_group_caption(param_id, row);
        // The navigation solution itself (101..105) always goes with the track.
        if (!record.param_supported(param_id) || (param_id >= 101 && param_id <= 105))
            continue;
        add_parameter_row(index, row);
    }
    // By now the number is one past the last row used, so the stretch goes to an empty row.
    grid->setRowStretch(row, 1); // rows stay at the top of a tall window
    align_headings_with_rows();
    // Rows added to a table already on screen: the scroll areas around them (the rows' own,
    // and the page's, for the widths of the columns) take the new size on a layout request of
    // their own.
    for (QWidget *up = rows->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<QAbstractScrollArea *>(up))
            QCoreApplication::postEvent(up, new QEvent(QEvent::LayoutRequest));
}

void TranslationSettingsWidget::align_headings_with_rows()
{
    // Both grids get each column as wide as its widest cell, heading or row.
    for (int column = 0; column < 4; ++column) {
        // Example: with a heading 150 pixels wide and a widest row cell of 210, both grids get
        // 210. Group captions stand in column 0 and count there too. Positions without a widget
        // are passed over.
        int width = 0;
        for (QGridLayout *part : {headings, grid})
            for (int row = 0; row < part->rowCount(); ++row)
                if (QLayoutItem *cell = part->itemAtPosition(row, column); cell && cell->widget()) {
                    cell->widget()->ensurePolished(); // measured as it will be shown
                    width = std::max(width, cell->widget()->sizeHint().width());
                }
        headings->setColumnMinimumWidth(column, width);
        grid->setColumnMinimumWidth(column, width);
    }
}

// Before the rows are built nothing in the table is connected to this signal, so an early call
// changes no row.
void TranslationSettingsWidget::GetData()
{
    emit update_set_views();
}

// A caption appears when the walk reaches the parameter that opens its group, so the order of
// groups on screen follows the catalogue, not this list. An id that opens no group adds nothing
// and leaves the row number alone.
void TranslationSettingsWidget::add_group_caption(uint16_t param_id, int &row)
{
    const std::pair<uint16_t, const char *> groups[] = {
        {2, QT_TR_NOOP("Системные датчики")},        {101, QT_TR_NOOP("Навигационные датчики")},
        {1001, QT_TR_NOOP("Входы/выходы")},          {2001, QT_TR_NOOP("Датчики сотовой сети")},
        {2101, QT_TR_NOOP("Датчики CAN-шины")},      {1650, QT_TR_NOOP("Датчики Радиометок")},
        {1670, QT_TR_NOOP("Датчики весов Тензо-М")},
    };
    for (const auto &[first_id, caption] : groups)
        if (first_id == param_id)
            grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(tr(caption)), rows), row++,
                            0);
}

void TranslationSettingsWidget::add_parameter_row(int catalogue_index, int &row)
{
    const State_param_entry &entry = catalogue_entry(catalogue_index);
    const Setting_ref setting = record.find_setting(own_setting::transmission, entry.id);
    // The row uses four bytes: 0 for the track switch, 1 and 2 for the period, 3 for the change
    // threshold. With fewer, the widgets would point past the setting, so the parameter gets no
    // row.
    if (setting.size < 4)
        return;
    // Names come from the catalogue in both languages and do not pass through tr(). Language 0
    // takes the Russian name, stored as CP1251 bytes; any other number takes the English one.
    const QString name = language != 0 ? QString::fromLatin1(entry.name_en)
                                       : cp1251_codec()->toUnicode(entry.name_ru.c_str());

    const QString with_track = tr("Если галочка установлена, показания датчика будут "
                                  "передаваться с каждой новой точкой трека");
    const QString with_period = tr("Если галочка установлена, показания датчика будут "
                                   "передаваться с фиксированным периодом, в секундах");
    const QString on_change = tr("Если галочка установлена, показания датчика будут "
                                 "передаваться при изменении более чем на указанную величину");
    uint8_t *const value = setting.storage;
    // The widgets get addresses inside the record's own storage, not copies of the bytes.
    auto *track =
        new check_edit_widget({{}, value, TYPE_U8, 0, 1, with_track, true, false}, record, rows);
    auto *period = new check_edit_widget(
        {{}, value + 1, TYPE_U16, 1, 65535, with_period, true, true}, record, rows);
    // The widgets have an empty label, as name and heading stand in other cells. The accessible
    // caption joins the two, so that each switch can be told apart without seeing the table.
    track->set_accessible_caption(name + QStringLiteral(": ") + tr("Передача с треком"));
    period->set_accessible_caption(name + QStringLiteral(": ") + tr("Передача с периодом"));
    connect(this, &TranslationSettingsWidget::update_set_views, track,
            &check_edit_widget::Get_data);
    connect(this, &TranslationSettingsWidget::update_set_views, period,
            &check_edit_widget::Get_data);
    grid->addWidget(new QLabel(name, rows), row, 0);
    grid->addWidget(track, row, 1);
    grid->addWidget(period, row, 2);

    // A text has no size to change by: its threshold is a switch. Some values have none.
    if (!without_threshold(entry.id)) {
        const bool is_text = entry.type == TYPE_TEXT;
        // The same byte serves both cases: a text gets 0 to 1 without a spin box, a number 1 to
        // 255 with one.
        auto *change = new check_edit_widget(
            {{}, value + 3, TYPE_U8, is_text ? 0 : 1, is_text ? 1 : 255, on_change, true, !is_text},
            record, rows);
        change->set_accessible_caption(name + QStringLiteral(": ") + tr("Передача при изменении"));
        connect(this, &TranslationSettingsWidget::update_set_views, change,
                &check_edit_widget::Get_data);
        grid->addWidget(change, row, 3);
    }
    // Advanced once, after all cells of the parameter are placed on the same row.
    ++row;
}

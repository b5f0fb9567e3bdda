#include "translationsettingswidget.h"

#include "device_config.h"
#include "schema_editors.h"
#include "state_catalogue.h"
#include "translated_text.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace
{

// The table's columns after the parameter's name: the first row the schema gives each name, in
// their order (the two kinds of change threshold share one column).
QVector<const Setting_row *> first_rows_of_columns()
{
    QVector<const Setting_row *> first_rows;
    for (const Setting_row *row = settings_schema::rows_begin(); row != settings_schema::rows_end();
         ++row)
        if (row->page == Settings_page::transmission &&
            std::none_of(first_rows.cbegin(), first_rows.cend(), [row](const Setting_row *seen) {
                return std::strcmp(seen->name, row->name) == 0;
            }))
            first_rows.append(row);
    return first_rows;
}

const QVector<const Setting_row *> &columns()
{
    static const QVector<const Setting_row *> first_rows = first_rows_of_columns();
    return first_rows;
}

int column_of(const Schema_field &field)
{
    const QVector<const Setting_row *> &first_rows = columns();
    for (int i = 0; i < first_rows.size(); ++i)
        if (std::strcmp(first_rows[i]->name, field.row->name) == 0)
            return i + 1;
    return -1;
}

} // namespace

TranslationSettingsWidget::TranslationSettingsWidget(int ui_language, Device_config &bound_record,
                                                     QWidget *parent)
    : QWidget(parent), language(ui_language), record(bound_record)
{
    auto *heading_row = new QWidget(this);
    headings = new QGridLayout(heading_row);
    QStringList titles{tr("Наименование датчика")};
    for (const Setting_row *column : columns())
        titles << translated_text(column->context, column->name,
                                  text_language::as_installed(language));
    for (int column = 0; column < titles.size(); ++column)
        headings->addWidget(
            new QLabel(QStringLiteral("<b>%1</b>").arg(titles[column]), heading_row), 0, column);
    // An empty column takes what the four leave, in the headings and in the rows alike.
    headings->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 4);

    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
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
    built = true;
    const QVector<Schema_field> fields =
        settings_schema::fields(record.caps(), Settings_page::transmission);
    int row = 0;
    int next = 0; // the fields come in catalogue order, a parameter's together
    for (int index = 1; index < catalogue_size; ++index) { // entry 0, the unit type, never
        const uint16_t param_id = catalogue_entry(index).id;
        if (param_id == 0)
            continue;
        add_group_caption(param_id, row);
        int end = next;
        while (end < fields.size() && fields[end].param_id == param_id)
            ++end;
        if (end > next)
            add_parameter_row(fields.mid(next, end - next), row);
        next = end;
    }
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
    for (int column = 0; column <= columns().size(); ++column) {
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

void TranslationSettingsWidget::add_parameter_row(const QVector<Schema_field> &fields, int &row)
{
    const int wording = text_language::as_installed(language);
    grid->addWidget(new QLabel(fields.first().section_title(wording), rows), row, 0);
    for (const Schema_field &field : fields) {
        QWidget *editor = schema_editors::make(field, record, language, rows);
        schema_editors::refresh_on(this, editor);
        grid->addWidget(editor, row, column_of(field));
    }
    ++row;
}

/*
 * Lays out the geozone settings as a table: a title row, then a row per zone with its name and an
 * editor in each further cell. The schema supplies both the column titles and a flat list of
 * fields, which is cut into equal runs of one zone each. The editors sit over the cells as index
 * widgets, so the model itself holds only captions and empty items.
 */
#include "geozone_page.h"

#include "device_config.h"
#include "schema_editors.h"
#include "settings_page_tools.h"
#include "translated_text.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

using namespace settings_page_tools;

namespace
{

QString translated(const char *text)
{
    return QCoreApplication::translate("geozone_page", text);
}

QStandardItem *title_item(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(alignment);
    // Enabled but neither selectable nor editable, so a click on a caption does not open an editor
    // over it.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

void build_geozone_page(const Settings_page_context &ctx, QTreeView *view)
{
    QStandardItemModel *model = new_model(ctx, view, 4);
    Device_config &record = *ctx.record;
    const QVector<Schema_field> fields =
        settings_schema::fields(record.caps(), Settings_page::geozones);
    // The zone's name, then a column per field of a zone: its centre and radius.
    QList<QStandardItem *> title{
        title_item(translated(QT_TRANSLATE_NOOP("geozone_page", "Наименование геозоны")),
                   Qt::AlignLeft | Qt::AlignVCenter)};
    // Walks the schema's rows rather than `fields`, where the same captions come back for every
    // zone.
    for (const Setting_row *row = settings_schema::rows_begin(); row != settings_schema::rows_end();
         ++row)
        if (row->page == Settings_page::geozones)
            title << title_item(
                translated_text(row->context, row->name, text_language::as_installed(ctx.language)),
                Qt::AlignCenter);
    model->appendRow(title);

    const int columns = title.size() - 1;
    // With three columns and six fields, `first` takes 0 and 3, giving two zones; an incomplete
    // run at the end gets no row.
    for (int first = 0; first + columns <= fields.size(); first += columns) {
        const Schema_field &zone = fields[first];
        const QString row_caption = zone.section_title(text_language::as_installed(ctx.language));
        QList<QStandardItem *> row{title_item(row_caption, Qt::AlignLeft | Qt::AlignVCenter)};
        QList<QWidget *> editors;
        for (int column = 0; column < columns; ++column) {
            QWidget *editor =
                schema_editors::make(fields[first + column], record, ctx.language, ctx.container);
            schema_editors::refresh_on(ctx.views, editor);
            editors << editor;
            row << title_item({}, Qt::AlignCenter);
        }
        // The row is as tall as its editors, so that their frames are not cut.
        row.first()->setSizeHint(QSize(-1, editors.first()->sizeHint().height() + 2));
        model->appendRow(row);
        // The row must be in the model before a widget can be set on its index. The titles are row
        // 0, so the first zone is row 1.
        const int row_number = model->rowCount() - 1;
        for (int column = 0; column < columns; ++column)
            view->setIndexWidget(model->index(row_number, column + 1), editors[column]);
    }
    view->setColumnWidth(0, 400);
    for (int column = 1; column <= columns; ++column) // an editor and its margins fit
        view->setColumnWidth(column, 150);
    view->header()->setStretchLastSection(false); // the radius title stays over its editors
}

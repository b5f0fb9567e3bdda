/*
 * Lays the geozones out as a four-column table: a title row, then for each zone found a row
 * holding two coordinate editors and a radius editor placed over empty model cells. The editors
 * are bound straight to bytes inside the zone's record storage, so the model carries only texts,
 * alignment and heights while the values stay in the record. Rows are appended before their
 * editors are attached, since an index widget needs an existing index.
 */
#include "geozone_page.h"

#include "check_edit_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "settings_page_tools.h"
#include "value_type.h"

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
    // Enabled alone leaves the cell neither selectable nor editable, so a click cannot open the
    // view's own text editor there.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

void build_geozone_page(const Settings_page_context &ctx, QTreeView *view)
{
    QStandardItemModel *model = new_model(ctx, view, 4);
    const QStringList columns = {
        translated(QT_TRANSLATE_NOOP("geozone_page", "Наименование геозоны")),
        translated(QT_TRANSLATE_NOOP("geozone_page", "Широта")),
        translated(QT_TRANSLATE_NOOP("geozone_page", "Долгота")),
        translated(QT_TRANSLATE_NOOP("geozone_page", "Радиус, м."))};
    QList<QStandardItem *> title{title_item(columns[0], Qt::AlignLeft | Qt::AlignVCenter)};
    for (int column = 1; column < 4; ++column)
        title << title_item(columns[column], Qt::AlignCenter);
    model->appendRow(title);

    Device_config &record = *ctx.record;
    // Digits and at most five decimals after a full stop, whatever the locale.
    const QString coordinate_pattern = QStringLiteral("[-]?\\d*[\\.]?\\d{0,5}");
    for (uint16_t zone = 0; zone < record.caps().geozone_count; ++zone) {
        // The zone number is the setting's sub-index; the first zone without storage ends the
        // table, even when the capabilities promise more.
        uint8_t *value = field(record, 3301, zone);
        if (!value)
            break;
        const QString row_caption =
            translated(QT_TRANSLATE_NOOP("geozone_page", "Геозона %1:")).arg(zone + 1);
        // Caption-less cells are named by row and column for screen readers.
        const QString accessible_row = QString(row_caption).remove(QLatin1Char(':'));
        // Within a zone's storage the latitude is a float at byte 0, the longitude a float at 4
        // and the radius a 32-bit integer at 8.
        auto *latitude = refreshed(
            ctx, new line_edit_widget({{}, value, 4, {}, {}, coordinate_pattern, LINE_DECIMAL},
                                      record, ctx.container));
        auto *longitude = refreshed(
            ctx, new line_edit_widget({{}, value + 4, 4, {}, {}, coordinate_pattern, LINE_DECIMAL},
                                      record, ctx.container));
        auto *radius = refreshed(
            ctx, new check_edit_widget({{}, value + 8, TYPE_U32, 0, 65535, {}, false, true}, record,
                                       ctx.container));
        // For zone 2 this gives "Геозона 3: Широта", the colon having been dropped above so that
        // it does not appear twice.
        latitude->set_accessible_caption(accessible_row + QStringLiteral(": ") + columns[1]);
        longitude->set_accessible_caption(accessible_row + QStringLiteral(": ") + columns[2]);
        radius->set_accessible_caption(accessible_row + QStringLiteral(": ") + columns[3]);
        // The rule offsets 0 and 4 must match the offsets added to `value` for the same editors.
        latitude->follow_rule(3301, 0, ctx.language);
        longitude->follow_rule(3301, 4, ctx.language);

        QList<QStandardItem *> row{title_item(row_caption, Qt::AlignLeft | Qt::AlignVCenter)};
        // The row is as tall as its editors, so that their frames are not cut.
        row.first()->setSizeHint(QSize(-1, latitude->sizeHint().height() + 2));
        for (int column = 1; column < 4; ++column)
            row << title_item({}, Qt::AlignCenter);
        model->appendRow(row);
        // The title takes up a row too, so the number comes from the model and not from `zone`.
        const int row_number = model->rowCount() - 1;
        view->setIndexWidget(model->index(row_number, 1), latitude);
        view->setIndexWidget(model->index(row_number, 2), longitude);
        view->setIndexWidget(model->index(row_number, 3), radius);
    }
    view->setColumnWidth(0, 400);
    for (int column = 1; column < 4; ++column) // an editor and its margins fit
        view->setColumnWidth(column, 150);
    view->header()->setStretchLastSection(false); // the radius title stays over its editors
}

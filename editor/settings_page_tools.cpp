#include "settings_page_tools.h"

#include "row_widgets_accessible.h"

#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTreeView>

namespace settings_page_tools
{

QStyle *view_style()
{
    static QStyle *const style = QStyleFactory::create(QStringLiteral("fusion"));
    return style;
}

QStandardItemModel *new_model(const Settings_page_context &ctx, QTreeView *view, int columns)
{
    row_widgets_accessible::expose(view); // the editors sit in its cells
    auto *model = new QStandardItemModel(0, columns, ctx.holder);
    view->setModel(model);
    view->setStyle(view_style());
    // Cells hold whole panels (a server, the track page): scrolling by items would jump past
    // most of a tall one.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return model;
}

QVector<Section_fields> by_section(const QVector<Schema_field> &fields)
{
    QVector<Section_fields> sections;
    for (const Schema_field &f : fields) {
        if (sections.isEmpty() || sections.last().section != f.row->section ||
            sections.last().number != f.number)
            sections.append({f.row->section, f.number, {}});
        sections.last().fields.append(f);
    }
    return sections;
}

} // namespace settings_page_tools

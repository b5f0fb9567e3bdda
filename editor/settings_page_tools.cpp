#include "settings_page_tools.h"

#include "device_config.h"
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

uint8_t *field(Device_config &record, uint16_t id, uint16_t subid, int offset)
{
    const Setting_ref ref = record.find_setting(id, subid);
    return ref.size > offset ? ref.storage + offset : nullptr;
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

} // namespace settings_page_tools

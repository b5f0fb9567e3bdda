#include "connection_page.h"

#include "device_config.h"
#include "line_edit_widget.h"
#include "serversettingswidget.h"
#include "settings_page_tools.h"
#include "translationsettingswidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace settings_page_tools;

namespace
{

QString translated(const char *text)
{
    return QCoreApplication::translate("connection_page", text);
}

QStandardItem *section_item(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QWidget *sim_panel(const Settings_page_context &ctx, uint16_t sim)
{
    Device_config &record = *ctx.record;
    uint8_t *const access = field(record, 3002, sim);
    auto *panel = new QWidget(ctx.container);
    const QString title =
        translated(QT_TRANSLATE_NOOP("connection_page", "Настройки SIM-карты %1")).arg(sim + 1);
    panel->setAccessibleName(title);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), panel));
    const struct {
        QString label;
        int offset;
        int size;
    } editors[] = {
        {QStringLiteral("APN:"), 0, 29},
        {translated(QT_TRANSLATE_NOOP("connection_page", "Имя пользователя:")), 30, 15},
        {translated(QT_TRANSLATE_NOOP("connection_page", "Пароль:")), 46, 15},
    };
    for (const auto &editor : editors) {
        auto *widget = new line_edit_widget(
            {editor.label, access + editor.offset, editor.size, {}, {}, {}, LINE_TEXT}, record, panel);
        // Two SIM cards show the same captions: screen readers hear which card each is of.
        if (record.caps().sim_count > 1)
            widget->set_accessible_caption(
                QStringLiteral("%1: %2").arg(title, QString(editor.label).chopped(1)));
        layout->addWidget(refreshed(ctx, widget));
    }
    return panel;
}

} // namespace

void build_connection_pages(const Settings_page_context &ctx, QTreeView *view, QScrollArea *area)
{
    Device_config &record = *ctx.record;
    QStandardItemModel *model = new_model(ctx, view, 4);
    auto *servers = section_item(
        translated(QT_TRANSLATE_NOOP("connection_page", "Настройки серверов мониторинга")));
    auto *network =
        section_item(translated(QT_TRANSLATE_NOOP("connection_page", "Настройки сети")));
    model->appendRow(servers);
    model->appendRow(network);

    for (uint8_t server = 0; server < record.caps().server_count; ++server) {
        auto *widget = refreshed(ctx, new ServerSettingsWidget(server, record, ctx.container));
        widget->address_editor()->follow_rule(3001, 0, ctx.language);
        servers->appendRow(section_item({}));
        view->setIndexWidget(servers->child(server)->index(), widget);
    }
    for (uint8_t sim = 0; sim < record.caps().sim_count; ++sim) {
        network->appendRow(section_item({}));
        view->setIndexWidget(network->child(sim)->index(), sim_panel(ctx, sim));
    }

    auto *table = new TranslationSettingsWidget(ctx.language, record, ctx.container);
    QObject::connect(ctx.views, &Settings_views::update_set_views, table,
                     &TranslationSettingsWidget::GetData);
    table->setStyle(view_style());
    // A white page: a palette, not a style sheet, which would restyle every cell (slow).
    QPalette white = table->palette();
    white.setColor(QPalette::Window, Qt::white);
    table->setPalette(white);
    table->setAutoFillBackground(true);
    area->setStyle(view_style());
    area->setWidget(table); // the area deletes the previous page set's table
    table->show();          // an area already on screen does not show what it is given

    view->setColumnWidth(0, 700);
    view->expandAll(); // a technician comes here to edit them: no extra click per section
}

#include "connection_page.h"

#include "device_config.h"
#include "schema_editors.h"
#include "serversettingswidget.h"
#include "settings_page_tools.h"
#include "translated_text.h"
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
    // The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
    // translation.
    return QCoreApplication::translate("connection_page", text);
}

QStandardItem *section_item(const QString &text)
{
    auto *item = new QStandardItem(text);
    // Enabled only: the row can be neither selected nor edited as text, which leaves input to the
    // widget placed on it.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// A SIM card's access point, user name and password under its title.
QWidget *sim_panel(const Settings_page_context &ctx, const Section_fields &sim)
{
    auto *panel = new QWidget(ctx.container);
    const QString title = settings_schema::section_title(sim.section, sim.number,
                                                         text_language::as_installed(ctx.language));
    panel->setAccessibleName(title);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), panel));
    for (const Schema_field &field : sim.fields) {
        if (!field.row->has_editor)
            continue;
        QWidget *editor = schema_editors::make(field, *ctx.record, ctx.language, panel);
        schema_editors::refresh_on(ctx.views, editor);
        layout->addWidget(editor);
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

    for (const Section_fields &element :
         by_section(settings_schema::fields(record.caps(), Settings_page::connection))) {
        QStandardItem *parent = element.section == Settings_section::server ? servers : network;
        QWidget *panel =
            element.section == Settings_section::server
                ? refreshed(ctx, new ServerSettingsWidget(uint8_t(element.number - 1), record,
                                                          ctx.container, ctx.language))
                : sim_panel(ctx, element);
        parent->appendRow(section_item({}));
        view->setIndexWidget(parent->child(parent->rowCount() - 1)->index(), panel);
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

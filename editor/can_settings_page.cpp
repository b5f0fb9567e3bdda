#include "can_settings_page.h"

#include "device_config.h"
#include "schema_editors.h"
#include "settings_views.h"
#include "translated_text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

struct Can_texts {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

constexpr int page_margin = 9;

} // namespace

QLabel *build_can_settings_page(const Settings_page_context &ctx, QTabWidget *tabs)
{
    const QVector<Schema_field> fields =
        settings_schema::fields(ctx.record->caps(), Settings_page::can);
    if (fields.isEmpty())
        return nullptr; // a unit without CAN has no such page

    auto *page = new QWidget(ctx.container);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(page_margin, page_margin, page_margin, page_margin);
    tabs->addTab(page, settings_schema::page_title(Settings_page::can,
                                                   text_language::as_installed(ctx.language)));
    for (const Schema_field &field : fields) {
        QWidget *editor = schema_editors::make(field, *ctx.record, ctx.language, page);
        schema_editors::refresh_on(ctx.views, editor);
        layout->addWidget(editor, 0, Qt::AlignLeft);
    }

    auto *update = new QPushButton(Can_texts::tr("Обновить ПО CAN-процессора"), page);
    update->setAccessibleName(update->text());
    QObject::connect(update, &QPushButton::clicked, ctx.views,
                     &Settings_views::can_update_requested);
    layout->addWidget(update, 0, Qt::AlignLeft);

    auto *information = new QLabel(Can_texts::tr("Информация о CAN-процессоре:\n"), page);
    layout->addWidget(information);
    layout->addStretch(1);
    return information;
}

#include "can_settings_page.h"

#include "check_edit_shapes.h"
#include "check_edit_widget.h"
#include "device_config.h"
#include "settings_views.h"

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

constexpr uint16_t can_setting = 3370; // u16 program number, then u8 frame interval
constexpr int page_margin = 9;

check_edit_widget *add_setting(const Settings_page_context &ctx, QVBoxLayout *layout,
                               const check_edit_descriptor &descriptor)
{
    auto *widget = new check_edit_widget(descriptor, *ctx.record, layout->parentWidget());
    QObject::connect(ctx.views, &Settings_views::update_set_views, widget,
                     &check_edit_widget::Get_data);
    layout->addWidget(widget, 0, Qt::AlignLeft);
    return widget;
}

} // namespace

QLabel *build_can_settings_page(const Settings_page_context &ctx, QTabWidget *tabs)
{
    const Setting_ref can = ctx.record->find_setting(can_setting, 0);
    if (can.size < 3)
        return nullptr; // a unit without CAN has no such page

    auto *page = new QWidget(ctx.container);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(page_margin, page_margin, page_margin, page_margin);
    tabs->addTab(page, QStringLiteral("CAN"));

    add_setting(
        ctx, layout,
        spin_box_only(Can_texts::tr("Номер программы CAN:"), can.storage, TYPE_U16, 0, 65535));
    add_setting(ctx, layout,
                spin_box_only(Can_texts::tr("Интервал времени между кадрами CAN, сек.:"),
                              can.storage + 2, TYPE_U8, 0, 255,
                              Can_texts::tr("Данные с CAN-шины автомобиля будут выдаваться с "
                                            "этим интервалом")));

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

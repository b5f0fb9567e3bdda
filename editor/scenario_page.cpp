#include "scenario_page.h"

#include "device_config.h"
#include "scenario_action_cell.h"
#include "scenario_widget.h"
#include "settings_views.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeView>

namespace
{

constexpr int number_caption_min_width = 40;
constexpr int number_column_width = 50;

// The scenario view's style; one for the program, so that rebuilding the page
// does not make a new one each time.
QStyle *fusion_style()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("fusion"));
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

class scenario_page
{
    Q_DECLARE_TR_FUNCTIONS(scenario_page)
public:
    scenario_page(const Settings_page_context &ctx_, QTreeView *view_) : ctx(ctx_), view(view_) {}

    void build()
    {
        view->setStyle(fusion_style());
        model = new QStandardItemModel(ctx.holder);
        view->setModel(model);
        add_title_row();
        sensor_list = scenario_widget::new_sensor_list(*ctx.record, ctx.language, ctx.holder);
        for (int n = 0; n < ctx.record->caps().scenario_count; ++n)
            add_scenario_row(n);
        view->header()->resizeSections(QHeaderView::ResizeToContents);
        view->header()->resizeSection(0, number_column_width);
    }

private:
    void add_title_row()
    {
        auto *number = caption(tr("<b>№</b>"));
        number->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        number->setMinimumWidth(number_caption_min_width);
        auto *condition = caption(tr("<b>Условие</b>"));
        condition->setAlignment(Qt::AlignCenter);
        auto *action = caption(tr("<b>Действие</b>"));
        action->setAlignment(Qt::AlignCenter);
        add_row({number, condition, action});
    }

    void add_scenario_row(int n)
    {
        QLabel *number = caption(QStringLiteral("<b>%1</b>").arg(n + 1));
        auto *condition = new scenario_widget(ctx.language, n, *ctx.record, nullptr, sensor_list);
        QObject::connect(ctx.views, &Settings_views::update_set_views, condition,
                         &scenario_widget::Get_data);
        auto *condition_cell = new QFrame(ctx.container);
        condition_cell->setFrameStyle(QFrame::Box | QFrame::Sunken);
        auto *cell_layout = new QHBoxLayout(condition_cell);
        cell_layout->setContentsMargins(0, 0, 0, 0);
        cell_layout->addWidget(condition);
        auto *action_cell = new scenario_action_cell(n, *ctx.record, ctx.container);
        QObject::connect(ctx.views, &Settings_views::update_set_views, action_cell,
                         &scenario_action_cell::Get_data);
        add_row({number, condition_cell, action_cell});
    }

    QLabel *caption(const QString &text) const { return new QLabel(text, ctx.container); }

    void add_row(const QList<QWidget *> &cells)
    {
        QList<QStandardItem *> items;
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QStandardItem;
            item->setFlags(Qt::ItemIsEnabled);
            items << item;
        }
        model->appendRow(items);
        const int row = model->rowCount() - 1;
        for (int column = 0; column < cells.size(); ++column)
            view->setIndexWidget(model->index(row, column), cells[column]);
    }

    const Settings_page_context &ctx;
    QTreeView *view;
    QStandardItemModel *model = nullptr;
    QStandardItemModel *sensor_list = nullptr;
};

void build_scenario_page(const Settings_page_context &ctx, QTreeView *view)
{
    scenario_page(ctx, view).build();
}

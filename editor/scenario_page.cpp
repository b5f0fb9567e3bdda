#include "scenario_page.h"

#include "device_config.h"
#include "row_widgets_accessible.h"
#include "scenario_action_cell.h"
#include "scenario_widget.h"
#include "settings_schema.h"
#include "settings_views.h"

#include <QCoreApplication>
#include <QEvent>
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

// The scenario view's style; one for the program, so that a rebuild does not make another.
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

// Builds the rows of the scenario view. A row holds some sixty widgets, so the rows' widgets
// are made when the view is first shown rather than at every rebuild of the page set: a unit
// type or a language change then costs the scenario page next to nothing while the user looks
// at another page. Lives as long as the page set (its parent is the holder).
class scenario_page : public QObject
{
    Q_OBJECT
public:
    scenario_page(const Settings_page_context &ctx_, QTreeView *view_)
        : QObject(ctx_.holder), ctx(ctx_), view(view_)
    {
    }

    void build()
    {
        view->setStyle(fusion_style());
        row_widgets_accessible::expose(view); // the scenario rows are widgets in its cells
        model = new QStandardItemModel(ctx.holder);
        view->setModel(model);
        add_title_row();
        for (int n = 0; n < scenario_count(); ++n)
            model->appendRow(empty_cells());
        if (view->isVisible())
            make_rows();
        else
            view->installEventFilter(this);
        fit_columns();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == view && event->type() == QEvent::Show)
            make_rows();
        return QObject::eventFilter(watched, event);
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
        model->appendRow(empty_cells());
        place_cells(0, {number, condition, action});
    }

    // Once, and only while this page's model is the view's: a newer page set may have
    // replaced it before the view was shown.
    void make_rows()
    {
        view->removeEventFilter(this);
        if (rows_made || view->model() != model)
            return;
        rows_made = true;
        QStandardItemModel *sensor_list =
            scenario_widget::new_sensor_list(*ctx.record, ctx.language, ctx.holder);
        for (int n = 0; n < scenario_count(); ++n)
            place_cells(n + 1, {caption(QStringLiteral("<b>%1</b>").arg(n + 1)),
                                condition_cell(n, sensor_list), action_cell(n)});
        fit_columns();
    }

    QWidget *condition_cell(int n, QStandardItemModel *sensor_list)
    {
        auto *condition = new scenario_widget(ctx.language, n, *ctx.record, nullptr, sensor_list);
        QObject::connect(ctx.views, &Settings_views::update_set_views, condition,
                         &scenario_widget::Get_data);
        auto *cell = new QFrame(ctx.container);
        cell->setFrameStyle(QFrame::Box | QFrame::Sunken);
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(condition);
        return cell;
    }

    QWidget *action_cell(int n)
    {
        auto *cell = new scenario_action_cell(n, *ctx.record, ctx.container);
        QObject::connect(ctx.views, &Settings_views::update_set_views, cell,
                         &scenario_action_cell::Get_data);
        return cell;
    }

    QLabel *caption(const QString &text) const { return new QLabel(text, ctx.container); }

    // A row per scenario the unit type has: one per condition the schema gives it.
    int scenario_count() const
    {
        int conditions = 0;
        for (const Schema_field &field :
             settings_schema::fields(ctx.record->caps(), Settings_page::scenarios))
            conditions += field.row->section == Settings_section::scenario_condition;
        return conditions;
    }

    static QList<QStandardItem *> empty_cells()
    {
        QList<QStandardItem *> items;
        for (int column = 0; column < 3; ++column) {
            auto *item = new QStandardItem;
            item->setFlags(Qt::ItemIsEnabled);
            items << item;
        }
        return items;
    }

    void place_cells(int row, const QList<QWidget *> &cells)
    {
        for (int column = 0; column < cells.size(); ++column)
            view->setIndexWidget(model->index(row, column), cells[column]);
    }

    // Every column as wide as its widgets: the last one is not squeezed into what is left.
    void fit_columns()
    {
        view->header()->setStretchLastSection(false);
        view->header()->resizeSections(QHeaderView::ResizeToContents);
        view->header()->resizeSection(0, number_column_width);
    }

    const Settings_page_context ctx;
    QTreeView *view;
    QStandardItemModel *model = nullptr;
    bool rows_made = false;
};

void build_scenario_page(const Settings_page_context &ctx, QTreeView *view)
{
    (new scenario_page(ctx, view))->build();
}

#include "scenario_page.moc"

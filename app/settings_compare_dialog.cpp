#include "settings_compare_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

} // namespace

Settings_compare_dialog::Settings_compare_dialog(const QVector<Settings_difference> &differences,
                                                 QWidget *parent)
    : QDialog(parent), rows(differences), rows_model(new_model(differences, this)),
      view(new QTreeView(this)), select_all(new QCheckBox(tr("Выбрать все"), this))
{
    setWindowTitle(tr("Сравнение с устройством"));
    auto *layout = new QVBoxLayout(this);
    auto *summary = new QLabel(tr("Файл изменит в устройстве настроек: %1. Отметьте те, которые "
                                  "нужно записать.")
                                   .arg(differences.size()),
                               this);
    summary->setWordWrap(true);
    layout->addWidget(summary);

    view->setModel(rows_model);
    view->setRootIsDecorated(false);
    view->setAlternatingRowColors(true);
    view->setAccessibleName(tr("Различия настроек"));
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    view->setColumnWidth(0, 160);
    view->setColumnWidth(1, 340);
    view->setColumnWidth(2, 170);
    layout->addWidget(view, 1);

    select_all->setAccessibleName(select_all->text());
    select_all->setChecked(true);
    connect(select_all, &QCheckBox::clicked, this, &Settings_compare_dialog::set_all_checked);
    connect(rows_model, &QStandardItemModel::itemChanged, this,
            &Settings_compare_dialog::follow_row_checks);
    layout->addWidget(select_all);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *write = buttons->addButton(tr("Записать выбранные"), QDialogButtonBox::AcceptRole);
    QPushButton *load =
        buttons->addButton(tr("Загрузить файл в редактор"), QDialogButtonBox::ActionRole);
    QPushButton *cancel = buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    for (QPushButton *button : {write, load, cancel})
        button->setAccessibleName(button->text());
    write->setObjectName(QStringLiteral("WriteChosen"));
    load->setObjectName(QStringLiteral("LoadWholeFile"));
    cancel->setDefault(true); // writing to the unit takes a deliberate click
    connect(write, &QPushButton::clicked, this, [this] { finish(Choice::write_chosen); });
    connect(load, &QPushButton::clicked, this, [this] { finish(Choice::load_file); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(Choice::cancel); });
    layout->addWidget(buttons);
    resize(960, 540);
}

QStandardItemModel *Settings_compare_dialog::new_model(const QVector<Settings_difference> &rows,
                                                       QObject *parent)
{
    auto *model = new QStandardItemModel(0, 4, parent);
    model->setHorizontalHeaderLabels(
        {tr("Страница"), tr("Настройка"), tr("В устройстве"), tr("В файле")});
    for (const Settings_difference &row : rows) {
        QStandardItem *page = cell(row.page.isEmpty() ? tr("Нет на страницах") : row.page);
        page->setFlags(page->flags() | Qt::ItemIsUserCheckable);
        page->setCheckState(Qt::Checked);
        const QString caption = row.caption + QStringLiteral(" (%1/%2)").arg(row.id).arg(row.subid);
        model->appendRow({page, cell(caption), cell(row.unit_value), cell(row.file_value)});
    }
    return model;
}

QVector<Settings_difference> Settings_compare_dialog::chosen_rows() const
{
    QVector<Settings_difference> chosen;
    for (int row = 0; row < rows.size(); ++row)
        if (rows_model->item(row, 0)->checkState() == Qt::Checked)
            chosen.append(rows[row]);
    return chosen;
}

void Settings_compare_dialog::set_row_checked(int row, bool checked)
{
    rows_model->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void Settings_compare_dialog::set_all_checked(bool checked)
{
    {
        const QSignalBlocker quiet(rows_model);
        for (int row = 0; row < rows.size(); ++row)
            rows_model->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    view->viewport()->update();
    follow_row_checks();
}

// "Select all" shows whether all, none or some rows are ticked.
void Settings_compare_dialog::follow_row_checks()
{
    const int chosen = chosen_rows().size();
    const QSignalBlocker quiet(select_all);
    select_all->setTristate(chosen != 0 && chosen != rows.size());
    select_all->setCheckState(chosen == 0             ? Qt::Unchecked
                              : chosen == rows.size() ? Qt::Checked
                                                      : Qt::PartiallyChecked);
}

void Settings_compare_dialog::finish(Choice choice)
{
    chosen_action = choice;
    if (choice == Choice::cancel)
        reject();
    else
        accept();
}

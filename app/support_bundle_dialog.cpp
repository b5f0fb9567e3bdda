/*
 * Lets the user look through a support report before it is saved. The constructor fills the whole
 * dialog from the bundle and keeps no reference to it, so later changes to the bundle would not
 * show. Nothing is written here: the dialog only ends accepted or rejected, and acting on that is
 * left to the caller.
 */
#include "support_bundle_dialog.h"

#include "support_bundle.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

QTreeWidget *new_list(const QStringList &headings, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setHeaderLabels(headings);
    // The rows have no children, so the space for expand arrows is dropped and the tree looks like
    // a plain table.
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->header()->setStretchLastSection(true);
    return list;
}

// A heading that screen readers hear as the list's name.
QLabel *heading(const QString &text, QWidget *list, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(list);
    // The colon belongs to the visible label only: "Файлы отчёта:" is announced as "Файлы отчёта".
    list->setAccessibleName(QString(text).remove(QLatin1Char(':')));
    return label;
}

} // namespace

Support_bundle_dialog::Support_bundle_dialog(const Support_bundle &bundle, QWidget *parent)
    : QDialog(parent),
      file_list(new_list({tr("Файл"), tr("Размер"), tr("Что в нём")}, this)),
      masked_list(new_list({tr("Значение"), tr("Как скрыто")}, this))
{
    setWindowTitle(tr("Отчёт для поддержки"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("Отчёт соберёт в один ZIP-архив то, что нужно поддержке. "
                                "PIN-коды, пароли, номера телефонов и ключи в нём скрыты."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    layout->addWidget(heading(tr("Файлы отчёта:"), file_list, this));
    // An item created with the list as its parent adds itself to that list and is deleted with it,
    // so no pointer is kept.
    for (const Support_bundle::File &file : bundle.files())
        new QTreeWidgetItem(file_list, {file.name,
                                        tr("%n байт", nullptr, int(file.bytes.size())),
                                        Support_bundle::part_text(file.part)});
    // Done after the rows are in, since the width is taken from the contents present at the call.
    // The last column fills what remains.
    file_list->resizeColumnToContents(0);
    file_list->resizeColumnToContents(1);
    // The stretch factors 3 here and 4 below divide the spare height between the two lists.
    layout->addWidget(file_list, 3);

    layout->addWidget(heading(tr("Скрытые значения:"), masked_list, this));
    // What held a value first: that is what the user wants to see hidden.
    for (const bool empty : {false, true})
        for (const Support_bundle::Masked &field : bundle.masked_fields())
            if (field.empty == empty)
                new QTreeWidgetItem(masked_list, {field.what, empty ? tr("пусто, скрывать нечего")
                                                                    : Support_bundle::how_text(field.how)});
    // Masked program settings come as bare keys with no record of being empty, so each is listed
    // as hidden whole, after the fields.
    for (const QString &key : bundle.masked_keys())
        new QTreeWidgetItem(masked_list,
                            {tr("Настройки программы: %1").arg(key),
                             Support_bundle::how_text(Support_bundle::How::whole)});
    masked_list->resizeColumnToContents(0);
    layout->addWidget(masked_list, 4);

    if (!bundle.left_out().isEmpty()) {
        QStringList parts;
        for (const Support_bundle::Left_out &part : bundle.left_out())
            parts << Support_bundle::part_text(part.part);
        // Several left-out entries can share one description; the sentence names it once.
        parts.removeDuplicates();
        auto *left_out = new QLabel(tr("Не вошло в отчёт: %1.").arg(parts.join(QStringLiteral("; "))),
                                    this);
        left_out->setWordWrap(true);
        layout->addWidget(left_out);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    // Only the captions change. The buttons keep their standard roles, which is what makes
    // accepted and rejected fire.
    buttons->button(QDialogButtonBox::Save)->setText(tr("Сохранить…"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 600);
}

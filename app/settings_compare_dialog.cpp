/*
 * Lists setting differences as rows with check boxes and reports which action the user chose and
 * which rows are ticked. A Texts value decides the wording, the buttons offered and whether rows
 * can be ticked. new_model() turns the differences into a four-column model, and the dialog keeps
 * the same differences in the same order, so a row number means the same in both. Ticks and the
 * "select all" box follow each other through signals, and the dialog's buttons end in finish(),
 * which stores the choice before closing.
 */
#include "settings_compare_dialog.h"

#include "cp1251_codec.h"
#include "field_value_text.h"
#include "state_catalogue.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

namespace
{

// Leaves out the editable flag, so a double click cannot change a value. The tooltip holds the
// full text for columns too narrow to show it.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

// English while the English translation is installed: the program's one language switch.
int current_language()
{
    // The caption equals its source text while no translation replaces it, which gives 0;
    // otherwise the result is 1. The lookup of parameter names takes this number as its language.
    return Settings_compare_dialog::tr("Страница") == QStringLiteral("Страница") ? 0 : 1;
}

QString condition_text(const QString &param, const QString &condition, const QString &value,
                       int language)
{
    bool ok = false;
    const Param_lookup found = find_param(uint16_t(param.toUInt(&ok)), uint8_t(language));
    // Falls back to the number as written when it does not parse or the lookup finds nothing.
    // Names for language 0 are decoded from CP1251, those for language 1 from Latin-1.
    const QString name = !ok || !found.size ? param
                         : language         ? QString::fromLatin1(found.name)
                                            : cp1251_codec()->toUnicode(found.name);
    // Being static, the table keeps the source phrases and not their translations. They are
    // translated on each call, so the words follow a language switch.
    static const QHash<QString, const char *> conditions{{QStringLiteral("<"), "Стали меньше"},
                                                         {QStringLiteral(">"), "Стали больше"},
                                                         {QStringLiteral("changed"), "Изменились"},
                                                         {QStringLiteral("="), "Стали равны"}};
    const QString verb =
        QCoreApplication::translate("scenario_widget", conditions.value(condition));
    // "changed" needs no operand, so its value is dropped; the others keep it, as in "name: Стали
    // меньше 30" for "<" and 30.
    return condition == QLatin1String("changed")
               ? QStringLiteral("%1: %2").arg(name, verb)
               : QStringLiteral("%1: %2 %3").arg(name, verb, value);
}

// A value as the editor shows it: switches as words, texts without their quotes, scenario
// conditions with the parameters' names.
QString shown(const QString &value, int language)
{
    if (value == QLatin1String("on"))
        return Settings_compare_dialog::tr("Вкл.");
    if (value == QLatin1String("off"))
        return Settings_compare_dialog::tr("Выкл.");
    if (value == QLatin1String("none"))
        return Settings_compare_dialog::tr("Нет условия");
    // Counts as a quoted text only if the closing quote ends the value; with more behind it, the
    // value goes on to the scenario test.
    int end = 0;
    if (const std::optional<QString> text = field_value_text::unquoted(value, 0, end);
        text && end == value.size())
        return *text;
    // Matches one condition or two joined by "and". For "12 < 30 and 7 > 5", captures 1 to 3 hold
    // 12, < and 30, and captures 4 to 6 hold 7, > and 5. Values of another form are returned
    // unchanged.
    static const QRegularExpression scenario(
        QStringLiteral("^(\\d+) (<|>|changed|=) (\\S+)(?: and (\\d+) (<|>|changed|=) (\\S+))?$"));
    const QRegularExpressionMatch m = scenario.match(value);
    if (!m.hasMatch())
        return value;
    QString text = condition_text(m.captured(1), m.captured(2), m.captured(3), language);
    // The last captured index is 3 for a single condition and 6 when the second one is present.
    if (m.lastCapturedIndex() > 3)
        text += Settings_compare_dialog::tr("; и ") +
                condition_text(m.captured(4), m.captured(5), m.captured(6), language);
    return text;
}

// When the "В устройстве" column was read: the time alone on the same day.
QString read_time_text(const QDateTime &read_at)
{
    if (!read_at.isValid())
        return QString();
    const QString format = read_at.date() == QDate::currentDate()
                               ? QStringLiteral("HH:mm:ss")
                               : QStringLiteral("dd.MM.yyyy HH:mm:ss");
    return Settings_compare_dialog::tr("Столбец «В устройстве»: настройки, считанные с устройства "
                                       "в %1.")
        .arg(read_at.toString(format));
}

} // namespace

Settings_compare_dialog::Texts Settings_compare_dialog::file_texts(int rows,
                                                                   const QDateTime &unit_read_at)
{
    // The column captions stay empty here, so new_model() uses its default headings.
    Texts texts;
    texts.title = tr("Сравнение с устройством");
    texts.summary = tr("Файл изменит в устройстве настроек: %n. Отметьте те, которые нужно "
                       "записать: остальные настройки устройства останутся как есть.",
                       nullptr, rows) +
                    QLatin1Char('\n') + read_time_text(unit_read_at);
    texts.write_button = tr("Записать выбранные");
    texts.offer_load = true;
    return texts;
}

Settings_compare_dialog::Texts
Settings_compare_dialog::new_settings_texts(int rows, int unit_type, const QDateTime &unit_read_at)
{
    Texts texts;
    texts.title = tr("Новые настройки и устройство");
    // tr() replaces %n with the row count, then arg() puts the unit type into %1. arg() applies to
    // the translated sentence alone, before the reading time is appended.
    texts.summary =
        tr("Подключено устройство типа %1. Новые настройки отличаются от его настроек: %n. "
           "Отметьте строки, которые нужно взять из новых настроек, или возьмите все с одной "
           "стороны. Пока вы не выберете, ничего не записывается; «Отмена» оставляет на "
           "страницах новые настройки, не записывая их.",
           nullptr, rows)
            .arg(unit_type) +
        QLatin1Char('\n') + read_time_text(unit_read_at);
    texts.right_column = tr("В новых настройках");
    texts.write_button = tr("Записать выбранные");
    texts.write_all_button = tr("Записать все новые настройки");
    texts.take_unit_button = tr("Оставить настройки устройства");
    return texts;
}

Settings_compare_dialog::Settings_compare_dialog(const QVector<Settings_difference> &differences,
                                                 const QDateTime &unit_read_at, QWidget *parent)
    : Settings_compare_dialog(differences, file_texts(differences.size(), unit_read_at), parent)
{
}

// The model is built from the static new_model() in the initializer list and owned by the dialog.
// Its rows start ticked, which is why the "select all" box starts checked below.
Settings_compare_dialog::Settings_compare_dialog(const QVector<Settings_difference> &differences,
                                                 const Texts &texts, QWidget *parent)
    : QDialog(parent), rows(differences), rows_model(new_model(differences, this, texts)),
      view(new QTreeView(this)), select_all(new QCheckBox(tr("Выбрать все"), this))
{
    setWindowTitle(texts.title);
    auto *layout = new QVBoxLayout(this);
    auto *summary = new QLabel(texts.summary, this);
    summary->setObjectName(QStringLiteral("CompareSummary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);

    view->setModel(rows_model);
    view->setRootIsDecorated(false);
    view->setAlternatingRowColors(true);
    view->setAccessibleName(tr("Различия настроек"));
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    // The three widths add up to 910 of the dialog's 1200 pixels; the last column stretches over
    // what remains.
    view->setColumnWidth(0, 150);
    view->setColumnWidth(1, 530);
    view->setColumnWidth(2, 230);
    layout->addWidget(view, 1);

    select_all->setAccessibleName(select_all->text());
    select_all->setChecked(true);
    select_all->setVisible(!texts.write_button.isEmpty());
    // clicked comes only from the user, not from setCheckState(), so follow_row_checks() can
    // update the box without starting set_all_checked() again.
    connect(select_all, &QCheckBox::clicked, this, &Settings_compare_dialog::set_all_checked);
    connect(rows_model, &QStandardItemModel::itemChanged, this,
            &Settings_compare_dialog::follow_row_checks);
    layout->addWidget(select_all);
    add_buttons(texts, layout);
    resize(1200, 560); // fits a 1366-pixel screen with the longest captions whole
}

void Settings_compare_dialog::add_buttons(const Texts &texts, QVBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(this);
    const bool writes = !texts.write_button.isEmpty();
    if (writes) {
        QPushButton *write = buttons->addButton(texts.write_button, QDialogButtonBox::AcceptRole);
        write->setObjectName(QStringLiteral("WriteChosen"));
        connect(write, &QPushButton::clicked, this, [this] { finish(Choice::write_chosen); });
    }
    if (texts.offer_load) {
        QPushButton *load =
            buttons->addButton(tr("Загрузить файл в редактор"), QDialogButtonBox::ActionRole);
        load->setObjectName(QStringLiteral("LoadWholeFile"));
        connect(load, &QPushButton::clicked, this, [this] { finish(Choice::load_file); });
    }
    // The helper captures by reference because it is used only within this function. The inner
    // lambda runs later, on a click, and so must copy the choice.
    const auto add_choice = [&](const QString &text, const char *name, Choice choice) {
        if (text.isEmpty())
            return;
        QPushButton *button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, [this, choice] { finish(choice); });
    };
    add_choice(texts.write_all_button, "WriteAll", Choice::write_all);
    add_choice(texts.take_unit_button, "TakeUnitSettings", Choice::take_unit);
    const QString cancel_text = !texts.cancel_button.isEmpty() ? texts.cancel_button
                                : writes                       ? tr("Отмена")
                                                               : tr("Закрыть");
    QPushButton *cancel = buttons->addButton(cancel_text, QDialogButtonBox::RejectRole);
    cancel->setDefault(true); // writing to the unit takes a deliberate click
    connect(cancel, &QPushButton::clicked, this, [this] { finish(Choice::cancel); });
    // Runs after the last button is added, so that it reaches them all.
    for (QPushButton *button : buttons->findChildren<QPushButton *>())
        button->setAccessibleName(button->text());
    layout->addWidget(buttons);
}

// An empty Texts has no title, which the overload below takes as a sign that rows can be ticked;
// the headings are the default ones.
QStandardItemModel *Settings_compare_dialog::new_model(const QVector<Settings_difference> &rows,
                                                       QObject *parent)
{
    return new_model(rows, parent, Texts());
}

QStandardItemModel *Settings_compare_dialog::new_model(const QVector<Settings_difference> &rows,
                                                       QObject *parent, const Texts &texts)
{
    // Read once for the whole model: the texts are fixed when it is built, and a later language
    // switch needs a new model.
    const int language = current_language();
    auto *model = new QStandardItemModel(0, 4, parent);
    model->setHorizontalHeaderLabels(
        {tr("Страница"), tr("Настройка"),
         texts.left_column.isEmpty() ? tr("В устройстве") : texts.left_column,
         texts.right_column.isEmpty() ? tr("В файле") : texts.right_column});
    // Without a write button, a titled view gets no check boxes. Its rows then have no check
    // state, which chosen_rows() reads as not ticked.
    const bool checkable = !texts.write_button.isEmpty() || texts.title.isEmpty();
    for (const Settings_difference &row : rows) {
        QStandardItem *page = cell(row.page.isEmpty() ? tr("Нет на страницах") : row.page);
        if (checkable) {
            page->setFlags(page->flags() | Qt::ItemIsUserCheckable);
            page->setCheckState(Qt::Checked);
        }
        // arg() works on the suffix alone, so a percent sign in the caption is left untouched. Id
        // 12 with subid 3 adds " (12/3)".
        const QString caption = row.caption + QStringLiteral(" (%1/%2)").arg(row.id).arg(row.subid);
        model->appendRow({page, cell(caption), cell(shown(row.unit_value, language)),
                          cell(shown(row.file_value, language))});
    }
    return model;
}

// Pairs model row and difference by index, so the model must not be sorted or have rows added or
// removed.
QVector<Settings_difference> Settings_compare_dialog::chosen_rows() const
{
    QVector<Settings_difference> chosen;
    for (int row = 0; row < rows.size(); ++row)
        if (rows_model->item(row, 0)->data(Qt::CheckStateRole).toInt() == Qt::Checked)
            chosen.append(rows[row]);
    return chosen;
}

// The row must exist, since item() returns null outside the model. A changed tick emits
// itemChanged, which updates the "select all" box.
void Settings_compare_dialog::set_row_checked(int row, bool checked)
{
    rows_model->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void Settings_compare_dialog::set_all_checked(bool checked)
{
    {
        // Without the blocker, each changed row would run follow_row_checks(), which scans all the
        // rows: with 200 rows, up to 200 scans of 200.
        const QSignalBlocker quiet(rows_model);
        for (int row = 0; row < rows.size(); ++row)
            rows_model->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    // The blocked signals did not reach the view or the "select all" box, so both are brought up
    // to date here by hand.
    view->viewport()->update();
    follow_row_checks();
}

// "Select all" shows whether all, none or some rows are ticked.
void Settings_compare_dialog::follow_row_checks()
{
    const int chosen = chosen_rows().size();
    const QSignalBlocker quiet(select_all);
    // The third state is allowed only while some rows are ticked, so from all or none a click just
    // switches between the two. With 2 of 5 ticked the box is partial, and the next click moves it
    // to checked, ticking all 5.
    select_all->setTristate(chosen != 0 && chosen != rows.size());
    select_all->setCheckState(chosen == 0             ? Qt::Unchecked
                              : chosen == rows.size() ? Qt::Checked
                                                      : Qt::PartiallyChecked);
}

// The choice is stored first, so that it is already in place for code that reacts to the dialog
// closing. Escape calls reject() without passing through here, and the initial value, cancel, then
// stands.
void Settings_compare_dialog::finish(Choice choice)
{
    chosen_action = choice;
    if (choice == Choice::cancel)
        reject();
    else
        accept();
}

/*
 * Fills the shared Device_config with values computed from byte positions and parameter ids, then
 * walks the window's widget tree and writes what it finds as tab-separated, indented lines. take()
 * sets the language first, lets show_unit_type() load the record and notify the window, and then
 * hands the settings tabs and the state tabs to one Lister. The Lister recurses through tabs,
 * scroll areas, layouts and tree models, and uses Storage_map to turn an editor's raw pointer into
 * a setting id and offset. The window and the shared record are both changed and are not put back
 * afterwards.
 */
#include "page_inventory.h"

#include "check_edit_widget.h"
#include "combo_widget.h"
#include "connection_controller.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "mainwindow.h"
#include "page_set_controller.h"
#include "state_catalogue.h"
#include "unit_capabilities.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <cstring>

namespace page_inventory
{

namespace
{

// Where a byte of the record belongs: setting id/subid and the offset inside it.
class Storage_map
{
public:
    explicit Storage_map(Device_config &record)
    {
        // A result of 0 ends the table, a negative one skips that index, and a positive one is the
        // setting's size in bytes.
        for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
            const Indexed_setting s = record.setting_by_index(index);
            if (s.result == 0)
                break;
            if (s.result > 0)
                settings.append({s.storage, uint16_t(s.result), s.id, s.subid});
        }
    }

    // Finds the setting whose half-open byte range holds the pointer. For a setting 5/1 of four
    // bytes, a pointer to its third byte gives "5/1+2", while one just past its fourth byte does
    // not match. A null pointer gives "none", which keeps an editor with no storage apart from one
    // that points elsewhere.
    QString locate(const uint8_t *byte) const
    {
        for (const Slot &slot : settings)
            if (byte >= slot.storage && byte < slot.storage + slot.size)
                return QStringLiteral("%1/%2+%3")
                    .arg(slot.id)
                    .arg(slot.subid)
                    .arg(byte - slot.storage);
        return byte ? QStringLiteral("outside") : QStringLiteral("none");
    }

private:
    // Holds a pointer into the record's own storage, not a copy, so the map is usable only while
    // that storage stays in place.
    struct Slot {
        const uint8_t *storage;
        uint16_t size;
        uint16_t id;
        uint16_t subid;
    };
    QVector<Slot> settings;
};

// Keeps a value within one field of one line, since tabs separate fields and newlines separate
// lines. Backslashes are doubled so that a typed backslash followed by "n" stays distinct from a
// real newline; the control character 0x1b becomes "\x1b".
QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Lines of one inventory; long texts and lists are written once and referred to by number.
class Lister
{
public:
    Lister(Device_config &record_, QStringList &out) : record(record_), storage(record_), lines(out)
    {
    }

    void page(const QString &kind, const QString &title, QWidget *widget)
    {
        lines << kind + QLatin1Char('\t') + escaped(title);
        walk(widget, 1);
    }

private:
    // The limit applies to the length before escaping: 40 characters stay inline, 41 go through
    // shared().
    QString text(const QString &value)
    {
        if (value.size() <= 40)
            return escaped(value);
        return shared(escaped(value));
    }
    // Lists go through shared() whatever their length, so two combo boxes with equal entries show
    // the same number.
    QString list(const QStringList &values)
    {
        QStringList parts;
        for (const QString &v : values)
            parts << escaped(v);
        return shared(parts.join(QLatin1Char('|')));
    }
    // Expects text that is already escaped. The first use appends a definition such as "=3", a tab
    // and the text; every use returns "@3". Callers build their fields before add() appends the
    // row, so a definition stands above the row that first refers to it.
    QString shared(const QString &value)
    {
        // QHash::value() gives 0 for a missing key, which is why numbering starts at 1.
        int number = numbers.value(value);
        if (number == 0) {
            number = numbers.size() + 1;
            numbers.insert(value, number);
            lines << QStringLiteral("=%1\t%2").arg(number).arg(value);
        }
        return QStringLiteral("@%1").arg(number);
    }

    void add(int depth, const QStringList &fields)
    {
        lines << QString(depth, QLatin1Char(' ')) + fields.join(QLatin1Char('\t'));
    }

    // isHidden() is true only for a widget hidden in its own right, not for one whose parent is
    // out of sight, so the current tab does not affect the flag. isEnabled() does follow the
    // parents. A widget both hidden and disabled gives "hd".
    static QString flags(const QWidget *w)
    {
        QString f;
        if (w->isHidden())
            f += QLatin1Char('h');
        if (!w->isEnabled())
            f += QLatin1Char('d');
        return f.isEmpty() ? QStringLiteral("-") : f;
    }

    // Writes a line for w if it is of a known kind and descends into it. The three record editors
    // come first: each gets a line with its binding, and its inner controls follow one level
    // deeper. Plain containers and scroll areas add neither a line nor depth, so wrapping a
    // control in another plain widget leaves the output unchanged.
    void walk(QWidget *w, int depth)
    {
        if (auto *line = qobject_cast<line_edit_widget *>(w)) {
            const line_edit_descriptor &d = line->descriptor();
            add(depth, {QStringLiteral("line-edit"), storage.locate(d.value),
                        QString::number(d.size), QString::number(d.kind)});
            walk_children(w, depth + 1);
            return;
        }
        if (auto *check = qobject_cast<check_edit_widget *>(w)) {
            const check_edit_descriptor &d = check->descriptor();
            add(depth,
                {QStringLiteral("check-edit"), storage.locate(d.value),
                 QString::number(d.value_type), QString::number(d.min), QString::number(d.max)});
            walk_children(w, depth + 1);
            return;
        }
        if (auto *combo = qobject_cast<combo_widget *>(w)) {
            const combo_descriptor &d = combo->descriptor();
            add(depth,
                {QStringLiteral("combo"), storage.locate(d.value), QString::number(d.value_type)});
            walk_children(w, depth + 1);
            return;
        }
        if (auto *view = qobject_cast<QTreeView *>(w)) {
            add(depth, {QStringLiteral("tree"), flags(w)});
            walk_model(view, QModelIndex(), depth + 1);
            return;
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);             // pages made on first showing are made
                QCoreApplication::sendPostedEvents(); // and their rows shown
                add(depth, {QStringLiteral("tab"), escaped(tabs->tabText(i))});
                // The page is fetched after the switch and the event delivery, so the walk sees
                // whatever the tab holds by then.
                walk(tabs->widget(i), depth + 1);
            }
            return;
        }
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            if (area->widget())
                walk(area->widget(), depth);
            return;
        }
        if (leaf(w, depth))
            return;
        walk_children(w, depth);
    }

    // A control or caption: what a user sees of it and what a screen reader says.
    bool leaf(QWidget *w, int depth)
    {
        // Both texts are taken before the kind of widget is known, so a long tooltip on a plain
        // container also gets a definition line and uses up a number.
        const QString name = text(w->accessibleName());
        const QString tip = text(w->toolTip());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            add(depth, {QStringLiteral("label"), text(label->text()), tip, name, flags(w)});
            return true;
        }
        // Has to precede the QAbstractButton case: QCheckBox derives from it and would otherwise
        // be listed as a button, without its on/off state.
        if (auto *box = qobject_cast<QCheckBox *>(w)) {
            add(depth, {QStringLiteral("check-box"), name, tip, text(box->text()),
                        box->isChecked() ? QStringLiteral("on") : QStringLiteral("off"), flags(w)});
            return true;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            add(depth, {QStringLiteral("button"), text(button->text()), name, tip, flags(w)});
            return true;
        }
        // Returning true keeps walk() from descending, so the line edit inside a spin box is not
        // listed a second time. The text includes any prefix and suffix, unlike the bare minimum
        // and maximum.
        if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            add(depth, {QStringLiteral("spin-box"), name, tip, QString::number(spin->minimum()),
                        QString::number(spin->maximum()), escaped(spin->text()), flags(w)});
            return true;
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            add(depth, {QStringLiteral("list"), name, tip, list(items),
                        QString::number(combo->currentIndex()), flags(w)});
            return true;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The field is "-" without a validator, the pattern for a regular expression
            // validator, and the class name for another kind.
            QString check = QStringLiteral("-");
            if (auto *pattern =
                    qobject_cast<const QRegularExpressionValidator *>(edit->validator()))
                check = escaped(pattern->regularExpression().pattern());
            else if (edit->validator())
                check = QString::fromLatin1(edit->validator()->metaObject()->className());
            add(depth,
                {QStringLiteral("text"), name, tip, escaped(edit->inputMask()), check,
                 QString::number(edit->maxLength()), text(edit->text()),
                 edit->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("editable"),
                 text(edit->accessibleDescription()), flags(w)});
            return true;
        }
        return false;
    }

    // Children in the order their layout places them: grids by row and column.
    void walk_children(QWidget *w, int depth)
    {
        // With a layout present only the items it manages are visited; a child placed outside it
        // is not listed. The fallback takes direct children alone, because walk() handles the
        // deeper ones.
        if (QLayout *layout = w->layout()) {
            walk_layout(layout, depth);
            return;
        }
        for (QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            walk(child, depth);
    }

    void walk_layout(QLayout *layout, int depth)
    {
        struct Placed {
            int row, column, index;
            QLayoutItem *item;
        };
        QVector<Placed> items;
        auto *grid = qobject_cast<QGridLayout *>(layout);
        for (int i = 0; i < layout->count(); ++i) {
            // Outside a grid each item gets row 0 and its own index as column, so the sort below
            // keeps the layout's order.
            int row = 0, column = i, span_r = 0, span_c = 0;
            if (grid)
                grid->getItemPosition(i, &row, &column, &span_r, &span_c);
            items.append({row, column, i, layout->itemAt(i)});
        }
        // Grid items added at (1,0), (0,1) and (0,0) come out as (0,0), (0,1), (1,0). The stable
        // sort leaves items that share a cell in the order they were added.
        std::stable_sort(items.begin(), items.end(), [](const Placed &a, const Placed &b) {
            return std::tie(a.row, a.column) < std::tie(b.row, b.column);
        });
        // Spacers have neither a widget nor a layout and so leave no trace.
        for (const Placed &p : items) {
            if (QWidget *widget = p.item->widget())
                walk(widget, depth);
            else if (QLayout *inner = p.item->layout())
                walk_layout(inner, depth);
        }
    }

    // Reads rows from the model rather than from the view, so rows under a collapsed parent are
    // listed too. Child rows are looked up under column 0 of their parent.
    void walk_model(QTreeView *view, const QModelIndex &parent, int depth)
    {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            QStringList cells{QStringLiteral("row")};
            for (int column = 0; column < model->columnCount(parent); ++column)
                cells << text(model->index(row, column, parent).data().toString());
            // Only trailing empty cells go, so the remaining ones keep their column position: "A",
            // "", "B", "" becomes "A", "", "B". The size check protects the leading "row" field.
            while (cells.size() > 1 && cells.last().isEmpty())
                cells.removeLast();
            add(depth, cells);
            for (int column = 0; column < model->columnCount(parent); ++column)
                if (QWidget *cell = view->indexWidget(model->index(row, column, parent))) {
                    add(depth + 1, {QStringLiteral("cell"), QString::number(column)});
                    walk(cell, depth + 2);
                }
            walk_model(view, model->index(row, 0, parent), depth + 1);
        }
    }

    Device_config &record;
    Storage_map storage;
    QStringList &lines;
    QHash<QString, int> numbers;
};

// The same settings and live values for every unit type: small numbers in the settings, so
// that lists and switches show entries and states; readable values in the live state.
void fill_record(Device_config &record, uint8_t unit_type)
{
    QByteArray settings = record.settings_image();
    // Bytes cycle through 0 to 4, so the byte at offset 7 gets 2.
    for (int i = 0; i < settings.size(); ++i)
        settings[i] = char(i % 5);
    record.restore_settings_image(settings);

    record.forget_read_values();
    for (int index = 0; index < catalogue_size; ++index) {
        const State_param_entry &entry = catalogue_entry(index);
        if (entry.id == proto_ver_param_id)
            continue;
        // Starts zeroed, so bytes a case does not write stay 0. The fixed-width cases copy sizeof
        // their type, which requires entry.size to be at least that large.
        QByteArray value(entry.size, '\0');
        switch (entry.type) {
        case TYPE_TEXT:
            // Stops one byte short to keep the final NUL: id 27 with size 4 gives "BCD".
            for (int k = 0; k + 1 < entry.size; ++k)
                value[k] = char('A' + (entry.id + k) % 26);
            break;
        case TYPE_FLOAT: {
            // Steps of a quarter: id 10 gives 3.0.
            const float f = float(entry.id) * 0.25f + 0.5f;
            std::memcpy(value.data(), &f, sizeof f);
            break;
        }
        case TYPE_BIT:
            value[0] = char(entry.id % 2);
            break;
        case TYPE_U8:
            value[0] = char(entry.id % 251);
            break;
        case TYPE_U16: {
            const uint16_t v = uint16_t(entry.id * 3);
            std::memcpy(value.data(), &v, sizeof v);
            break;
        }
        case TYPE_U32: {
            // The unsigned product wraps on overflow instead of failing; id 2 gives 2000006.
            const uint32_t v = uint32_t(entry.id) * 1000003u;
            std::memcpy(value.data(), &v, sizeof v);
            break;
        }
        default:
            for (int k = 0; k < entry.size; ++k)
                value[k] = char(entry.id + k);
        }
        // Replaces the generated value so that the record reports the same unit type whose
        // capabilities show_unit_type() has set.
        if (entry.id == live_param::unit_type)
            value[0] = char(unit_type);
        record.store_read_value(record.param_storage(index), value.constData(),
                                size_t(value.size()));
    }
    // Odd outputs are on and even ones off: 3 is on, 4 is off, 19 is on.
    for (uint16_t output = 3; output <= 19; ++output) {
        const uint8_t on = output % 2;
        record.store_read_value(
            record.live_storage(uint16_t(live_param::digital_output_base + output)), &on, 1);
    }
}

void show_unit_type(MainWindow &window, uint8_t unit_type)
{
    // Delivers events posted earlier before the record changes beneath the present pages.
    QCoreApplication::sendPostedEvents();
    Device_config &record = Device_config::shared();
    record.set_unit_capabilities(unit_type); // as the unit session does on connecting
    fill_record(record, unit_type);
    window.if_dev_type_received();
    // Destroys objects waiting on deleteLater(), so that the findChild() calls in take() cannot
    // return one of them. The event type is named because a plain sendPostedEvents() can leave
    // such deletions queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.connection()->unit_connected_report(); // every value counts as the unit's
}

} // namespace

QStringList take(MainWindow &window, uint8_t unit_type, int language)
{
    // `language` is used directly as the index in this list, which must exist in the window.
    auto *language_list = window.findChild<QComboBox *>(QStringLiteral("LanguageCombo"));
    if (language_list->currentIndex() != language) {
        QCoreApplication::sendPostedEvents();
        language_list->setCurrentIndex(language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    show_unit_type(window, unit_type);

    QStringList lines;
    // Created after the record is filled, as Storage_map reads the settings table once, on
    // construction. Both pages share this Lister, so an "@" number in the state part may refer to
    // a definition written in the settings part.
    Lister lister(Device_config::shared(), lines);
    window.page_set()->show_settings();
    lister.page(QStringLiteral("settings"), QString(),
                window.findChild<QTabWidget *>(QStringLiteral("sysSettingsTabs")));
    window.page_set()->show_state();
    lister.page(QStringLiteral("state"), QString(),
                window.findChild<QTabWidget *>(QStringLiteral("sysStateTabs")));
    return lines;
}

} // namespace page_inventory

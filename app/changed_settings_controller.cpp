/*
 * Compares the bytes behind each bound editor with a saved settings image and shows where the two
 * differ. follow_pages() finds the editors and gives each an index into the fields list, kept as a
 * property on its widgets; edits and context menus come back through that index. A comparison ends
 * in set_changed(), which moves the tab and total counts by one when a field's state flips.
 * Reverting copies reference bytes into the record, asks the pages to show them through
 * refresh_wanted() and then recounts, in that order. Indexes and tab numbers hold only until the
 * next follow_pages(), which has to run after the pages are rebuilt.
 */
#include "changed_settings_controller.h"

#include "check_edit_widget.h"
#include "colour_scheme.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "outcome.h"
#include "value_type.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>

#include <cstring>
#include <memory>

namespace
{

// The mark's colour is the colour scheme's, so that it reads in a bright cab too.
QString changed_style()
{
    // Built at each call, so a mark drawn again after a scheme change takes the new colour.
    return QStringLiteral("color: %1; font-weight: bold;")
        .arg(Colour_scheme::instance().colours().changed_mark.name());
}
const QString mark_prefix = QStringLiteral("• ");

int line_field_size(const line_edit_descriptor &d)
{
    // These two kinds are compared over four bytes whatever size their descriptor gives; the other
    // kinds use the descriptor's own size.
    return d.kind == LINE_DECIMAL || d.kind == LINE_HEX32 ? 4 : d.size;
}

// The caption a bound widget shows for its editor; nullptr when it has none. An empty one (a
// cell of a table, named by its row and column) is none: a mark there would push the editor.
QLabel *caption_of(QWidget *bound, QWidget *editor)
{
    // The buddy link decides, so another label beside the editor is not taken for its caption.
    // Labels deeper inside the widget are not searched.
    for (QLabel *label : bound->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->buddy() == editor)
            return label->text().isEmpty() ? nullptr : label;
    return nullptr;
}

} // namespace

// The reference starts as the record's present image. The order of the members matters here:
// baseline is initialised from record, so record has to be declared before it.
Changed_settings_controller::Changed_settings_controller(QTabWidget *settings_tabs,
                                                         QStatusBar *status_bar,
                                                         Device_config &bound_record,
                                                         QObject *parent)
    : QObject(parent), tabs(settings_tabs), total_label(new QLabel(status_bar)),
      record(bound_record), baseline(record.settings_image())
{
    total_label->setObjectName(QStringLiteral("ChangedSettingsCount"));
    total_label->hide();
    status_bar->addPermanentWidget(total_label);
    // Some pages make their editors when first shown.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        // Coming back to a tab adds nothing twice: track() passes over widgets that already carry
        // an index.
        follow_tab(tab);
        show_counts();
    });
    connect(&Colour_scheme::instance(), &Colour_scheme::changed, this, [this] {
        for (const Tracked &field : fields)
            if (field.changed && field.bound) // a page being replaced is not marked again
                show_mark(field);
    });
}

int Changed_settings_controller::count_on_tab(int tab) const
{
    // A tab outside the followed range counts as 0, including -1 and any tab asked about before
    // follow_pages() has sized per_tab.
    return tab >= 0 && tab < per_tab.size() ? per_tab[tab] : 0;
}

bool Changed_settings_controller::is_changed(const QWidget *bound) const
{
    // A widget that is not followed is reported as unchanged.
    for (const Tracked &field : fields)
        if (field.bound == bound)
            return field.changed;
    return false;
}

void Changed_settings_controller::take_baseline()
{
    take_reference(record.settings_image());
}

void Changed_settings_controller::take_reference(const QByteArray &image)
{
    baseline = image;
    edited_offsets.clear();
    recount();
}

void Changed_settings_controller::follow_outcome(const Outcome &outcome)
{
    const bool read = outcome.kind == Request_kind::read_settings && outcome.ok();
    // A write that ended as not_taken counts too: the reference first moves to the record as it
    // stands, then keep_unit_values() corrects the settings the verification lists.
    const bool written = outcome.kind == Request_kind::write_settings &&
                         (outcome.ok() || outcome.result == Outcome_result::not_taken);
    if (!read && !written)
        return; // the unit's settings are not known any better than before
    if (read)
        emit refresh_wanted(); // values the pages cannot show are replaced before the reference
    baseline = record.settings_image();
    edited_offsets.clear();
    if (outcome.verification)
        keep_unit_values(outcome);
    recount();
}

// A setting the unit did not take is measured against what the unit holds, so it stays marked.
void Changed_settings_controller::keep_unit_values(const Outcome &outcome)
{
    for (const Setting_mismatch &mismatch : outcome.verification->mismatches) {
        const Setting_ref ref = record.find_setting(mismatch.id, mismatch.subid);
        const int offset = record.settings_offset(ref.storage, ref.size);
        // A mismatch without a size or without a place in the settings image has no bytes in the
        // reference to correct.
        if (ref.size == 0 || offset < 0)
            continue;
        QByteArray unit_value = mismatch.unit;
        // Every byte is inverted so that the comparison is sure to find a difference from what was
        // sent. For a two-byte setting sent as 05 00 the reference becomes FA FF. Padding or
        // cutting to ref.size comes first, so the result has the field's exact length.
        if (unit_value.size() != ref.size) { // the unit has none: anything but what was sent
            unit_value = mismatch.sent.leftJustified(ref.size, '\0', true);
            for (char &byte : unit_value)
                byte = char(~byte);
        }
        // The replacement is as long as what it replaces, so the image keeps its length and the
        // offsets of the other fields stay right.
        baseline.replace(offset, ref.size, unit_value);
    }
}

void Changed_settings_controller::follow_pages()
{
    // bound turns null when its widget is deleted, while editor is a plain pointer; the editor is
    // therefore touched only after bound has been checked. Clearing the index lets track() accept
    // the widget again.
    for (const Tracked &field : fields)
        if (field.bound) { // a page kept across the rebuild is followed anew
            field.bound->setProperty("changed_index", QVariant());
            field.editor->setProperty("changed_index", QVariant());
            field.editor->removeEventFilter(this);
        }
    fields.clear();
    changed_total = 0;
    per_tab.fill(0, tabs->count());
    show_counts(); // a tab kept across the rebuild loses its old count
    // The old suffixes are forgotten only now, because show_counts() needed them above to strip
    // the titles. The list also gets its length for the new number of tabs here.
    title_counts.fill(QString(), tabs->count());
    for (int tab = 0; tab < tabs->count(); ++tab)
        follow_tab(tab);
    // track() has compared each field already, but a later editor can move reference bytes that an
    // earlier one shares; this pass compares them all against the finished reference.
    recount();
}

void Changed_settings_controller::follow_tab(int tab)
{
    QWidget *page = tabs->widget(tab);
    // currentChanged can arrive before follow_pages() has sized per_tab, or with -1 when no tab is
    // left; neither has a page to follow.
    if (!page || tab >= per_tab.size())
        return;
    for (line_edit_widget *w : page->findChildren<line_edit_widget *>())
        track(w, w->editor(), w->descriptor().value, line_field_size(w->descriptor()), tab);
    for (check_edit_widget *w : page->findChildren<check_edit_widget *>()) {
        // Where the widget has both a number and a switch, the number is the editor and takes the
        // context menu; track() listens to the switch as well.
        QWidget *editor = w->spin_box() ? static_cast<QWidget *>(w->spin_box()) : w->check_box();
        if (editor)
            track(w, editor, w->descriptor().value, integer_value_width(w->descriptor().value_type),
                  tab);
    }
    for (combo_widget *w : page->findChildren<combo_widget *>())
        track(w, w->list(), w->descriptor().value, integer_value_width(w->descriptor().value_type),
              tab);
}

void Changed_settings_controller::track(QWidget *bound, QWidget *editor, uint8_t *field, int size,
                                        int tab)
{
    const int offset = record.settings_offset(field, size_t(size));
    // Only fields inside the settings image can be compared with the reference. The index property
    // set below is what marks a widget as already followed.
    if (size <= 0 || offset < 0 || bound->property("changed_index").isValid())
        return;
    const int index = fields.size();
    bound->setProperty("changed_index", index);
    fields.append({bound, editor, field, caption_of(bound, editor), {}, offset, size, tab, false});
    if (Tracked &added = fields.last(); added.caption)
        added.caption_text = added.caption->text();
    editor->installEventFilter(this);
    editor->setProperty("changed_index", index);

    // After the widget's own handler: the field holds the edit by then.
    const auto edited = [this, index] { field_edited(index); };
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        connect(line, &QLineEdit::textChanged, this, edited);
    else if (auto *list = qobject_cast<QComboBox *>(editor))
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, edited);
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, edited);
    // Connected apart from the chain above, since the switch may stand beside a spin box that was
    // already connected there.
    if (auto *check_edit = qobject_cast<check_edit_widget *>(bound);
        check_edit && check_edit->check_box())
        connect(check_edit->check_box(), &QCheckBox::stateChanged, this, edited);
    // Copying the field's present bytes into the reference makes the comparison below find no
    // difference. An offset in edited_offsets keeps its old reference bytes instead, so the mark
    // of a real edit returns on the new page.
    if (!edited_offsets.contains(offset)) // what the new editor changed itself is no edit
        record.copy_out(field, baseline.data() + offset, size_t(size));
    field_edited(index);
}

void Changed_settings_controller::field_edited(int index)
{
    const Tracked &field = fields[index];
    QByteArray now(field.size, '\0');
    record.copy_out(field.storage, now.data(), size_t(field.size));
    // Raw bytes are compared, not the history of edits: changing 10 to 12 marks the setting, and
    // entering 10 again takes the mark away.
    set_changed(index, std::memcmp(now.constData(), baseline.constData() + field.offset,
                                   size_t(field.size)) != 0);
}

void Changed_settings_controller::set_changed(int index, bool changed)
{
    Tracked &field = fields[index];
    // Past this point the flag really flips. Without the check a second edit of a marked field
    // would be counted again. With one change on the tab and three in all, a new one gives 2 and
    // 4, and undoing it gives 1 and 3.
    if (field.changed == changed || !field.bound)
        return;
    field.changed = changed;
    if (changed)
        edited_offsets.insert(field.offset);
    else
        edited_offsets.remove(field.offset);
    const int step = changed ? 1 : -1;
    per_tab[field.tab] += step;
    changed_total += step;
    show_mark(field);
    show_counts();
}

void Changed_settings_controller::show_mark(const Tracked &field)
{
    if (field.caption) {
        // Built from the unmarked text each time, so marking again after a scheme change does not
        // add a second bullet.
        field.caption->setText(field.changed ? mark_prefix + field.caption_text
                                             : field.caption_text);
        field.caption->setStyleSheet(field.changed ? changed_style() : QString());
    } else {
        // Without a caption the editor's own bold font is the visible mark.
        QFont font = field.editor->font();
        font.setBold(field.changed);
        field.editor->setFont(font);
    }
    // A switch with a number beside it: both announce it.
    auto *check_edit = qobject_cast<check_edit_widget *>(field.bound.data());
    QWidget *check = check_edit ? check_edit->check_box() : nullptr;
    for (QWidget *editor : {field.editor, check != field.editor ? check : nullptr})
        if (editor)
            describe_change(editor, field.changed);
}

void Changed_settings_controller::describe_change(QWidget *editor, bool changed)
{
    const QString said = tr("Изменено, не записано. ");
    QString description = editor->accessibleDescription();
    // The notice is taken off before it may be put on again, so repeated calls do not pile it up
    // and the rest of the description is kept.
    if (description.startsWith(said))
        description.remove(0, said.size());
    editor->setAccessibleDescription(changed ? said + description : description);
}

void Changed_settings_controller::recount()
{
    // One image serves the whole pass; it shares its layout with the reference, so the same offset
    // works in both.
    const QByteArray now = record.settings_image();
    for (int index = 0; index < fields.size(); ++index) {
        const Tracked &field = fields[index];
        set_changed(index,
                    std::memcmp(now.constData() + field.offset, baseline.constData() + field.offset,
                                size_t(field.size)) != 0);
    }
    // Runs even when no flag flipped, so the titles are brought into line and count_changed is
    // emitted at least once in each recount.
    show_counts();
}

void Changed_settings_controller::show_counts()
{
    // Only the count this controller added is replaced: the page set names the tabs.
    for (int tab = 0; tab < title_counts.size() && tab < tabs->count(); ++tab) {
        QString title = tabs->tabText(tab);
        // With the suffix " (2)" remembered and three changes now, "CAN (2)" is cut to "CAN" and
        // becomes "CAN (3)". A title set anew without the suffix is not cut.
        if (!title_counts[tab].isEmpty() && title.endsWith(title_counts[tab]))
            title.chop(title_counts[tab].size());
        title_counts[tab] =
            count_on_tab(tab) > 0 ? QStringLiteral(" (%1)").arg(count_on_tab(tab)) : QString();
        if (tabs->tabText(tab) != title + title_counts[tab])
            tabs->setTabText(tab, title + title_counts[tab]);
    }
    total_label->setText(tr("Изменено настроек: %n", nullptr, changed_total));
    total_label->setVisible(changed_total > 0);
    emit count_changed(changed_total);
}

// Changes the record alone. The callers then emit refresh_wanted() and recount, or the editor
// would go on showing the value just given up.
void Changed_settings_controller::put_back(const Tracked &field)
{
    record.copy_in(field.storage, baseline.constData() + field.offset, size_t(field.size));
}

void Changed_settings_controller::revert_editor(QWidget *bound)
{
    const QVariant index = bound->property("changed_index");
    if (!index.isValid())
        return;
    put_back(fields[index.toInt()]);
    emit refresh_wanted();
    recount();
}

void Changed_settings_controller::revert_tab(int tab)
{
    // The changed flags stay as they are until recount(), so every changed field of the tab is put
    // back before the single refresh.
    for (const Tracked &field : fields)
        if (field.tab == tab && field.changed)
            put_back(field);
    emit refresh_wanted();
    recount();
}

void Changed_settings_controller::revert_all()
{
    record.restore_settings_image(baseline);
    emit refresh_wanted();
    recount();
}

bool Changed_settings_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    const QVariant index = watched->property("changed_index");
    if (!index.isValid())
        return false;
    show_context_menu(index.toInt(), static_cast<QWidget *>(watched),
                      static_cast<QContextMenuEvent *>(event)->globalPos());
    // Taking the event keeps the editor from opening its own menu as well.
    return true;
}

// The line editor's own entries (copy, paste) stay; the ways back to the reference follow.
void Changed_settings_controller::show_context_menu(int index, QWidget *editor, const QPoint &at)
{
    // A copy, because exec() runs an event loop in which the pages may be rebuilt and the fields
    // list cleared; a reference into it could then dangle. The actions below hold copies for the
    // same reason.
    const Tracked field = fields[index];
    auto *line = qobject_cast<QLineEdit *>(editor);
    std::unique_ptr<QMenu> menu(line ? line->createStandardContextMenu() : new QMenu(editor));
    if (line)
        menu->addSeparator();
    QAction *one = menu->addAction(tr("Отменить изменения"));
    one->setEnabled(field.changed);
    connect(one, &QAction::triggered, this, [this, field] { revert_editor(field.bound); });
    QAction *page = menu->addAction(tr("Отменить изменения на странице"));
    page->setEnabled(count_on_tab(field.tab) > 0);
    connect(page, &QAction::triggered, this, [this, field] { revert_tab(field.tab); });
    QAction *all = menu->addAction(tr("Отменить все изменения"));
    all->setEnabled(changed_total > 0);
    connect(all, &QAction::triggered, this, &Changed_settings_controller::revert_all);
    menu->exec(at);
}

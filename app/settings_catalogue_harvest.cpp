/*
 * Walks the settings tabs for each known unit type, in two languages, and turns the widgets bound
 * to the device record into catalogue fields. The from_...() functions describe a widget as a
 * Found_field holding an address in the shared Device_config, and Storage_map turns that address
 * into a setting's id, subid and offset. harvest_pages() does this tab by tab and settles unclear
 * captions, repeats and overlaps; harvest() then merges the two language passes by position. The
 * record and the window must agree on the unit type before pages are read, which show_unit_type()
 * sees to.
 */
#include "settings_catalogue_harvest.h"

#include "check_edit_widget.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "mainwindow.h"
#include "own_setting.h"
#include "page_set_controller.h"
#include "scenario_conditions.h"
#include "scenario_widget.h"
#include "serversettingswidget.h"
#include "unit_capabilities.h"
#include "value_type.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QTabWidget>

#include <algorithm>
#include <tuple>

namespace
{

// A line edit bound to setting 3002 marks the place where the code from setting 3003 with the same
// subid is listed.
constexpr uint16_t sim_access_setting = 3002, balance_code_setting = 3003;
constexpr uint16_t balance_code_length = 7;
// The macro only marks the text for translation; balance_code_beside() translates it when called,
// so the caption follows the language of the current pass. The context name must be the same in
// both places.
const char *const balance_code_caption =
    QT_TRANSLATE_NOOP("connection_page", "Код запроса баланса SIM:");

// Where a byte of the record belongs: setting (id, subid) and the offset inside it.
class Storage_map
{
public:
    // Keeps raw addresses into the record, so the map is valid only while that storage stays in
    // place; harvest_pages() builds a new one on each call.
    explicit Storage_map(Device_config &record)
    {
        // A positive result is the setting's size in bytes. A negative one skips this index and
        // the search goes on, while zero ends the list.
        for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
            const Indexed_setting s = record.setting_by_index(index);
            if (s.result == 0)
                break;
            if (s.result > 0)
                settings.append({s.storage, uint16_t(s.result), s.id, s.subid});
        }
        // locate() does a binary search by address and depends on this order.
        std::sort(settings.begin(), settings.end(),
                  [](const Slot &a, const Slot &b) { return a.storage < b.storage; });
    }

    // The caller must have set field.size. The result is true only when the whole field lies
    // inside one setting; the position members may have been written even when it is false, so go
    // by the result.
    bool locate(const uint8_t *byte, Catalogue_field &field) const
    {
        // Finds the first slot starting after the byte, so only the slot before it can hold the
        // byte. With 8-byte slots at 100 and 108, address 104 finds the slot at 108, steps back to
        // the one at 100 and gives offset 4.
        auto after =
            std::upper_bound(settings.cbegin(), settings.cend(), byte,
                             [](const uint8_t *b, const Slot &s) { return b < s.storage; });
        if (after == settings.cbegin())
            return false;
        const Slot &slot = *(after - 1);
        // The byte lies in a gap between settings or past the end of the last one.
        if (byte >= slot.storage + slot.size)
            return false;
        field.id = slot.id;
        field.subid = slot.subid;
        field.offset = uint16_t(byte - slot.storage);
        // In an 8-byte setting, a 4-byte field at offset 4 ends at 8 and fits; a 5-byte one would
        // end at 9 and is refused.
        return field.offset + field.size <= slot.size;
    }

private:
    struct Slot {
        const uint8_t *storage;
        uint16_t size;
        uint16_t id;
        uint16_t subid;
    };
    QVector<Slot> settings;
};

// A field as the widget describes it; size 0 when the widget writes nothing.
struct Found_field {
    Catalogue_field field;
    // Address of the edited bytes in the record; it serves to locate the setting, not to read a
    // value.
    const uint8_t *value = nullptr;
    // Where enclosing_name() starts its way outwards. For the balance code this is the
    // neighbouring access field, so both get the same enclosing name.
    QWidget *widget = nullptr;
    QString caption;
};

Found_field from_line_edit(line_edit_widget *w)
{
    const line_edit_descriptor &d = w->descriptor();
    Found_field found{{}, d.value, w, w->editor()->accessibleName()};
    Catalogue_field &f = found.field;
    f.size = uint16_t(d.size);
    switch (d.kind) {
    case LINE_TEXT:
        f.kind = Field_kind::text;
        f.validator = d.validator;
        break;
    case LINE_DECIMAL:
        f.kind = Field_kind::decimal;
        break;
    case LINE_HEX:
    case LINE_HEX32:
        f.kind = d.kind == LINE_HEX ? Field_kind::hex : Field_kind::hex32;
        // In a Qt input mask a leading '>' turns the characters after it into upper case.
        f.upper_case = d.input_mask.startsWith(QLatin1Char('>'));
        break;
    default:
        // Size 0 makes harvest_pages() drop the field, though its caption still counts when
        // repeated captions are looked for.
        f.size = 0;
    }
    return found;
}

Found_field from_check_edit(check_edit_widget *w)
{
    const check_edit_descriptor &d = w->descriptor();
    Found_field found{{}, d.value, w, w->accessible_caption()};
    Catalogue_field &f = found.field;
    f.value_type = d.value_type;
    f.min = d.min;
    f.max = d.max;
    // The width comes from the value type.
    f.size = uint16_t(integer_value_width(d.value_type));
    // The combined case has to be tested first, or a widget with both boxes would be listed as a
    // plain check box.
    if (d.has_check_box && d.has_spin_box)
        f.kind = Field_kind::check_spin;
    else if (d.has_check_box)
        f.kind = Field_kind::check;
    else if (d.has_spin_box)
        f.kind = Field_kind::spin;
    else
        f.size = 0;
    return found;
}

Found_field from_combo(combo_widget *w)
{
    const combo_descriptor &d = w->descriptor();
    Found_field found{{}, d.value, w, w->list()->accessibleName()};
    Catalogue_field &f = found.field;
    f.kind = Field_kind::list;
    f.value_type = d.value_type;
    f.size = uint16_t(integer_value_width(d.value_type));
    // The items wait in slot 0 whatever the language; harvest_pages() copies them to the slot of
    // the current one.
    f.items[0] = d.items;
    return found;
}

// The widget's index serves as the subid of the scenario setting it edits.
Found_field from_scenario(scenario_widget *w, Device_config &record)
{
    Found_field found{{},
                      record.find_setting(own_setting::scenario, uint16_t(w->index())).storage,
                      w,
                      w->condition_caption()};
    found.field.kind = Field_kind::scenario;
    found.field.size = Scenario_conditions::size;
    return found;
}

// A server's use-PIN switch is a plain check box that stores 2 when ticked and 1 when not.
Found_field from_use_pin_switch(ServerSettingsWidget *w, Device_config &record)
{
    QCheckBox *box = w->use_pin_box();
    Found_field found{{},
                      record.find_setting(own_setting::use_pin, w->server()).storage,
                      box,
                      box->accessibleName()};
    found.field.kind = Field_kind::use_switch;
    found.field.value_type = TYPE_U8;
    found.field.size = 1;
    return found;
}

// A SIM card's balance request code has no editor on its panel. It is listed as the panel
// would show it: text of up to 7 characters (the 8th byte ends it), under the SIM's APN.
Found_field balance_code_beside(line_edit_widget *access, uint16_t sim, Device_config &record)
{
    Found_field found{{},
                      record.find_setting(balance_code_setting, sim).storage,
                      access,
                      QCoreApplication::translate("connection_page", balance_code_caption)};
    found.field.kind = Field_kind::text;
    found.field.size = balance_code_length;
    return found;
}

QVector<Found_field> widgets_of(QWidget *page, Device_config &record)
{
    QVector<Found_field> found;
    for (line_edit_widget *w : page->findChildren<line_edit_widget *>()) {
        found.append(from_line_edit(w));
        // The SIM is recognised by address: if the widget edits the bytes of setting 3002 with
        // subid 1, the code of setting 3003 with subid 1 is listed right after it.
        for (uint16_t sim = 0; sim < record.caps().sim_count; ++sim)
            if (w->descriptor().value == record.find_setting(sim_access_setting, sim).storage)
                found.append(balance_code_beside(w, sim, record));
    }
    for (ServerSettingsWidget *w : page->findChildren<ServerSettingsWidget *>())
        found.append(from_use_pin_switch(w, record));
    for (check_edit_widget *w : page->findChildren<check_edit_widget *>())
        found.append(from_check_edit(w));
    for (combo_widget *w : page->findChildren<combo_widget *>())
        found.append(from_combo(w));
    for (scenario_widget *w : page->findChildren<scenario_widget *>())
        found.append(from_scenario(w, record));
    return found;
}

// The nearest enclosing widget below the page that has a name of its own ("Настройки
// сервера 2"): it tells apart fields of the same caption.
QString enclosing_name(QWidget *widget, QWidget *page, const QString &caption)
{
    // A name equal to the caption is passed over, since putting it in front would not tell two
    // fields apart. The page itself is left out of the search.
    for (QWidget *w = widget->parentWidget(); w && w != page; w = w->parentWidget())
        if (!w->accessibleName().isEmpty() && w->accessibleName() != caption)
            return w->accessibleName();
    return {};
}

// Trimming comes first, so that a colon followed by spaces is still found at the end; one colon at
// most is removed.
QString without_colon(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

using Position = std::tuple<uint16_t, uint16_t, uint16_t>;

// The fields of the current page set, in the current language, by position.
QMap<Position, Catalogue_field> harvest_pages(QTabWidget *tabs, Device_config &record, int language)
{
    const Storage_map storage(record);
    QMap<Position, Catalogue_field> fields;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        // Some pages make their rows when they are first shown (the show is immediate).
        tabs->setCurrentIndex(tab);
        QWidget *page = tabs->widget(tab);
        // An ampersand in a tab's text marks its keyboard shortcut and is not part of the title.
        const QString title = tabs->tabText(tab).remove(QLatin1Char('&'));
        QVector<Found_field> found = widgets_of(page, record);
        // All captions of the page are counted before one is changed, so each of several equal
        // ones gets its prefix, not just the later ones.
        QHash<QString, int> uses;
        for (const Found_field &f : found)
            ++uses[f.caption];
        for (Found_field &f : found) {
            if (f.field.size == 0 || !storage.locate(f.value, f.field))
                continue;
            QString caption = f.caption;
            if (uses[caption] > 1 || caption.isEmpty()) {
                // Two fields "Порт:" inside "Настройки сервера 1" and "Настройки сервера 2" become
                // "Настройки сервера 1: Порт" and "Настройки сервера 2: Порт". A field without a
                // caption takes the outer name alone.
                const QString outer = enclosing_name(f.widget, page, caption);
                if (!outer.isEmpty())
                    caption = caption.isEmpty() ? outer : outer + QStringLiteral(": ") + caption;
            }
            f.field.page[language] = title;
            f.field.caption[language] = without_colon(caption);
            f.field.items[language] = f.field.items[0];
            const Position at{f.field.id, f.field.subid, f.field.offset};
            if (!fields.contains(at)) // a field shown twice belongs to its first page
                fields.insert(at, f.field);
        }
    }
    // A widget that overlaps the bytes of an earlier one does not add a field of its own.
    QMap<Position, Catalogue_field> kept;
    const Catalogue_field *last = nullptr;
    // The map is ordered by id, subid and offset, so comparing with the last kept field is enough.
    // After a kept field at offset 0 with 4 bytes, one at offset 2 is dropped and one at offset 4
    // stays.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const Catalogue_field &f = it.value();
        if (last && last->id == f.id && last->subid == f.subid &&
            f.offset < last->offset + last->size)
            continue;
        kept.insert(it.key(), f);
        last = &it.value();
    }
    return kept;
}

void show_unit_type(MainWindow &window, uint8_t unit_type)
{
    // Every widget leaves events behind, and deleting a widget searches them all: delivered
    // first, the thousands of widgets of the last page set go quickly.
    QCoreApplication::sendPostedEvents();
    Device_config &record = Device_config::shared();
    // The type and capabilities go into the record before the window is told, so what it builds in
    // response can rely on them.
    record.copy_in(record.live_storage(live_param::unit_type), &unit_type, 1);
    record.set_unit_capabilities(unit_type); // as the unit session does on connecting
    window.if_dev_type_received();
    // Deferred deletions normally wait for the event loop; asking for them by type carries them
    // out here, so that widgets given up by the old pages are not found among the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

Settings_catalogue Settings_catalogue_harvest::harvest(MainWindow &window)
{
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("sysSettingsTabs"));
    auto *language_list = window.findChild<QComboBox *>(QStringLiteral("LanguageCombo"));
    QVector<uint8_t> types;
    Unit_capabilities probe;
    // The counter is an int because a uint8_t could never exceed 255 and the loop would not end.
    for (int type = 0; type <= 255; ++type)
        if (Unit_capabilities::for_unit_type(uint8_t(type), probe))
            types.append(uint8_t(type));

    window.show();
    window.page_set()->show_settings(); // the settings pages, so that their tabs can be shown
    QMap<uint8_t, QMap<Position, Catalogue_field>> by_type;
    for (int language = 0; language < 2; ++language) {
        QCoreApplication::sendPostedEvents();
        language_list->setCurrentIndex(language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const uint8_t type : types) {
            show_unit_type(window, type);
            const QMap<Position, Catalogue_field> fields =
                harvest_pages(tabs, Device_config::shared(), language);
            QMap<Position, Catalogue_field> &merged = by_type[type];
            for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
                // The first pass stores whole fields; the second adds only its page, caption and
                // items, so kind, size and limits come from the first.
                if (language == 0) {
                    merged.insert(it.key(), it.value());
                    continue;
                }
                // A field found only in the first pass keeps its second-language texts unset.
                auto known = merged.find(it.key());
                if (known == merged.end())
                    continue; // the pages differ by language: the Russian set stands
                known->page[1] = it->page[1];
                known->caption[1] = it->caption[1];
                known->items[1] = it->items[1];
            }
        }
    }
    Settings_catalogue catalogue;
    // Both maps are sorted, so fields enter the catalogue by unit type and then by position,
    // whatever order the widgets were found in.
    for (auto type = by_type.cbegin(); type != by_type.cend(); ++type)
        for (const Catalogue_field &f : type.value())
            catalogue.add(type.key(), f);
    return catalogue;
}

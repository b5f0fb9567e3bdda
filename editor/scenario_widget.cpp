#include "scenario_widget.h"

#include "compact_combo_box.h"
#include "cp1251_codec.h"
#include "device_config.h"
#include "little_endian.h"
#include "own_setting.h"
#include "scenario_conditions.h"
#include "state_catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace
{

constexpr uint16_t operation_mode_param = 11; // offered whatever the unit supports
constexpr int first_listed_position = 12;     // catalogue positions before it are not offered
constexpr int id_role = Qt::UserRole;
constexpr int condition_min_chars = 12;
constexpr int sensor_min_chars = 24;

using Code = Scenario_condition::Code;

// What a parameter id stands for, as far as the conditions are concerned.
enum class Param_kind { none, text, numeric, unknown };

// Writes *type just when the catalogue knows the parameter, so a caller's default stays in force
// for id 0 and for unknown ids. refill_conditions() relies on this to treat an unknown parameter
// as a float.
Param_kind kind_of(uint16_t param_id, Value_type *type = nullptr)
{
    if (param_id == 0)
        return Param_kind::none;
    const int position = catalogue_index_of(param_id);
    if (position < 0)
        return Param_kind::unknown;
    const Value_type value_type = catalogue_entry(position).type;
    if (type)
        *type = value_type;
    return value_type == TYPE_TEXT ? Param_kind::text : Param_kind::numeric;
}

struct Value_range {
    double min;
    double max;
};
constexpr Value_range float_range = {-4294967295.0, 4294967295.0};

// Comparison value range by value type; false for types that keep the previous range.
bool range_of(Value_type type, Value_range &range)
{
    switch (type) {
    case TYPE_U8:
        range = {0, 255};
        return true;
    case TYPE_U16:
        range = {0, 65535};
        return true;
    case TYPE_U32:
        range = {0, 4294967295.0};
        return true;
    case TYPE_FLOAT:
        range = float_range;
        return true;
    case TYPE_BIT:
        range = {0, 1};
        return true;
    default:
        return false;
    }
}

QString catalogue_name(int position, int language)
{
    const State_param_entry &entry = catalogue_entry(position);
    if (language != 0)
        return QString::fromLatin1(entry.name_en);
    return cp1251_codec()->toUnicode(entry.name_ru.c_str());
}

// As wide as the widest range needs, so that the value editors of all rows line up.
void fit_widest_value(QDoubleSpinBox *editor)
{
    const double min = editor->minimum();
    const double max = editor->maximum();
    // The size hint depends on the range, so the widest one is set just for measuring and the
    // former limits are put back afterwards.
    editor->setRange(float_range.min, float_range.max);
    editor->setMinimumWidth(editor->sizeHint().width());
    editor->setRange(min, max);
}

QStandardItem *sensor_entry(const QString &text, uint16_t param_id)
{
    auto *item = new QStandardItem(text);
    item->setData(param_id, id_role);
    return item;
}

} // namespace

scenario_widget::scenario_widget(int language_, int32_t scenario_index_, Device_config &record_,
                                 QWidget *parent, QStandardItemModel *sensor_list_)
    : QWidget(parent), scenario_index(scenario_index_), record(record_), language(language_),
      sensor_list(sensor_list_ ? sensor_list_ : new_sensor_list(record_, language_, this))
{
    // The defaults set in create_widgets() run no slot because nothing is connected yet.
    // Get_data() comes last and is guarded by the loading flag, so construction does not write to
    // the record.
    create_widgets();
    build_layout();
    connect_notifications();
    Get_data();
}

// Row 0 carries id 0 and stands for no sensor; select_sensor() and update_and_case() rely on that
// position. Operation mode is added without a support check, unlike the entries after it. The list
// may be shared by several widgets and so must outlive them.
QStandardItemModel *scenario_widget::new_sensor_list(Device_config &record, int language,
                                                     QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    model->appendRow(sensor_entry(QStringLiteral("---------------------------"), 0));
    const int mode_position = catalogue_index_of(operation_mode_param);
    model->appendRow(sensor_entry(catalogue_name(mode_position, language), operation_mode_param));
    for (int position = first_listed_position; position < catalogue_size; ++position) {
        const uint16_t id = catalogue_entry(position).id;
        if (record.param_supported(id))
            model->appendRow(sensor_entry(catalogue_name(position, language), id));
    }
    return model;
}

// ---- construction

void scenario_widget::create_widgets()
{
    for (int number = 0; number < 2; ++number) {
        Condition_side &s = side(number);
        s.sensor = new compact_combo_box(sensor_min_chars, this);
        s.sensor->setModel(sensor_list);
        s.sensor->setCurrentIndex(0);
        s.condition = new QComboBox(this);
        s.condition->setMinimumContentsLength(condition_min_chars);
        s.value = new QDoubleSpinBox(this);
        s.value->setDecimals(2);
        fit_widest_value(s.value);
        const QString sensor_caption = tr("Датчик %1").arg(number + 1);
        s.sensor->setAccessibleName(accessible(sensor_caption));
        s.condition->setAccessibleName(accessible(tr("%1: Показания").arg(sensor_caption)));
        s.value->setAccessibleName(accessible(tr("%1: Значение").arg(sensor_caption)));
    }
    and_box = new QCheckBox(this);
    and_box->setAccessibleName(accessible(tr("И")));
}

void scenario_widget::build_layout()
{
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    const auto condition_row = [this](int number) {
        const Condition_side &s = side(number);
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->setContentsMargins(2, 2, 2, 2);
        auto *sensor_caption = new QLabel(number == 0 ? tr("Датчик 1:") : tr("Датчик 2:"), this);
        sensor_caption->setBuddy(s.sensor);
        // Screen readers on Linux take a list's caption from its label: the label says all.
        sensor_caption->setAccessibleName(s.sensor->accessibleName());
        row->addWidget(sensor_caption);
        row->addWidget(s.sensor);
        auto *condition_caption = new QLabel(tr("Показания:"), this);
        condition_caption->setBuddy(s.condition);
        condition_caption->setAccessibleName(s.condition->accessibleName());
        row->addWidget(condition_caption);
        row->addWidget(s.condition);
        row->addWidget(s.value);
        row->addStretch(); // both condition rows line up whatever their texts
        return row;
    };
    rows->addLayout(condition_row(0));
    auto *and_row = new QHBoxLayout;
    and_row->setSpacing(4);
    and_row->setContentsMargins(2, 0, 2, 0);
    and_row->addWidget(and_box);
    auto *and_caption = new QLabel(tr("И"), this);
    and_caption->setBuddy(and_box);
    and_row->addWidget(and_caption);
    and_row->addStretch();
    rows->addLayout(and_row);
    rows->addLayout(condition_row(1));
    rows->addStretch(); // the rows stay together at the top of a tall cell
}

void scenario_widget::connect_notifications()
{
    const auto index_changed = qOverload<int>(&QComboBox::currentIndexChanged);
    const auto value_changed = qOverload<double>(&QDoubleSpinBox::valueChanged);
    connect(first.sensor, index_changed, this, &scenario_widget::update_events1);
    connect(second.sensor, index_changed, this, &scenario_widget::update_events2);
    connect(and_box, &QCheckBox::stateChanged, this, &scenario_widget::update_and_case);
    connect(first.condition, index_changed, this, &scenario_widget::update_values1);
    connect(second.condition, index_changed, this, &scenario_widget::update_values2);
    connect(first.value, value_changed, this, &scenario_widget::Update_setting);
    connect(second.value, value_changed, this, &scenario_widget::Update_setting);
}

QString scenario_widget::accessible(const QString &caption) const
{
    return tr("Сценарий %1: %2").arg(scenario_index + 1).arg(caption);
}

// ---- reacting to the user

void scenario_widget::update_events1()
{
    update_events(0);
}

void scenario_widget::update_events2()
{
    update_events(1);
}

void scenario_widget::update_values1()
{
    update_value_editor(0);
    Update_setting();
}

void scenario_widget::update_values2()
{
    update_value_editor(1);
    Update_setting();
}

void scenario_widget::update_events(int number)
{
    refill_conditions(number);
    Condition_side &s = side(number);
    // Refilling ran with the condition list's signals blocked and already selected the first
    // entry, so its change slot does not run here. The two calls below do that work instead.
    if (s.condition->count() > 0)
        s.condition->setCurrentIndex(0);
    update_value_editor(number);
    Update_setting();
}

// Resets the second sensor to the empty entry whether the box is being ticked or cleared, so the
// second comparison starts blank. That reset may itself trigger update_events2() and a write; the
// last call here stores the final state.
void scenario_widget::update_and_case()
{
    const bool both = and_box->isChecked();
    second.sensor->setCurrentIndex(0);
    second.sensor->setEnabled(both);
    second.condition->setEnabled(both);
    if (both) {
        if (second.condition->count() > 0)
            second.condition->setCurrentIndex(0);
        second.value->setEnabled(true);
    } else {
        second.value->setEnabled(false);
        second.value->clear();
    }
    Update_setting();
}

// Fills the condition list for the parameter the sensor list shows and sets the comparison
// value's range by its type. A parameter the catalogue does not know is compared as a float.
void scenario_widget::refill_conditions(int number)
{
    Condition_side &s = side(number);
    const QSignalBlocker quiet(s.condition); // one write once the list is complete
    s.condition->clear();
    Value_type type = TYPE_FLOAT;
    // With no parameter the list stays empty, and current_code() then reports 0.
    switch (kind_of(current_param(number), &type)) {
    case Param_kind::none:
        return;
    case Param_kind::text:
        s.condition->addItem(condition_name(Code::changed), Code::changed);
        return;
    case Param_kind::numeric:
    case Param_kind::unknown:
        break;
    }
    // Relies on the codes being consecutive from became_less to became_equal. A code added between
    // them needs its own case in condition_name(), whose default is the wording for became_equal.
    for (uint8_t code = Code::became_less; code <= Code::became_equal; ++code)
        s.condition->addItem(condition_name(code), code);
    Value_range range{};
    // Narrowing the range can move the value: 300 becomes 255 when a one-byte parameter is chosen,
    // and value_bits() then encodes 255 as a new value.
    if (range_of(type, range))
        s.value->setRange(range.min, range.max);
}

// The comparison value is edited only for a numeric parameter compared by a changed amount.
void scenario_widget::update_value_editor(int number)
{
    Condition_side &s = side(number);
    const Param_kind kind = kind_of(current_param(number));
    const bool compared = kind == Param_kind::numeric || kind == Param_kind::unknown;
    const bool enabled = compared && s.condition->currentIndex() >= 0 &&
                         current_code(number) != Code::changed &&
                         (number == 0 || and_box->isChecked());
    s.value->setEnabled(enabled);
    // clear() empties the text but leaves the number, so clearing alone does not look like an edit
    // to value_bits(). With no parameter chosen the text is left as it is.
    if (!enabled && kind != Param_kind::none)
        s.value->clear();
    else if (enabled && s.value->text().isEmpty())
        s.value->setValue(s.value->value()); // shows the value again after a clear
}

QString scenario_widget::condition_name(uint8_t code)
{
    switch (code) {
    case Code::became_less:
        return tr("Стали меньше");
    case Code::became_greater:
        return tr("Стали больше");
    case Code::changed:
        return tr("Изменились");
    default:
        return tr("Стали равны");
    }
}

// ---- the element

void scenario_widget::Update_setting()
{
    // Showing an element changes the editors one by one, and a write from a half-filled state
    // would replace the stored scenario.
    if (loading)
        return;
    Scenario_conditions conditions;
    for (int number = 0; number < 2; ++number)
        conditions[number] = {current_param(number), value_bits(number), current_code(number)};
    conditions.both = and_box->isChecked() ? 1 : 0;
    uint8_t bytes[Scenario_conditions::size];
    conditions.write(bytes);

    // The element is looked up afresh under the lock, so no pointer is kept between calls. Just
    // the leading Scenario_conditions::size bytes are replaced; the rest of the element is left
    // alone. A missing or shorter element is skipped silently.
    std::lock_guard<std::recursive_mutex> guard(record.lock());
    const Setting_ref element =
        record.find_setting(own_setting::scenario, uint16_t(scenario_index));
    if (element.size >= Scenario_conditions::size)
        std::memcpy(element.storage, bytes, Scenario_conditions::size);
}

// Shows element `scenario index` as it is; writes nothing.
void scenario_widget::Get_data()
{
    // Stays zero when the element is missing or too short, so the editors get a defined state.
    uint8_t bytes[Scenario_conditions::size] = {};
    {
        std::lock_guard<std::recursive_mutex> guard(record.lock());
        const Setting_ref element =
            record.find_setting(own_setting::scenario, uint16_t(scenario_index));
        if (element.size >= Scenario_conditions::size)
            std::memcpy(bytes, element.storage, Scenario_conditions::size);
    }
    loading = true;
    const Scenario_conditions conditions = Scenario_conditions::read(bytes);
    // Must come before the sides are filled: a change of this box runs update_and_case(), which
    // would reset a second sensor already selected.
    and_box->setChecked(conditions.both != 0);
    for (int number = 0; number < 2; ++number) {
        const Scenario_condition &c = conditions[number];
        // The sensor comes first because the condition list and the value range depend on it, and
        // the value needs its range before it is set. Refilling is called explicitly since
        // choosing the same sensor again raises no signal.
        select_sensor(number, c.param);
        refill_conditions(number);
        show_value(number, c.value_bits);
        select_condition(number, c.code);
        update_value_editor(number);
    }
    second.sensor->setEnabled(and_box->isChecked());
    second.condition->setEnabled(and_box->isChecked());
    // Taken after rounding and clamping, as the reference for value_bits(): a stored 1.234 is
    // shown as 1.23, so 1.23 is recorded here.
    for (int number = 0; number < 2; ++number)
        side(number).shown_value = side(number).value->value();
    loading = false;
}

// Selects the entry of `param_id`; one the list lacks is added to this list alone, so that it
// is shown and kept rather than replaced.
void scenario_widget::select_sensor(int number, uint16_t param_id)
{
    QComboBox *list = side(number).sensor;
    int row = param_id == 0 ? 0 : list->findData(param_id, id_role);
    if (row < 0 && list->model() != sensor_list) {
        list->setModel(sensor_list); // drops the list's own copy made for an earlier value
        row = list->findData(param_id, id_role);
    }
    if (row < 0) {
        // The extra entry goes into a copy, since sensor_list also serves the other side and
        // perhaps other rows. The combo box owns the copy, so setModel() can drop it later,
        // whereas the common list belongs to another object and survives.
        auto *own = new QStandardItemModel(list);
        for (int i = 0; i < sensor_list->rowCount(); ++i)
            own->appendRow(sensor_list->item(i)->clone());
        const int position = catalogue_index_of(param_id);
        const QString text =
            position >= 0 ? tr("%1 (не поддерживается)").arg(catalogue_name(position, language))
                          : tr("Параметр %1 (не поддерживается)").arg(param_id);
        own->appendRow(sensor_entry(text, param_id));
        list->setModel(own);
        row = own->rowCount() - 1;
    }
    list->setCurrentIndex(row);
}

// Selects the entry of `code`; a code the list does not offer is added and kept.
void scenario_widget::select_condition(int number, uint8_t code)
{
    QComboBox *list = side(number).condition;
    int row = list->findData(code);
    // Code 0 with no parameter is an empty side: nothing is added, the row stays -1 and
    // current_code() gives 0 again. Otherwise an unlisted code gets its own entry.
    if (row < 0 && (code != 0 || current_param(number) != 0)) {
        list->addItem(
            code <= Code::became_equal ? condition_name(code) : tr("Условие %1").arg(code), code);
        row = list->count() - 1;
    }
    list->setCurrentIndex(row);
}

void scenario_widget::show_value(int number, uint32_t bits)
{
    Condition_side &s = side(number);
    s.stored_value_bits = bits;
    const float value = little_endian::float_of(bits);
    if (kind_of(current_param(number)) == Param_kind::unknown)
        s.value->setRange(float_range.min, float_range.max);
    // setValue() rounds to two decimals and clamps to the range, hence the raw bits kept above.
    // NaN and infinity are shown as 0, with their bits kept too.
    s.value->setValue(std::isfinite(value) ? double(value) : 0.0);
}

// The stored bits while the editor still shows them, so that a value the editor cannot show
// exactly (more decimals, out of range) survives an edit elsewhere in the scenario.
uint32_t scenario_widget::value_bits(int number)
{
    Condition_side &s = side(number);
    // Continuing the case of 1.234 shown as 1.23: while the editor still holds 1.23 the old bits
    // are returned; typing 2.5 encodes 2.5 and makes it the new reference. The exact comparison
    // works because both numbers come from this editor.
    if (s.value->value() == s.shown_value)
        return s.stored_value_bits;
    s.stored_value_bits = little_endian::bits_of(float(s.value->value()));
    s.shown_value = s.value->value();
    return s.stored_value_bits;
}

// No selection yields 0, the same id as the empty entry, so both are saved as no parameter.
uint16_t scenario_widget::current_param(int number) const
{
    const QComboBox *list = number == 0 ? first.sensor : second.sensor;
    return list->currentIndex() < 0 ? 0 : uint16_t(list->currentData(id_role).toUInt());
}

uint8_t scenario_widget::current_code(int number) const
{
    const QComboBox *list = number == 0 ? first.condition : second.condition;
    return list->currentIndex() < 0 ? 0 : uint8_t(list->currentData().toUInt());
}

#include "scenario_action_cell.h"

#include "clamp_report.h"
#include "device_config.h"
#include "own_setting.h"
#include "schema_editors.h"

#include <QVBoxLayout>

#include <array>
#include <cstring>

namespace
{

using Action_bytes = std::array<uint8_t, scenario_action_cell::element_size -
                                             scenario_action_cell::first_action_byte>;

// The element's bytes, or none when the unit type has no such scenario.
uint8_t *element_storage(Device_config &record, int32_t scenario_index)
{
    const Setting_ref element =
        record.find_setting(own_setting::scenario, uint16_t(scenario_index));
    // A shorter element counts as absent, because keeping_action_bytes() copies right up to byte
    // 48.
    return element.size >= scenario_action_cell::element_size ? element.storage : nullptr;
}

} // namespace

scenario_action_cell::scenario_action_cell(int32_t scenario_index_, Device_config &record_,
                                           QWidget *parent)
    : QFrame(parent), scenario_index(scenario_index_), record(record_),
      element(element_storage(record_, scenario_index_))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    if (!element)
        return; // no such scenario on this unit type: nothing to bind
    keeping_action_bytes([this] { add_widgets(); });
}

void scenario_action_cell::Get_data()
{
    if (!element)
        return;
    keeping_action_bytes([this] {
        // The editors are of different classes, so the slot is called by name. The direct call
        // makes each refresh finish before the saved bytes are copied back; a queued one would run
        // later and its write would stay.
        for (QWidget *widget : qAsConst(bound))
            QMetaObject::invokeMethod(widget, "Get_data", Qt::DirectConnection);
    });
}

// A widget writes a stored value it cannot show as the nearest one it can; the
// element keeps what the unit holds instead, until the user changes that
// widget. The record stays locked throughout, so that a download landing
// meanwhile is not undone.
void scenario_action_cell::keeping_action_bytes(const std::function<void()> &show)
{
    // The mutex is recursive, so code run by show() can lock the record again on this thread.
    std::lock_guard<std::recursive_mutex> guard(record.lock());
    Action_bytes stored{};
    std::memcpy(stored.data(), byte_at(first_action_byte), stored.size());
    {
        Clamp_report kept; // nothing is changed, so there is nothing to report
        show();
    }
    // With two outputs and 5 stored in byte 16, an editor limited to 1..2 may write 2 while being
    // shown; this copy brings the 5 back. It covers 49 - 15 = 34 bytes, so the element's first 15
    // bytes are untouched.
    std::memcpy(byte_at(first_action_byte), stored.data(), stored.size());
}

void scenario_action_cell::add_widgets()
{
    // The actions the unit type has, as the settings schema lists them.
    for (const Schema_field &field : settings_schema::element_fields(
             record.caps(), Settings_page::scenarios, Settings_section::scenario_action,
             uint16_t(scenario_index + 1)))
        bound << schema_editors::make(field, record, 0, this);
    for (QWidget *widget : qAsConst(bound))
        layout()->addWidget(widget);
}

// Offsets count from the start of the element, not from first_action_byte. The pointer is not
// checked here: callers run after the constructor or Get_data() has ruled out a null element.
uint8_t *scenario_action_cell::byte_at(int offset) const
{
    return element + offset;
}

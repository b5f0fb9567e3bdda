/*
 * Shows the action bytes of one scenario as a column of editors, each bound straight to its place
 * in the settings record. The constructor looks the element up once, then builds the editors the
 * unit's capabilities call for and collects them in a list that sets both the layout order and the
 * refresh order. Building and refreshing both run inside keeping_action_bytes(), which saves the
 * bytes beforehand and puts them back afterwards. The cached element pointer is used for the
 * cell's whole life, so the record's storage must not move during it.
 */
#include "scenario_action_cell.h"

#include "check_edit_widget.h"
#include "clamp_report.h"
#include "combo_widget.h"
#include "device_config.h"
#include "line_edit_widget.h"
#include "own_setting.h"
#include "value_type.h"

#include <QVBoxLayout>

#include <array>
#include <cstring>

namespace
{

constexpr int sms_text_bytes = 19; // byte 40 stays the text's terminating zero

// Action bytes of an element.
enum Action_byte : int {
    call_byte = 15,
    output_on_byte = 16,
    output_on_time_byte = 17,
    output_off_byte = 18,
    output_off_time_byte = 19,
    sms_recipient_byte = 20,
    // The text takes bytes 21 to 39, since 21 + 19 = 40, and the photo switch follows the
    // terminator at 41.
    sms_text_byte = 21,
    photo_byte = 41,
    turn_signals_byte = 42,
    open_doors_byte = 43,
    close_doors_byte = 44,
    ext_output_on_byte = 45,
    ext_output_on_time_byte = 46,
    ext_output_off_byte = 47,
    ext_output_off_time_byte = 48,
};

constexpr int max_call_slot = 10;
constexpr int max_seconds = 255;

QString without_colon(QString caption)
{
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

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
    const Unit_capabilities &caps = record.caps();
    if (caps.has_call_action) {
        auto *call =
            new check_edit_widget({tr("Звонок на авторизованный номер"), byte_at(call_byte),
                                   TYPE_U8, 1, max_call_slot, QString(), true, true},
                                  record, this);
        call->set_accessible_caption(accessible(tr("Звонок на авторизованный номер")));
        bound.append(call);
    }
    if (caps.digital_output_count > 0) {
        add_output_switch(tr("Включить цифровой выход:"), output_on_byte, caps.digital_output_count,
                          output_on_time_byte);
        add_output_switch(tr("Выключить цифровой выход:"), output_off_byte,
                          caps.digital_output_count, output_off_time_byte);
    }
    if (caps.ext_output_count > 0) {
        add_output_switch(tr("Включить внешний цифровой выход:"), ext_output_on_byte,
                          caps.ext_output_count, ext_output_on_time_byte);
        add_output_switch(tr("Выключить внешний цифровой выход:"), ext_output_off_byte,
                          caps.ext_output_count, ext_output_off_time_byte);
    }
    if (caps.phone_count > 0)
        add_sms();
    if (caps.has_camera)
        add_switch(tr("Сделать фото"), photo_byte, QString());
    if (caps.has_can) {
        const QString can_only = tr("Данная функция поддерживается только на моделях 13 и 32");
        add_switch(tr("Вспышка поворотников"), turn_signals_byte, can_only);
        add_switch(tr("Открыть двери"), open_doors_byte, can_only);
        add_switch(tr("Закрыть двери"), close_doors_byte, can_only);
    }
    // Runs once all the editors exist, so the order of the appends above is the order on screen.
    for (QWidget *widget : qAsConst(bound))
        layout()->addWidget(widget);
}

// An output to switch, then for how long.
void scenario_action_cell::add_output_switch(const QString &switch_label, int switch_byte,
                                             int output_count, int time_byte)
{
    auto *output = new check_edit_widget(
        {switch_label, byte_at(switch_byte), TYPE_U8, 1, output_count, QString(), true, true},
        record, this);
    output->set_accessible_caption(accessible(without_colon(switch_label)));
    const QString time_label = tr("На время, с:");
    auto *time = new check_edit_widget(
        {time_label, byte_at(time_byte), TYPE_U8, 1, max_seconds, QString(), true, true}, record,
        this);
    // The time label is the same for each output switch, so the accessible name includes the
    // switch it belongs to: "Включить цифровой выход: На время, с".
    time->set_accessible_caption(
        accessible(without_colon(switch_label) + QStringLiteral(": ") + without_colon(time_label)));
    bound << output << time;
}

void scenario_action_cell::add_sms()
{
    // The refusal comes first, so a phone slot's position in the list equals its number: with
    // three phones, entry 3 is slot 3.
    QStringList recipients{tr("Не отправлять")};
    for (int slot = 1; slot <= record.caps().phone_count; ++slot)
        recipients << QString::number(slot);
    const QString recipient_label = tr("Отправить СМС на номер");
    auto *recipient = new combo_widget(
        {recipient_label, byte_at(sms_recipient_byte), TYPE_U8,
         tr("Отправка СМС на один из авторизованных телефонных номеров"), recipients},
        record, this);
    recipient->set_accessible_caption(accessible(recipient_label));
    const QString text_label = tr("Текст СМС:");
    line_edit_descriptor text;
    text.label = text_label;
    text.value = byte_at(sms_text_byte);
    text.size = sms_text_bytes;
    text.kind = LINE_TEXT;
    auto *text_edit = new line_edit_widget(text, record, this);
    text_edit->set_accessible_caption(accessible(without_colon(text_label)));
    bound << recipient << text_edit;
}

// An on/off action: 1 carries it out.
void scenario_action_cell::add_switch(const QString &label, int byte, const QString &tooltip)
{
    auto *action = new check_edit_widget(
        {label, byte_at(byte), TYPE_U8, 0, 1, tooltip, true, false}, record, this);
    action->set_accessible_caption(accessible(label));
    bound << action;
}

// The index counts from 0 and the name from 1, so index 0 gives "Сценарий 1: ...". The prefix
// tells apart the same editors in different rows.
QString scenario_action_cell::accessible(const QString &caption) const
{
    return tr("Сценарий %1: %2").arg(scenario_index + 1).arg(caption);
}

// Offsets count from the start of the element, not from first_action_byte. The pointer is not
// checked here: callers run after the constructor or Get_data() has ruled out a null element.
uint8_t *scenario_action_cell::byte_at(int offset) const
{
    return element + offset;
}

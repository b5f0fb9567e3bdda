/*
 * Sets up a worker connected to a scripted relay and triggers worker operations on demand.
 * connect() has to succeed before start(), because it fills the unit's files and gives the
 * worker's record the same settings as BASE. on_request() takes over the unit's single fault hook,
 * so a second call replaces the first.
 */
#include "relay_fixture.h"

#include "device_config.h"
#include "settings_pattern.h"
#include "usb_handler.h"

#include <cstring>
#include <memory>

QByteArray Relay_fixture::unit_base_stream(uint8_t unit_type)
{
    Device_config unit;
    unit.set_unit_capabilities(unit_type);
    for (uint16_t index = 0;; ++index) {
        const Indexed_setting setting = unit.setting_by_index(index);
        // A result of 0 ends the walk, a negative one skips the index, and a positive one is the
        // number of bytes to fill.
        if (setting.result == 0)
            break;
        if (setting.result <= 0)
            continue;
        // The fill byte runs from 0x30 to 0x6F and then repeats: indexes 1 and 65 both give 0x31.
        std::memset(setting.storage, 0x30 + index % 64, size_t(setting.result));
        give_ruled_fields_valid_values(setting, index, 0); // values a unit may be given
    }
    return unit.build_settings_stream();
}

QByteArray Relay_fixture::log_text(int size)
{
    QByteArray text;
    for (int i = 0; text.size() < size; ++i)
        text.append(QByteArray::number(i) + ";");
    // The loop may overshoot: for size 5 it builds "0;1;2;" and the cut leaves "0;1;2".
    return text.left(size);
}

bool Relay_fixture::connect()
{
    relay.unit.files["BASE"] = unit_base_stream();
    relay.unit.files["LOG"] = log_text(1000);
    if (!harness.connect_relay(relay.port()))
        return false;
    harness.record().set_unit_capabilities(41);
    // The record holds the unit's settings, as after a read: only such a record is uploaded.
    harness.record().apply_settings_stream(relay.unit.files["BASE"]);
    harness.clear();
    return true;
}

void Relay_fixture::start(Operation operation)
{
    usb_handler &worker = harness.worker();
    switch (operation) {
    case STATE_READ:
        worker.on_current_state_tab_changed(3);
        worker.on_start_update_state();
        worker.on_regular_timer();
        break;
    case PHOTO:
        worker.on_take_photo();
        break;
    case RESTART:
        worker.on_reset_device();
        break;
    case BASE:
        worker.on_download_settings();
        break;
    case SETTINGS:
        worker.on_upload_settings();
        break;
    case FIRMWARE:
        firmware.open();
        firmware.write(QByteArray(firmware_size, 'f'));
        // The worker gets only the file name, so the bytes must have left this object's buffer
        // first.
        firmware.flush();
        worker.update_firmware(firmware.fileName());
        break;
    case LOG:
        worker.on_download_log();
        break;
    }
}

void Relay_fixture::on_request(uint8_t type, int nth,
                               const std::function<QByteArray(const QByteArray &reply)> &action)
{
    // Shared by pointer because the hook captures by copy and may itself be copied. Only requests
    // of the wanted type advance the count, and the action runs on the nth alone.
    auto seen = std::make_shared<int>(0);
    relay.unit.fault = [=](const QByteArray &request, const QByteArray &reply) {
        if (uint8_t(request.at(2)) != type || ++*seen != nth)
            return reply;
        return action(reply);
    };
}

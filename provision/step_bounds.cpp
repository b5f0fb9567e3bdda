#include "step_bounds.h"

#include "device_config.h"
#include "link_timing.h"
#include "parameter_groups.h"
#include "provision_checks.h"
#include "provision_recipe.h"

#include <memory>

namespace
{

constexpr int upload_chunk = 485;         // data bytes of one upload chunk
constexpr int download_chunk = 488;       // and of one download chunk
constexpr int image_overhead = 24;        // signature and header before the settings stream
constexpr int identity_group = 0;         // IMEI and firmware version
constexpr int can_info_group = 8;         // the CAN processor's information and update percentage
constexpr int label_bound_ms = 60 * 1000; // a printer's spooler answers within this

int upload_chunks(qint64 bytes)
{
    return int(bytes / upload_chunk) + 1;
}

// A download is read from its end: the size first, then every chunk, then the head.
int download_requests(qint64 bytes)
{
    return int(bytes / download_chunk) + 3;
}

int group_size(int group)
{
    const Parameter_group_range range = parameter_group_range(group);
    return range.last - range.first + 1;
}

// The size of a whole settings image of the unit type: what the settings step reads, writes
// and reads back.
qint64 image_size(int unit_type)
{
    auto record = std::make_unique<Device_config>();
    record->set_unit_capabilities(uint8_t(unit_type));
    qint64 size = image_overhead;
    for (uint16_t index = 0; index < Device_config::max_setting_index; ++index) {
        const Indexed_setting s = record->setting_by_index(index);
        if (s.result == 0)
            break;
        if (s.result > 0)
            size += 6 + s.result;
    }
    return size;
}

} // namespace

Step_bounds Step_bounds::for_recipe(const Provision_recipe &recipe, const Link_timing &t,
                                    int return_bound_ms, int leave_bound_ms)
{
    Step_bounds b;
    b.connect_ms = t.relay_connect_ms + 2 * t.relay_answer_ms + 2 * t.reply_ms;
    b.identify_ms = group_size(identity_group) * t.reply_ms;
    b.firmware_ms = upload_chunks(recipe.firmware.size()) * t.reply_ms + leave_bound_ms +
                    return_bound_ms + b.connect_ms + b.identify_ms;
    const qint64 image = image_size(recipe.unit_type);
    b.settings_ms =
        2 * download_requests(image) * t.download_reply_ms + upload_chunks(image) * t.reply_ms;
    b.can_info_ms = group_size(can_info_group) * t.reply_ms;
    for (const int group : provision_checks::groups_for(recipe.checks))
        b.checks_ms += group_size(group) * t.reply_ms;
    b.label_ms = label_bound_ms;
    return b;
}

int Step_bounds::of(Provision_step step) const
{
    switch (step) {
    case Provision_step::connect:
        return connect_ms;
    case Provision_step::identify:
        return identify_ms;
    case Provision_step::firmware:
        return firmware_ms;
    case Provision_step::settings:
        return settings_ms;
    case Provision_step::checks:
        return checks_ms;
    case Provision_step::label:
        return label_ms;
    case Provision_step::can:
    case Provision_step::record:
    case Provision_step::count:
        break;
    }
    return 0;
}

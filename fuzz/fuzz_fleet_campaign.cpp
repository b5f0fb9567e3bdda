// A campaign file, and the same bytes as a recipe, are whatever an operator wrote: reading one
// must never go out of bounds or hang, and a campaign that is taken must be whole (a name,
// targets or all, waves that end with every target).
#include "fleet_campaign.h"
#include "provision_recipe.h"

#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    // Files the text names are looked for in a folder that holds none.
    const QString path = QDir::tempPath() + QStringLiteral("/fuzz-no-such-folder/c.ini");
    QString error;
    if (const std::optional<Fleet_campaign> campaign = Fleet_campaign::parse(path, text, &error)) {
        if (campaign->name.isEmpty() || (!campaign->all_units && campaign->targets.isEmpty()) ||
            campaign->waves.isEmpty() ||
            Fleet_campaign::wave_end(campaign->waves, int(campaign->waves.size()) - 1, 7) != 7)
            std::abort();
    } else if (error.isEmpty()) {
        std::abort(); // a refusal always says why
    }
    error.clear();
    if (!Provision_recipe::parse(path, text, &error) && error.isEmpty())
        std::abort();
    return 0;
}

// A campaign file is whatever an operator wrote: reading one must never go out of bounds, block
// or write anything, and what it says must be one of two things: a campaign that is whole (a
// name, targets or all, waves that end with every target), or mistakes, each on a line of its
// own that names the file. Its paths lead into a folder that does not exist, so that the files
// it names are never found. (The recipe's own reader has fuzz_provision_recipe.)
#include "fleet_campaign.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString path = QStringLiteral("/nonexistent-fuzz-folder/campaign.ini");
    QString error;
    const std::optional<Fleet_campaign> campaign = Fleet_campaign::read(bytes, path, &error);
    if (!campaign) {
        if (error.isEmpty())
            std::abort();
        for (const QString &line : error.split(QLatin1Char('\n')))
            if (!line.startsWith(path + QLatin1Char(':')))
                std::abort();
        return 0;
    }
    if (!error.isEmpty() || campaign->name.isEmpty() ||
        (!campaign->all_units && campaign->targets.isEmpty()) || campaign->waves.isEmpty() ||
        Fleet_campaign::wave_end(campaign->waves, int(campaign->waves.size()) - 1, 7) != 7 ||
        campaign->parallel < 1 || campaign->parallel > 64 || campaign->lease_s < 1 ||
        campaign->backoff_first_s <= 0 || campaign->backoff_longest_s < campaign->backoff_first_s)
        std::abort();
    return 0;
}

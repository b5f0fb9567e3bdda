// A recipe is a file people write and share: reading one must never go out of bounds, block or
// write anything, and what it says must be one of two things: a recipe within every bound, or
// mistakes, each on a line of its own that names the recipe. Its paths lead into a folder that
// does not exist, so that the files it names are never found.
#include "lease.h"
#include "provision_recipe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString path = QStringLiteral("/nonexistent-fuzz-folder/recipe.ini");
    QString error;
    const std::optional<Provision_recipe> recipe = Provision_recipe::read(bytes, path, &error);
    if (!recipe) {
        if (error.isEmpty())
            std::abort();
        for (const QString &line : error.split(QLatin1Char('\n')))
            if (!line.startsWith(path + QLatin1Char(':')))
                std::abort();
        return 0;
    }
    if (!error.isEmpty() || recipe->unit_type <= 0 || recipe->parallel < 1 ||
        recipe->parallel > 64 || recipe->retries < 0 || recipe->retries > 10 ||
        recipe->deadline_s < 1 || recipe->lease_s < 1 || recipe->lease_s > Lease::max_term_s ||
        (!recipe->label_folder.isEmpty() && !recipe->label_printer.isEmpty()) ||
        (!recipe->firmware_file.isEmpty() && recipe->firmware_version.isEmpty()))
        std::abort();
    return 0;
}

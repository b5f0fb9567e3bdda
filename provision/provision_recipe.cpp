/*
 * Loads a recipe in stages, from bytes to INI to checked fields, where a failed stage returns
 * nothing and leaves the reason to `error`, and words the store's name for display.
 */
#include "provision_recipe.h"

#include "recipe_ini.h"
#include "recipe_reader.h"

#include <QDir>
#include <QUrl>

QString Provision_recipe::store_shown() const
{
    if (!store.startsWith(QLatin1String("postgresql://")))
        return QDir::toNativeSeparators(store);
    return QUrl(store).toDisplayString(QUrl::RemovePassword);
}

std::optional<Provision_recipe> Provision_recipe::load(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes =
        Recipe_reader::read_file(path, Recipe_reader::File_kind::recipe, error);
    if (!bytes)
        return std::nullopt;
    return read(*bytes, path, error);
}

std::optional<Provision_recipe> Provision_recipe::read(const QByteArray &bytes, const QString &path,
                                                       QString *error)
{
    const std::optional<Recipe_ini> ini =
        Recipe_reader::parse_bytes(bytes, path, Recipe_reader::File_kind::recipe, error);
    if (!ini)
        return std::nullopt;
    Recipe_reader reader(path, *ini, Recipe_reader::recipe_form());
    reader.read_steps();
    reader.read_recipe_sections();
    // Neither read above is checked by itself; mistakes from both surface here, so recipe() is
    // taken only after finish() succeeds.
    if (!reader.finish(error))
        return std::nullopt;
    return reader.recipe();
}

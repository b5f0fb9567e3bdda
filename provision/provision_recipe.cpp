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
    const std::optional<QString> text = Recipe_reader::file_text(path, error);
    if (!text)
        return std::nullopt;
    return parse(path, *text, error);
}

std::optional<Provision_recipe> Provision_recipe::parse(const QString &path, const QString &text,
                                                        QString *error)
{
    const Recipe_ini ini = Recipe_ini::parse(text);
    Recipe_reader reader(path, ini, Recipe_reader::recipe_form());
    reader.read_steps();
    reader.read_recipe_sections();
    if (!reader.finish(error))
        return std::nullopt;
    return reader.recipe();
}

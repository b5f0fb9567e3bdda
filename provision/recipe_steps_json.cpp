#include "recipe_steps_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace
{

QString bytes_text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray bytes_from(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

} // namespace

QJsonObject Recipe_steps_json::from_steps(const Provision_recipe &recipe)
{
    QJsonArray keep;
    for (const Provision_recipe::Setting_key &k : recipe.keep)
        keep.append(k.subid ? QStringLiteral("%1/%2").arg(k.id).arg(*k.subid)
                            : QString::number(k.id));
    QJsonArray checks;
    for (const Provision_recipe::Check &c : recipe.checks)
        checks.append(QJsonObject{{QStringLiteral("id"), int(c.id)},
                                  {QStringLiteral("range"), c.range},
                                  {QStringLiteral("min"), c.min},
                                  {QStringLiteral("max"), c.max},
                                  {QStringLiteral("text"), c.text},
                                  {QStringLiteral("expected"), c.expected}});
    return {
        {QStringLiteral("unit_type"), recipe.unit_type},
        {QStringLiteral("firmware_file"), recipe.firmware_file},
        {QStringLiteral("firmware_version"), recipe.firmware_version},
        {QStringLiteral("template_file"), recipe.template_file},
        {QStringLiteral("template"), bytes_text(recipe.template_stream)},
        {QStringLiteral("patch_file"), recipe.patch_file},
        {QStringLiteral("patch"), bytes_text(recipe.patch_stream)},
        {QStringLiteral("keep"), keep},
        {QStringLiteral("can_update"), int(recipe.can_update)},
        {QStringLiteral("can_version"), recipe.can_version},
        {QStringLiteral("checks"), checks},
    };
}

std::optional<Provision_recipe> Recipe_steps_json::to_steps(const QJsonObject &o)
{
    const int can = o.value(QStringLiteral("can_update")).toInt(-1);
    if (!o.value(QStringLiteral("unit_type")).isDouble() || can < 0 ||
        can > int(Provision_recipe::Can_update::version))
        return std::nullopt;
    Provision_recipe r;
    r.unit_type = o.value(QStringLiteral("unit_type")).toInt();
    r.firmware_file = o.value(QStringLiteral("firmware_file")).toString();
    r.firmware_version = o.value(QStringLiteral("firmware_version")).toString();
    r.template_file = o.value(QStringLiteral("template_file")).toString();
    r.template_stream = bytes_from(o.value(QStringLiteral("template")));
    r.patch_file = o.value(QStringLiteral("patch_file")).toString();
    r.patch_stream = bytes_from(o.value(QStringLiteral("patch")));
    for (const QJsonValue &value : o.value(QStringLiteral("keep")).toArray()) {
        const QStringList parts = value.toString().split(QLatin1Char('/'));
        Provision_recipe::Setting_key key;
        key.id = uint16_t(parts.value(0).toUInt());
        if (parts.size() == 2)
            key.subid = uint16_t(parts.at(1).toUInt());
        r.keep << key;
    }
    r.can_update = Provision_recipe::Can_update(can);
    r.can_version = o.value(QStringLiteral("can_version")).toInt();
    for (const QJsonValue &value : o.value(QStringLiteral("checks")).toArray()) {
        const QJsonObject c = value.toObject();
        Provision_recipe::Check check;
        check.id = uint16_t(c.value(QStringLiteral("id")).toInt());
        check.range = c.value(QStringLiteral("range")).toBool();
        check.min = c.value(QStringLiteral("min")).toDouble();
        check.max = c.value(QStringLiteral("max")).toDouble();
        check.text = c.value(QStringLiteral("text")).toString();
        check.expected = c.value(QStringLiteral("expected")).toString();
        r.checks << check;
    }
    return r;
}

QString Recipe_steps_json::text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject Recipe_steps_json::object(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

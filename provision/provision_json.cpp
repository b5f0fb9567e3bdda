/*
 * Converts provisioning records and a recipe's steps to JSON objects and back, and such objects to
 * and from text. Each writer has a reader that looks fields up by the same key strings, so a key
 * has to change in both. Readers mostly take a missing or mistyped field as an empty or zero
 * value; to_steps() alone refuses an object, and only over its unit type or CAN update choice.
 */
#include "provision_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace
{

// An invalid time becomes an empty string, which time_from() turns back into an invalid time.
QString time_text(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// A missing key reads as an empty string, fails to parse and so gives an invalid time as well.
QDateTime time_from(const QJsonValue &value)
{
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : QDateTime();
}

// Steps are stored by name, so reordering the enum leaves stored records readable, but renaming a
// step does not. An unknown name gives `count`, which is no real step; code that uses a step read
// back has to allow for it.
Provision_step step_named(const QString &name)
{
    for (int i = 0; i < int(Provision_step::count); ++i)
        if (step_name(Provision_step(i)) == name)
            return Provision_step(i);
    return Provision_step::count;
}

QJsonArray checks_array(const QList<Provision_check> &checks)
{
    QJsonArray array;
    for (const Provision_check &c : checks)
        array.append(QJsonObject{{QStringLiteral("id"), int(c.id)},
                                 {QStringLiteral("expected"), c.expected},
                                 {QStringLiteral("value"), c.value},
                                 {QStringLiteral("passed"), c.passed}});
    return array;
}

QList<Provision_check> checks_from(const QJsonArray &array)
{
    QList<Provision_check> checks;
    for (const QJsonValue &value : array) {
        const QJsonObject o = value.toObject();
        // The values fill the struct by position, so this order has to follow the order of its
        // members. An array element that is not an object gives a check with id 0, empty texts and
        // not passed.
        checks << Provision_check{uint16_t(o.value(QStringLiteral("id")).toInt()),
                                  o.value(QStringLiteral("expected")).toString(),
                                  o.value(QStringLiteral("value")).toString(),
                                  o.value(QStringLiteral("passed")).toBool()};
    }
    return checks;
}

QJsonArray steps_array(const QList<Provision_step_time> &steps)
{
    QJsonArray array;
    // The duration travels as a double, which holds whole milliseconds exactly up to 2^53.
    for (const Provision_step_time &s : steps)
        array.append(QJsonObject{{QStringLiteral("step"), step_name(s.step)},
                                 {QStringLiteral("started"), time_text(s.started)},
                                 {QStringLiteral("duration_ms"), double(s.duration_ms)},
                                 {QStringLiteral("ok"), s.ok}});
    return array;
}

QList<Provision_step_time> steps_from(const QJsonArray &array)
{
    QList<Provision_step_time> steps;
    for (const QJsonValue &value : array) {
        const QJsonObject o = value.toObject();
        steps << Provision_step_time{step_named(o.value(QStringLiteral("step")).toString()),
                                     time_from(o.value(QStringLiteral("started"))),
                                     qint64(o.value(QStringLiteral("duration_ms")).toDouble()),
                                     o.value(QStringLiteral("ok")).toBool()};
    }
    return steps;
}

// Base64 lets arbitrary bytes, zeros included, travel in a JSON string; its output is plain ASCII,
// so Latin-1 loses nothing.
QString bytes_text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray bytes_from(const QJsonValue &value)
{
    // Characters outside the base64 alphabet are skipped rather than reported, so damaged text
    // yields other bytes and no error. A missing value yields an empty array.
    return QByteArray::fromBase64(value.toString().toLatin1());
}

} // namespace

QJsonObject Provision_json::from_record(const Provision_record &r)
{
    // `attempts` is not written, so a record read back has that member's default, whatever the
    // count was before.
    return {
        {QStringLiteral("imei"), r.imei},
        {QStringLiteral("unit_type"), r.unit_type},
        {QStringLiteral("station"), r.station},
        {QStringLiteral("target"), r.target},
        {QStringLiteral("started"), time_text(r.started)},
        {QStringLiteral("finished"), time_text(r.finished)},
        {QStringLiteral("firmware_before"), r.firmware_before},
        {QStringLiteral("firmware_after"), r.firmware_after},
        {QStringLiteral("settings_sha256"), r.settings_sha256},
        {QStringLiteral("verified"), r.verified},
        {QStringLiteral("settings_held"), r.settings_held},
        {QStringLiteral("kept"), QJsonArray::fromStringList(r.kept)},
        {QStringLiteral("can_version"), r.can_version},
        {QStringLiteral("checks"), checks_array(r.checks)},
        {QStringLiteral("label"), r.label},
        {QStringLiteral("ok"), r.ok},
        {QStringLiteral("failed_step"), r.failed_step},
        {QStringLiteral("reason"), r.reason},
        {QStringLiteral("unit_lost"), r.unit_lost},
        {QStringLiteral("steps"), steps_array(r.steps)},
    };
}

Provision_record Provision_json::to_record(const QJsonObject &o)
{
    // Gives an empty string for a key that is missing or holds something other than a string.
    const auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    Provision_record r;
    r.imei = text("imei");
    r.unit_type = o.value(QStringLiteral("unit_type")).toInt();
    r.station = text("station");
    r.target = text("target");
    r.started = time_from(o.value(QStringLiteral("started")));
    r.finished = time_from(o.value(QStringLiteral("finished")));
    r.firmware_before = text("firmware_before");
    r.firmware_after = text("firmware_after");
    r.settings_sha256 = text("settings_sha256");
    r.verified = text("verified");
    r.settings_held = o.value(QStringLiteral("settings_held")).toBool();
    for (const QJsonValue &kept : o.value(QStringLiteral("kept")).toArray())
        r.kept << kept.toString();
    r.can_version = text("can_version");
    r.checks = checks_from(o.value(QStringLiteral("checks")).toArray());
    r.label = text("label");
    r.ok = o.value(QStringLiteral("ok")).toBool();
    r.failed_step = text("failed_step");
    r.reason = text("reason");
    r.unit_lost = o.value(QStringLiteral("unit_lost")).toBool();
    r.steps = steps_from(o.value(QStringLiteral("steps")).toArray());
    return r;
}

QJsonObject Provision_json::from_steps(const Provision_recipe &recipe)
{
    QJsonArray keep;
    // The test is whether a subid is present, not whether it is nonzero: "3005/0" keeps subid 0
    // alone, while "3005" keeps every subid of 3005.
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
    // The template and patch travel with their contents, but the firmware only as its file text
    // and version, so whoever reads the steps has to get the firmware itself some other way.
    // `can_update` is stored as its enum number, so reordering that enum changes the meaning of
    // steps already stored.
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

std::optional<Provision_recipe> Provision_json::to_steps(const QJsonObject &o)
{
    // The default of -1 makes a missing, non-numeric or fractional value fail the range test
    // below, where a default of 0 would pass for a real choice.
    const int can = o.value(QStringLiteral("can_update")).toInt(-1);
    // The bound takes `version` to be the highest enumerator; one added after it would be refused
    // here until the bound moves. The test also keeps the cast to the enum further down within its
    // values.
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
        // "3007/1" splits into two parts and sets subid 1; "3005" gives a single part and leaves
        // the subid unset, which stands for the whole id. Text that is not a number converts to 0.
        const QStringList parts = value.toString().split(QLatin1Char('/'));
        Provision_recipe::Setting_key key;
        key.id = uint16_t(parts.value(0).toUInt());
        if (parts.size() == 2)
            key.subid = uint16_t(parts.at(1).toUInt());
        r.keep << key;
    }
    r.can_update = Provision_recipe::Can_update(can);
    r.can_version = o.value(QStringLiteral("can_version")).toInt();
    // Both the bounds and the text are read whichever kind of check it is; `range` decides later
    // which of them counts.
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

// The compact form has no line breaks or indentation, so the whole object is one line.
QString Provision_json::text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that doesn't parse, or whose top level is an array, gives an empty object. to_steps() then
// returns nullopt for want of a unit type, but to_record() still returns a record, with empty
// fields and `ok` false, so its caller can't tell the two apart by the result alone.
QJsonObject Provision_json::object(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

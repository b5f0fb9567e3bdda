/*
 * Turns a provision record and its lists into JSON and back. Each writer has a reader that mirrors
 * it: lists pass through json_text() and json_array() as compact arrays, times through time_text()
 * and time_from(). to_object() gathers these texts in one object and from_object() takes them out
 * again. The readers report no errors: what is missing or unreadable becomes an empty or default
 * value.
 */
#include "record_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace record_json
{

namespace
{

QString json_text(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Text that is no JSON, or JSON that is no array, gives an empty array, so the list readers below
// then return an empty list.
QJsonArray json_array(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// Steps are stored by name, not by number, so the enum can be reordered without changing what
// stored texts mean. An unknown name gives `count`, which stands for no step.
Provision_step step_named(const QString &name)
{
    for (int i = 0; i < int(Provision_step::count); ++i)
        if (step_name(Provision_step(i)) == name)
            return Provision_step(i);
    return Provision_step::count;
}

} // namespace

// Converting to UTC first gives all texts the same offset: 10:30 at +01:00 is written as 09:30
// with a Z, and so sorts rightly against times from other zones.
QString time_text(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("");
}

QDateTime time_from(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : QDateTime();
}

QString kept_text(const QStringList &kept)
{
    return json_text(QJsonArray::fromStringList(kept));
}

QStringList kept_from(const QString &text)
{
    QStringList kept;
    for (const QJsonValue &value : json_array(text))
        kept << value.toString();
    return kept;
}

QString checks_text(const QList<Provision_check> &checks)
{
    QJsonArray array;
    for (const Provision_check &check : checks)
        array.append(QJsonObject{{QStringLiteral("id"), int(check.id)},
                                 {QStringLiteral("expected"), check.expected},
                                 {QStringLiteral("value"), check.value},
                                 {QStringLiteral("passed"), check.passed}});
    return json_text(array);
}

QList<Provision_check> checks_from(const QString &text)
{
    QList<Provision_check> checks;
    for (const QJsonValue &value : json_array(text)) {
        const QJsonObject object = value.toObject();
        Provision_check check;
        // A missing id reads as 0, and the cast keeps the low 16 bits, so 65537 would come back as
        // 1.
        check.id = uint16_t(object.value(QStringLiteral("id")).toInt());
        check.expected = object.value(QStringLiteral("expected")).toString();
        check.value = object.value(QStringLiteral("value")).toString();
        check.passed = object.value(QStringLiteral("passed")).toBool();
        checks << check;
    }
    return checks;
}

QString steps_text(const QList<Provision_step_time> &steps)
{
    QJsonArray array;
    for (const Provision_step_time &step : steps)
        array.append(QJsonObject{{QStringLiteral("step"), step_name(step.step)},
                                 {QStringLiteral("started"), time_text(step.started)},
                                 {QStringLiteral("duration_ms"), double(step.duration_ms)},
                                 {QStringLiteral("ok"), step.ok}});
    return json_text(array);
}

QList<Provision_step_time> steps_from(const QString &text)
{
    QList<Provision_step_time> steps;
    for (const QJsonValue &value : json_array(text)) {
        const QJsonObject object = value.toObject();
        Provision_step_time step;
        // An entry with an unknown step name is kept, with `count` as its step, so users of the
        // list must allow for that value.
        step.step = step_named(object.value(QStringLiteral("step")).toString());
        step.started = time_from(object.value(QStringLiteral("started")).toString());
        // JSON numbers are read as doubles, which hold whole milliseconds exactly up to 2^53.
        step.duration_ms = qint64(object.value(QStringLiteral("duration_ms")).toDouble());
        step.ok = object.value(QStringLiteral("ok")).toBool();
        steps << step;
    }
    return steps;
}

// The lists go in as JSON texts, not as nested arrays: the same texts the SQL store writes to its
// columns. `attempts` is left out, as the SQL store counts it when it reads.
QJsonObject to_object(const Provision_record &r)
{
    return QJsonObject{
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
        {QStringLiteral("kept"), kept_text(r.kept)},
        {QStringLiteral("can_version"), r.can_version},
        {QStringLiteral("checks"), checks_text(r.checks)},
        {QStringLiteral("label"), r.label},
        {QStringLiteral("ok"), r.ok},
        {QStringLiteral("failed_step"), r.failed_step},
        {QStringLiteral("reason"), r.reason},
        {QStringLiteral("unit_lost"), r.unit_lost},
        {QStringLiteral("steps"), steps_text(r.steps)},
    };
}

// The keys must match to_object() letter for letter, as a key that is not found gives an empty
// text, 0 or false without notice.
Provision_record from_object(const QJsonObject &o)
{
    auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    Provision_record r;
    r.imei = text("imei");
    r.unit_type = o.value(QStringLiteral("unit_type")).toInt();
    r.station = text("station");
    r.target = text("target");
    r.started = time_from(text("started"));
    r.finished = time_from(text("finished"));
    r.firmware_before = text("firmware_before");
    r.firmware_after = text("firmware_after");
    r.settings_sha256 = text("settings_sha256");
    r.verified = text("verified");
    r.settings_held = o.value(QStringLiteral("settings_held")).toBool();
    r.kept = kept_from(text("kept"));
    r.can_version = text("can_version");
    r.checks = checks_from(text("checks"));
    r.label = text("label");
    r.ok = o.value(QStringLiteral("ok")).toBool();
    r.failed_step = text("failed_step");
    r.reason = text("reason");
    r.unit_lost = o.value(QStringLiteral("unit_lost")).toBool();
    r.steps = steps_from(text("steps"));
    return r;
}

} // namespace record_json

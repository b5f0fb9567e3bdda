#pragma once

#include "provision_record.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A record's parts as JSON texts, the form the record store keeps its lists in (kept settings,
// checks, step times), and a whole record as one JSON object (the local journal's lines). Times
// are UTC ISO 8601 with milliseconds, so that they sort as text.
namespace record_json
{

QString time_text(const QDateTime &time); // "" for no time
QDateTime time_from(const QString &text);

QString kept_text(const QStringList &kept);
QStringList kept_from(const QString &text);
QString checks_text(const QList<Provision_check> &checks);
QList<Provision_check> checks_from(const QString &text);
QString steps_text(const QList<Provision_step_time> &steps);
QList<Provision_step_time> steps_from(const QString &text);

QJsonObject to_object(const Provision_record &record);
Provision_record from_object(const QJsonObject &object);

} // namespace record_json

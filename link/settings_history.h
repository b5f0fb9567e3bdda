#pragma once

#include "program_settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <optional>

// Every settings read and write of a unit, kept as a signed settings file (the same image a
// settings file holds) in "history/<IMEI>/" under the program's data folder. What happened and
// when are in the file name ("20261216T054012.345Z_read_41.zsf": UTC time, event, unit type),
// so the folder is its own index and a copied file still says what it is. Beyond the limit the
// oldest of a unit are removed.
class Settings_history
{
    Q_DECLARE_TR_FUNCTIONS(Settings_history)

public:
    enum class Event : uint8_t {
        read,
        written,            // sent and read back whole
        written_partly,     // read back without some settings sent
        written_unverified, // not read back (switched off, or the read-back failed)
        before_firmware,    // read before a firmware upload
        after_firmware,     // read after the unit came back from it
    };
    struct Entry {
        QString path;
        QDateTime at; // UTC
        Event event = Event::read;
        uint8_t unit_type = 0;
    };
    enum class Result : uint8_t { kept, off, no_signing_key, not_an_imei, cannot_write };
    struct Kept {
        Result result = Result::off;
        QString path;
    };

    Settings_history(const QString &data_folder, int keep);
    // The program settings' folder and limit.
    static Settings_history from_program_settings();

    // Keeps `stream` (a settings record stream) of unit `imei`, then prunes that unit's oldest.
    Kept keep(const QString &imei, const QByteArray &stream, Event event, uint8_t unit_type,
              const std::optional<Signing_key> &key,
              const QDateTime &at = QDateTime::currentDateTimeUtc()) const;
    // Newest first.
    QVector<Entry> entries(const QString &imei) const;
    // The units with a history, in order.
    QStringList imeis() const;
    QString folder_of(const QString &imei) const;

    // An IMEI names a folder: digits only, so it cannot lead anywhere else.
    static bool is_imei(const QString &text);
    static QString event_text(Event event);
    static QString outcome_text(const Kept &kept); // empty when there is nothing to say

private:
    void prune(const QString &imei) const;

    QString root;
    int limit;
};

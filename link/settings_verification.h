#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// One setting the unit does not hold as it was sent.
struct Setting_mismatch {
    uint16_t id = 0;
    uint16_t subid = 0;
    QByteArray sent;
    QByteArray unit; // empty: the unit's settings do not hold the setting at all

    bool operator==(const Setting_mismatch &other) const
    {
        return id == other.id && subid == other.subid && sent == other.sent && unit == other.unit;
    }
};

// What a settings upload's read-back found: the settings the unit did not take, and how long
// the upload and the read-back took. Travels from the worker to the window and the command line.
class Settings_verification
{
    Q_DECLARE_TR_FUNCTIONS(Settings_verification)

public:
    QVector<Setting_mismatch> mismatches;
    QByteArray unit_stream; // the settings record stream read back: what the unit holds now
    uint8_t unit_type = 0;  // of the unit written, for the settings' captions
    qint64 write_us = 0;    // the upload, in microseconds
    qint64 verify_us = 0;   // the read-back and the comparison

    bool verified() const { return mismatches.isEmpty(); }

    // Compares record by record the settings record stream sent with the one the unit gave back.
    // Every sent record must come back with the same bytes; records only the unit has are its
    // own business. A record cut short ends either stream.
    static QVector<Setting_mismatch> compare(const QByteArray &sent_stream,
                                             const QByteArray &unit_stream);

    // How a setting is named to the user: its caption on the unit type's pages where one is
    // known, and its id/subid.
    static QString setting_name(uint8_t unit_type, uint16_t id, uint16_t subid);
    // One line per mismatch: the setting's name, the bytes sent and the bytes the unit holds.
    QStringList describe() const;
};

Q_DECLARE_METATYPE(Settings_verification)

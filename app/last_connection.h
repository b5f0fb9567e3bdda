#pragma once

#include <QString>

#include <cstdint>

// How the last unit was reached, so that the connection window offers it again: over USB, or
// through a relay server and which unit of its list. Kept in "last_connection.ini" in the
// program's data folder (see Program_settings::data_folder()); written after each connection
// that succeeded.
class Last_connection
{
public:
    enum class Via : uint8_t { usb, relay };

    Via via = Via::usb;
    QString relay_address; // relay: the server the unit was reached through
    uint16_t relay_port = 0;
    QString unit_id; // relay: the unit's id on the server's list

    // Nothing stored (or unreadable) gives USB.
    static Last_connection load(const QString &path);
    // False when the file could not be written; the previous one then stays.
    bool save(const QString &path) const;
    // "last_connection.ini" in the program's data folder.
    static QString default_path();

    // The list entry ("ID: name") of the unit chosen last on the same server, or empty.
    QString preselected_entry(const QString &address, uint16_t port,
                              const QStringList &entries) const;

    bool operator==(const Last_connection &other) const
    {
        return via == other.via && relay_address == other.relay_address &&
               relay_port == other.relay_port && unit_id == other.unit_id;
    }
};

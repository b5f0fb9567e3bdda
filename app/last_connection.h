#pragma once

#include <QString>

#include <cstdint>

class QStringList;

// How the last unit was reached, so that the connection window offers it again: over USB, or
// through the relay server and which unit of its list. Kept in "last_connection.ini" in the
// program's data folder (see Program_settings::data_folder()); written after each connection
// that succeeded. The relay server's address and port are not kept here: they are the working
// folder's "settings.cfg", which a server that moves (a stand-in on a new port) rewrites.
class Last_connection
{
public:
    enum class Via : uint8_t { usb, relay };

    Via via = Via::usb;
    QString unit_id; // relay: the unit's id on the server's list

    // Nothing stored (or unreadable) gives USB. An address and port an older version kept
    // there are ignored.
    static Last_connection load(const QString &path);
    // False when the file could not be written; the previous one then stays.
    bool save(const QString &path) const;
    // "last_connection.ini" in the program's data folder.
    static QString default_path();

    // The list entry ("ID: name") of the unit chosen last, or empty.
    QString preselected_entry(const QStringList &entries) const;

    bool operator==(const Last_connection &other) const
    {
        return via == other.via && unit_id == other.unit_id;
    }
};

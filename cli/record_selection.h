#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <optional>

// The settings named by write-settings --only: "ID" (every record of that id) or "ID/SUB" (one
// record), separated by commas. Picks those records out of a settings record stream.
class Record_selection
{
public:
    struct Item {
        uint16_t id = 0;
        std::optional<uint16_t> subid; // none: every subid of the id
        QString text;                  // as the user wrote it
    };

    // Parses the list; `malformed` receives every entry that is not ID or ID/SUB.
    static Record_selection parse(const QString &list, QStringList &malformed);

    bool isEmpty() const { return items.isEmpty(); }
    struct Picked {
        QByteArray stream; // the records named, in stream order
        int records = 0;
        QStringList refused; // entries that name no record of the stream, with the reason
    };
    Picked pick(const QByteArray &stream) const;

private:
    QVector<Item> items;
};

#pragma once

#include <QString>

// Text that came from a unit, the relay or a store (a relay unit id, a reason) is data: shown
// to a person or written to a log, its control characters become \xNN, so that it can neither
// move the cursor, end a line nor pass for another line.
class Peer_text
{
public:
    static QString shown(const QString &text);
};

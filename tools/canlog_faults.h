#pragma once

#include <QByteArray>
#include <QList>

// How the CAN-LOG stand-in misbehaves. `on` values are request numbers within one connection
// (1 to 5; 0: every request).
struct Canlog_faults {
    int challenge_length = 40; // characters of the challenge it sends
    bool no_session = false;   // the login reply carries no ";"
    int status = 200;          // status code of the reply to request status_on
    int status_on = 0;
    bool not_chunked = false; // the reply to request not_chunked_on has a Content-Length body
    int not_chunked_on = 0;
    bool split_reply = false; // the short reply to request split_on comes in two chunks
    int split_on = 0;
    bool empty_list = false; // the firmware list has no entry
    qint64 stall_after = -1; // bytes of replies written per connection, then nothing more
    int close_on = 0;        // the connection is closed when this request arrives (0: never)
    int drip_ms = 0;         // every reply byte this long after the one before

    static bool applies(int on, int request) { return on == 0 || on == request; }
};

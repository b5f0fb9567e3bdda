#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The kinds of answer a simulated peer sends; a fault can be aimed at some of them.
enum Answer_kind : unsigned {
    answer_pin = 1u << 0,
    answer_read = 1u << 1,
    answer_write = 1u << 2,
    answer_command = 1u << 3,
    answer_upload = 1u << 4,
    answer_download = 1u << 5,
    answer_list = 1u << 6,    // relay: device list
    answer_connect = 1u << 7, // relay: connect result
};

enum class Fault {
    drop,       // the answer is not sent
    delay,      // value: milliseconds before the answer is sent
    split,      // value: the answer is written in pieces of this many bytes
    crc,        // the answer's CRC is wrong
    type,       // value: message type written instead of the right one
    ping,       // a ping packet goes out just before the answer (relay)
    coalesce,   // the answer and a ping go out in one segment; value 0: answer first, 1: ping first
    uuid,       // the reply echoes another request UUID
    id,         // a read reply names another id
    size,       // a read reply carries one byte more, a download reply one byte fewer
    result,     // value: result code of a read/write/command reply
    upload,     // value: result byte of an upload chunk reply
    download,   // value: result byte of a download reply
    reject_pin, // a right PIN is refused
    connect,    // value: connect result of the relay; -1: a ping instead of any result
    drip,       // value: the answer goes out one byte every this many milliseconds
    close,      // the link closes instead of the answer
};

struct Fault_rule {
    Fault fault = Fault::drop;
    int value = 0;
    unsigned scope = 0; // Answer_kind bits the rule applies to
    int skip = 0;       // matching answers that pass untouched first
    int remaining = 1;  // answers hit, then the rule is spent; -1: never spent
};

// How one answer goes on the wire.
struct Wire_answer {
    QList<QByteArray> segments; // each written on its own, in order; none: nothing is sent
    int delay_ms = 0;           // before the first segment
    int piece_size = 0;         // > 0: every segment is written in pieces of this many bytes
    int pause_ms = 0;           // between two pieces; 0: the writer's shortest pause
};

// Misbehaviour armed from a test: a list of rules consulted as answers go out, and a count of
// requests after which the link is closed.
class Fault_plan
{
public:
    // "KIND [VALUE] [on SCOPE[,SCOPE...]] [after K] [times N | always]"
    bool arm(const QString &text, QString *why);
    void arm(const Fault_rule &rule) { rules.push_back(rule); }
    void clear();

    // Consumes one use of a rule for this fault aimed at this answer; the rule's value.
    std::optional<int> take(Fault fault, Answer_kind kind);
    // Applies drop, type, crc, delay, split, ping and coalesce to an answer frame.
    Wire_answer shape(Answer_kind kind, QByteArray frame);

    // After this many more requests have been answered, the next one closes the link.
    void close_after(int requests) { requests_before_close = requests; }
    // Called once per incoming request: true when this request is to close the link.
    bool request_closes_link();
    // After this many more answers, the link is closed at once, with no request pending (a
    // relay that ends the link right after an answer).
    void close_after_answers(int answers) { answers_before_close = answers; }
    // Called once per answer sent: true when the link is to close now.
    bool answer_closes_link();

    static unsigned default_scope(Fault fault);
    static QByteArray ping_packet();

private:
    std::vector<Fault_rule> rules;
    int requests_before_close = -1;
    int answers_before_close = -1;
};

/*
 * Parses fault lines into rules and applies those rules to answers about to be sent. The text form
 * of arm() looks up the fault, reads its value and modifiers, and hands over a finished rule. For
 * each answer, shape() asks take() about one fault after another and builds a Wire_answer from the
 * results. take() uses rules up, so asking changes the plan and the order of the questions
 * matters. Closing the link is decided separately by two counters, each disarmed at -1.
 */
#include "fault_plan.h"

#include "sim_frame.h"

#include <QStringList>

#include <map>

namespace
{

constexpr unsigned replies = answer_read | answer_write | answer_command;
constexpr unsigned every_answer =
    answer_pin | replies | answer_upload | answer_download | answer_list | answer_connect;
constexpr uint8_t relay_ping_type = 10;
// Upper limit, in milliseconds, for both "delay" and "drip".
constexpr int longest_delay_ms = 120000;

// With none, the word after the fault must already be a modifier. With optional, a missing value
// falls back to default_value; with required, it makes arm() fail.
enum class Value_need { none, optional, required };

struct Fault_syntax {
    Fault fault;
    Value_need need;
    // Used when the value is left out: "split" alone means pieces of 1 byte. For required values
    // it never reaches a finished rule.
    int default_value;
};

const std::map<QString, Fault_syntax> &fault_names()
{
    static const std::map<QString, Fault_syntax> names = {
        {QStringLiteral("drop"), {Fault::drop, Value_need::none, 0}},
        {QStringLiteral("delay"), {Fault::delay, Value_need::required, 0}},
        {QStringLiteral("split"), {Fault::split, Value_need::optional, 1}},
        {QStringLiteral("crc"), {Fault::crc, Value_need::none, 0}},
        {QStringLiteral("type"), {Fault::type, Value_need::optional, 7}},
        {QStringLiteral("ping"), {Fault::ping, Value_need::none, 0}},
        {QStringLiteral("coalesce"), {Fault::coalesce, Value_need::optional, 0}},
        {QStringLiteral("uuid"), {Fault::uuid, Value_need::none, 0}},
        {QStringLiteral("id"), {Fault::id, Value_need::none, 0}},
        {QStringLiteral("size"), {Fault::size, Value_need::none, 0}},
        {QStringLiteral("result"), {Fault::result, Value_need::optional, 0}},
        {QStringLiteral("upload"), {Fault::upload, Value_need::required, 0}},
        {QStringLiteral("download"), {Fault::download, Value_need::required, 0}},
        {QStringLiteral("reject-pin"), {Fault::reject_pin, Value_need::none, 0}},
        {QStringLiteral("connect"), {Fault::connect, Value_need::required, 0}},
        {QStringLiteral("drip"), {Fault::drip, Value_need::required, 0}},
        {QStringLiteral("close"), {Fault::close, Value_need::none, 0}},
    };
    return names;
}

const std::map<QString, unsigned> &scope_names()
{
    static const std::map<QString, unsigned> names = {
        {QStringLiteral("pin"), answer_pin},
        {QStringLiteral("read"), answer_read},
        {QStringLiteral("write"), answer_write},
        {QStringLiteral("command"), answer_command},
        {QStringLiteral("reply"), replies},
        {QStringLiteral("upload"), answer_upload},
        {QStringLiteral("download"), answer_download},
        {QStringLiteral("list"), answer_list},
        {QStringLiteral("connect"), answer_connect},
    };
    return names;
}

// These words start a modifier and are not read as a value, so "split on read" keeps the default
// piece size and limits the scope. is_coalesce_order() makes the one exception.
bool is_keyword(const QString &token)
{
    return token == QLatin1String("on") || token == QLatin1String("after") ||
           token == QLatin1String("times") || token == QLatin1String("always");
}

// "coalesce after" names the order of the two packets, while "after K" is the countdown: the
// word is the order unless a number follows it.
bool is_coalesce_order(Fault fault, const QStringList &tokens, int at)
{
    if (fault != Fault::coalesce || tokens.at(at) != QLatin1String("after"))
        return false;
    // "coalesce after 2" is a countdown of 2 with the default order, while "coalesce after after
    // 2" gives the order first and then the same countdown.
    bool number = false;
    if (at + 1 < tokens.size())
        tokens.at(at + 1).toInt(&number);
    return !number;
}

// Turns the word after the fault into a number. For coalesce, 1 puts the ping in front of the
// frame and 0 behind it. *value may be written even when the range check fails, so callers must go
// by the result.
bool parse_value(Fault fault, const QString &token, int *value)
{
    if (fault == Fault::coalesce) {
        if (token != QLatin1String("after") && token != QLatin1String("before"))
            return false;
        *value = token == QLatin1String("before") ? 1 : 0;
        return true;
    }
    if (fault == Fault::connect) {
        // The -1 of "none" can only be reached by its word, because negative numbers are refused
        // below. Plain numbers up to 255 are accepted too.
        static const std::map<QString, int> words = {{QStringLiteral("ok"), 0},
                                                     {QStringLiteral("not-connected"), 1},
                                                     {QStringLiteral("not-found"), 2},
                                                     {QStringLiteral("busy"), 3},
                                                     {QStringLiteral("none"), -1}};
        const auto word = words.find(token);
        if (word != words.end()) {
            *value = word->second;
            return true;
        }
    }
    bool ok = false;
    const int number = token.toInt(&ok);
    if (!ok || number < 0)
        return false;
    switch (fault) {
    case Fault::delay:
        ok = number <= longest_delay_ms;
        break;
    case Fault::drip:
        // Unlike a delay, the pause between pieces may not be 0.
        ok = number >= 1 && number <= longest_delay_ms;
        break;
    case Fault::split:
        ok = number >= 1;
        break;
    case Fault::upload:
    case Fault::download:
        ok = number >= 1 && number <= 255;
        break;
    default:
        // The remaining values must fit in one byte; shape(), for one, casts the type to uint8_t.
        ok = number <= 255;
    }
    *value = number;
    return ok;
}

// A missing word leaves ok false and fails just like a word that is no number.
bool parse_count(const QStringList &tokens, int at, int *count)
{
    bool ok = false;
    *count = at < tokens.size() ? tokens.at(at).toInt(&ok) : 0;
    return ok && *count >= 0;
}

// Combines the named answers and keeps those the fault allows. For "result", which allows only
// replies, "read,upload" is reduced to read, and "pin" alone leaves nothing and fails. One unknown
// name fails the whole list.
bool parse_scope(const QString &list, unsigned allowed, unsigned *scope)
{
    unsigned chosen = 0;
    for (const QString &name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto it = scope_names().find(name);
        if (it == scope_names().end())
            return false;
        chosen |= it->second;
    }
    *scope = chosen & allowed;
    return *scope != 0;
}

// Reads modifiers in any order until the words run out. A repeated one replaces the earlier, and
// since "always" and "times" set the same field, the last of them wins.
bool parse_modifiers(const QStringList &tokens, int at, Fault_rule *rule, QString *why)
{
    while (at < tokens.size()) {
        const QString word = tokens.at(at);
        if (word == QLatin1String("always")) {
            rule->remaining = -1;
            at += 1;
        } else if (word == QLatin1String("on")) {
            // The limit is the fault's default scope and not the rule's current one, so a second
            // "on" replaces the first instead of narrowing it.
            if (at + 1 >= tokens.size() ||
                !parse_scope(tokens.at(at + 1), Fault_plan::default_scope(rule->fault),
                             &rule->scope)) {
                *why = QStringLiteral("the fault does not apply to those answers");
                return false;
            }
            at += 2;
        } else if (word == QLatin1String("after") || word == QLatin1String("times")) {
            int count = 0;
            // "after 0" is harmless, but "times 0" must be refused: take() erases a rule only when
            // it counts down from a positive number, so 0 would fire without end.
            if (!parse_count(tokens, at + 1, &count) ||
                (word == QLatin1String("times") && count == 0)) {
                *why = QStringLiteral("%1 needs a count").arg(word);
                return false;
            }
            (word == QLatin1String("after") ? rule->skip : rule->remaining) = count;
            at += 2;
        } else {
            *why = QStringLiteral("unexpected word: %1").arg(word);
            return false;
        }
    }
    return true;
}

} // namespace

// Gives the answers a fault applies to when no "on" is present, and also the widest set that "on"
// may choose from. Faults not listed here apply to every kind of answer.
unsigned Fault_plan::default_scope(Fault fault)
{
    switch (fault) {
    case Fault::uuid:
    case Fault::result:
        return replies;
    case Fault::id:
        return answer_read;
    case Fault::size:
        return answer_read | answer_download;
    case Fault::upload:
        return answer_upload;
    case Fault::download:
        return answer_download;
    case Fault::reject_pin:
        return answer_pin;
    case Fault::connect:
        return answer_connect;
    default:
        return every_answer;
    }
}

bool Fault_plan::arm(const QString &text, QString *why)
{
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto syntax = tokens.isEmpty() ? fault_names().end() : fault_names().find(tokens.at(0));
    if (syntax == fault_names().end()) {
        *why = QStringLiteral("unknown fault");
        return false;
    }
    // The rule is built locally and armed only at the end, so a bad line leaves the plan as it
    // was.
    Fault_rule rule;
    rule.fault = syntax->second.fault;
    rule.value = syntax->second.default_value;
    rule.scope = default_scope(rule.fault);
    int at = 1;
    const bool has_value =
        at < tokens.size() && syntax->second.need != Value_need::none &&
        (!is_keyword(tokens.at(at)) || is_coalesce_order(rule.fault, tokens, at));
    if (has_value) {
        if (!parse_value(rule.fault, tokens.at(at), &rule.value)) {
            *why = QStringLiteral("bad value: %1").arg(tokens.at(at));
            return false;
        }
        ++at;
    } else if (syntax->second.need == Value_need::required) {
        *why = QStringLiteral("%1 needs a value").arg(tokens.at(0));
        return false;
    }
    if (!parse_modifiers(tokens, at, &rule, why))
        return false;
    arm(rule);
    return true;
}

void Fault_plan::clear()
{
    rules.clear();
    requests_before_close = -1;
    answers_before_close = -1;
}

// Returns the value of the first rule that matches and is due, or nothing. With "after 2 times 1",
// two matching calls only count down, and the third returns the value and removes the rule. A
// negative remaining is never used up.
std::optional<int> Fault_plan::take(Fault fault, Answer_kind kind)
{
    for (auto it = rules.begin(); it != rules.end(); ++it) {
        if (it->fault != fault || !(it->scope & kind))
            continue;
        if (it->skip > 0) {
            // The search goes on after counting down, so a later rule for the same fault can still
            // fire in this call.
            --it->skip;
            continue;
        }
        // Copied first because erase() invalidates the iterator.
        const int value = it->value;
        if (it->remaining > 0 && --it->remaining == 0)
            rules.erase(it);
        return value;
    }
    return std::nullopt;
}

Wire_answer Fault_plan::shape(Answer_kind kind, QByteArray frame)
{
    Wire_answer answer;
    // An answer without segments means nothing is sent. An empty frame returns before take() runs
    // and so uses up no rule. What counts is whether a rule fired, not its value, which is 0 for
    // "drop".
    if (frame.isEmpty() || take(Fault::drop, kind))
        return answer;
    // Must come before the checksum fault: rebuilding from the payload alone would discard a
    // damaged last byte.
    if (const auto type = take(Fault::type, kind))
        frame = Sim_frame::build(uint8_t(*type), Sim_frame::payload(frame));
    // Flipping all bits guarantees a different last byte, for example 0x3C becomes 0xC3.
    if (take(Fault::crc, kind))
        frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0xFF);
    answer.delay_ms = take(Fault::delay, kind).value_or(0);
    answer.piece_size = take(Fault::split, kind).value_or(0);
    // Overrides the piece size set by "split", whose rule has been used up by then all the same.
    if (const auto pause = take(Fault::drip, kind)) { // a peer that never quite stops sending
        answer.piece_size = 1;
        answer.pause_ms = *pause;
    }
    // This ping is a segment of its own ahead of the answer, whereas "coalesce" joins ping and
    // frame into one segment. Both come after the checksum fault, so the ping stays intact.
    if (take(Fault::ping, kind))
        answer.segments.append(ping_packet());
    if (const auto order = take(Fault::coalesce, kind))
        frame = *order == 1 ? ping_packet() + frame : frame + ping_packet();
    answer.segments.append(frame);
    return answer;
}

// Call once per answer, since each call counts. Armed with 2, the first call gives false and the
// second gives true and disarms the counter.
bool Fault_plan::answer_closes_link()
{
    if (answers_before_close < 0 || --answers_before_close > 0)
        return false;
    answers_before_close = -1;
    return true;
}

// Counts requests that are let through, unlike answer_closes_link(): armed with 2, two requests
// pass and the third closes the link. Armed with 0, the very next one does.
bool Fault_plan::request_closes_link()
{
    if (requests_before_close < 0)
        return false;
    if (requests_before_close == 0) {
        requests_before_close = -1;
        return true;
    }
    --requests_before_close;
    return false;
}

QByteArray Fault_plan::ping_packet()
{
    return Sim_frame::build(relay_ping_type, QByteArray());
}

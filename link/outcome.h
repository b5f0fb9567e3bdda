#pragma once

#include "settings_verification.h"
#include "unit_command_kind.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

// Scoped enumerators hide nothing outside their enum, yet GCC reports them under -Wshadow when
// a name of the same spelling exists at namespace scope (a command's table entry, say).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif

// What was asked of the unit.
enum class Request_kind : uint8_t {
    connect,
    unit_list,
    read_settings,
    write_settings,
    firmware,
    log,
    unit_command,
    output,
    counter_reset,
    key_learning,
    sensor_learning,
    state_group,
    can_info,
    can_firmware,
    imei,
    identity, // the unit's firmware version and IMEI, nothing else
};

// How a request ended. Callers switch on this; the text is describe()'s.
enum class Outcome_result : uint8_t {
    done,
    not_taken,    // settings written, but the read-back found some not taken (see verification)
    not_verified, // settings written, but the read-back failed or the link went before it
    refused_by_unit,
    no_reply,
    damaged_reply,
    link_lost,
    cancelled,
    not_connected,
    refused_by_guard, // nothing sent: a guard's refusal (reason holds its text)
    no_hardware,
    unit_not_found,
    unit_busy,
    pin_missing,
    pin_refused,
    unknown_unit_type,
    file_problem,    // reason holds the text
    link_failed,     // the port or relay could not be opened (reason: the port's problem, if known)
    transfer_failed, // a file transfer broke off: no reply or a damaged one
    verify_cancelled, // settings written; their read-back was cancelled
    unit_not_back,    // firmware taken, but the unit did not come back within the bound
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

struct Outcome {
    Request_kind kind = Request_kind::connect;
    Outcome_result result = Outcome_result::done;
    Unit_command_kind command{};                       // unit_command
    std::optional<Settings_verification> verification; // write_settings when read back
    // read_settings: the unit's settings as applied to the record; write_settings: what was
    // sent. They travel with the outcome, so that whoever keeps them never races the link.
    QByteArray settings_stream;
    QString reason; // a guard's or file's refusal, already worded (translated)
    // The unknown unit type, the state group, the output's or counter's setting id.
    int number = 0;
    bool on =
        false; // output: switched on (else off); key or sensor learning: started (else stopped)
    bool ok() const { return result == Outcome_result::done; }
};

// The translated status text the worker shows when the request ends.
QString describe(const Outcome &outcome);

// A request of a connected unit: not the connection itself, nor the relay's list.
inline bool asks_the_unit(Request_kind kind)
{
    return kind != Request_kind::connect && kind != Request_kind::unit_list;
}

Q_DECLARE_METATYPE(Outcome)

#pragma once

#include <cstdint>

// How one request/reply transaction with the unit ended (a setting read or write, a command).
// The values are the ones the link's debug output and documents have always used.
enum class Transaction_result : int8_t {
    no_reply = -1,    // nothing usable arrived within the wait
    check_failed = 0, // a reply came, but failed a check (type, UUID, result code, id, size)
    success = 1,
};

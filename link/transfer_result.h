#pragma once

#include <cstdint>

// How a chunked file transfer ended. A failed transfer stops after the chunk that failed; a
// cancelled one between two chunks.
enum class Transfer_result : uint8_t {
    failed = 0,
    done = 1,
    cancelled = 2,
};

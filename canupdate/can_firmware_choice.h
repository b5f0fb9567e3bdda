#pragma once

#include <cstdint>

// Which firmware the CAN-LOG service is asked for.
struct Can_firmware_choice {
    enum class Kind : uint8_t {
        current, // for the processor's own software version (the window, a recipe's "latest")
        version, // `version` of the service's list
        list,    // nothing: the service's list is read, and the exchange stops before the file
    };
    Kind kind = Kind::current;
    int version = 0; // Kind::version

    static Can_firmware_choice of_version(int version) { return {Kind::version, version}; }
    static Can_firmware_choice list_only() { return {Kind::list, 0}; }
};

#pragma once

#include <cstdint>
#include <vector>

// Value type codes of live parameters (and of the bytes a parameter read carries).
enum class Value_type : uint8_t {
    u8 = 1,
    u16 = 2,
    u32 = 3,
    real = 4,
    text = 5,
    bytes = 6,
    bit = 7
};

struct Catalogue_entry {
    uint16_t id;
    Value_type type;
    uint8_t size;
};

// The live parameters a unit reports, in the unit's catalogue order (the order also used for
// the per-parameter transmission settings 3004). Ids, value types and sizes only.
class Unit_catalogue
{
public:
    static constexpr int entry_count = 366;

    static const std::vector<Catalogue_entry> &entries();
    // nullptr when the id is not a live parameter.
    static const Catalogue_entry *find(uint16_t id);
};

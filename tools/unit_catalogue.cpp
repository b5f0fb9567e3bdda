/*
 * Holds the parameter table as compact runs and expands it once into a flat list with one entry
 * per id. entries() builds that list on its first call and returns the same vector from then on;
 * find() searches it. The order of the runs becomes the order of the list, and the 3004 settings
 * follow it, so a run must not be moved just to sort the ids.
 */
#include "unit_catalogue.h"

#include <algorithm>

namespace
{

// Runs of consecutive ids sharing type and size, in catalogue order.
struct Run {
    uint16_t first_id;
    // Number of ids covered, first_id included: {101, 8, ...} stands for 101 to 108.
    uint16_t count;
    Value_type type;
    uint8_t size;
};

using T = Value_type;

// clang-format off
const Run catalogue_runs[] = {
    {1, 1, T::u8, 1},      {2, 1, T::text, 50},   {3, 1, T::text, 36},   {4, 1, T::text, 50},
    {5, 1, T::text, 16},   {6, 1, T::u32, 4},     {7, 1, T::u16, 2},     {8, 1, T::text, 20},
    {9, 2, T::u32, 4},     {11, 2, T::u8, 1},     {13, 4, T::u32, 4},    {17, 4, T::u8, 1},
    {101, 8, T::real, 4},  {109, 4, T::u8, 1},    {113, 1, T::real, 4},  {114, 1, T::bit, 1},
    {115, 1, T::u32, 4},   {116, 1, T::bit, 1},   {117, 50, T::bit, 1},  {1001, 4, T::real, 4},
    {1041, 4, T::bit, 1},  {1061, 2, T::bit, 1},  {1081, 2, T::u32, 4},  {1101, 2, T::real, 4},
    {1121, 1, T::u16, 2},  {1141, 5, T::real, 4}, {1181, 10, T::real, 4}, {1201, 2, T::bit, 1},
    {1241, 1, T::bit, 1},  {1243, 4, T::real, 4}, {1247, 3, T::bit, 1},  {1250, 1, T::real, 4},
    {1251, 1, T::bit, 1},  {1252, 2, T::real, 4}, {1255, 1, T::u8, 1},   {1256, 1, T::bit, 1},
    {1257, 1, T::text, 17}, {1258, 1, T::real, 4}, {1261, 15, T::real, 4}, {1281, 15, T::real, 4},
    {1301, 15, T::u32, 4}, {1321, 15, T::bit, 1}, {1341, 15, T::bit, 1}, {2001, 2, T::u16, 2},
    {2003, 2, T::u32, 4},  {2005, 1, T::u8, 1},   {2006, 1, T::u16, 2},  {2007, 1, T::bit, 1},
    {2008, 8, T::u32, 4},  {2101, 2, T::u32, 4},  {2103, 4, T::real, 4}, {2107, 1, T::u8, 1},
    {2108, 2, T::u16, 2},  {2110, 1, T::real, 4}, {2111, 1, T::u8, 1},   {2112, 5, T::u16, 2},
    {2117, 1, T::real, 4}, {2118, 1, T::u8, 1},   {2119, 1, T::u16, 2},  {2120, 1, T::u32, 4},
    {2121, 2, T::real, 4}, {2123, 1, T::u32, 4},  {2124, 3, T::u8, 1},   {2127, 1, T::u16, 2},
    {2128, 1, T::u8, 1},   {2129, 3, T::u32, 4},  {2132, 3, T::u16, 2},  {2151, 13, T::bit, 1},
    {2165, 9, T::bit, 1},  {2201, 20, T::bit, 1}, {2251, 2, T::bit, 1},  {2294, 8, T::bit, 1},
    {2253, 41, T::bit, 1}, {2302, 2, T::bit, 1},  {2998, 1, T::bytes, 36}, {2999, 1, T::real, 4},
    {1650, 2, T::u8, 1},   {1652, 6, T::u32, 4},  {1670, 1, T::u8, 1},   {1671, 2, T::u32, 4},
};
// clang-format on

std::vector<Catalogue_entry> expand_runs()
{
    // The counts of the runs add up to entry_count, 366, so the reserved space is filled exactly.
    // A new run needs entry_count raised with it; the vector itself would simply grow.
    std::vector<Catalogue_entry> entries;
    entries.reserve(Unit_catalogue::entry_count);
    for (const Run &run : catalogue_runs)
        for (uint16_t i = 0; i < run.count; ++i)
            entries.push_back({uint16_t(run.first_id + i), run.type, run.size});
    return entries;
}

} // namespace

const std::vector<Catalogue_entry> &Unit_catalogue::entries()
{
    static const std::vector<Catalogue_entry> all = expand_runs();
    return all;
}

const Catalogue_entry *Unit_catalogue::find(uint16_t id)
{
    const auto &all = entries();
    // The search is linear because the ids are not in ascending order: 2294 comes before 2253, and
    // 1650 after 2999.
    const auto it = std::find_if(all.begin(), all.end(),
                                 [id](const Catalogue_entry &entry) { return entry.id == id; });
    // The pointer stays valid between calls, as the static vector is not changed once built.
    return it == all.end() ? nullptr : &*it;
}

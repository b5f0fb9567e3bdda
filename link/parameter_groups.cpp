#include "parameter_groups.h"

#include "state_catalogue.h"

#include <cstdint>

namespace
{

struct Group_ids {
    int group;
    uint16_t first_id;
    uint16_t last_id; // 0: the navigation group, which ends at the fiftieth geozone
};

constexpr Group_ids group_ids[] = {
    {0, 2, 20},      {1, 101, 0},     {2, 1001, 1258},  {3, 2001, 2015},
    {4, 2101, 2134}, {5, 2151, 2173}, {6, 2201, 2220},  {7, 2251, 2303},
    {8, 2998, 2999}, {9, 1, 1},       {10, 1261, 1355}, {12, 1650, 1657},
};

constexpr uint16_t first_geozone_id = 117;
constexpr int geozones_after_first = 49;

// Entry 0 is never scanned: an id that is not found, and the unit type itself, give entry 0.
int scan_for(uint16_t id)
{
    for (int i = 1; i < catalogue_size; ++i)
        if (catalogue_entry(i).id == id)
            return i;
    return 0;
}

} // namespace

Parameter_group_range parameter_group_range(int group)
{
    for (const Group_ids &ids : group_ids) {
        if (ids.group != group)
            continue;
        const int first = scan_for(ids.first_id);
        const int last =
            ids.last_id ? scan_for(ids.last_id) : scan_for(first_geozone_id) + geozones_after_first;
        return {first, last};
    }
    return {0, 0};
}

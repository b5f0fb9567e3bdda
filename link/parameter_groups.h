#pragma once

// A parameter group: a consecutive run of catalogue entries read together (one state tab, the
// unit type, the CAN information).
struct Parameter_group_range {
    int first = 0; // catalogue positions, inclusive
    int last = 0;
};

// Any group number not in the table reads catalogue entry 0 only, as group 9 does.
Parameter_group_range parameter_group_range(int group);

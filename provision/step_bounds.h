#pragma once

#include "provision_step.h"

#include <cstdint>

struct Link_timing;
struct Provision_recipe;

// How long each step of one unit may take at most: the worst case of a unit that answers every
// request just inside the link's waits (Link_timing), worked out from what the step exchanges.
// A step still under way at its bound fails, naming the bound. A unit that answers at all is
// far quicker; a unit that answers nothing fails at the first wait.
//
// The CAN step has bounds of its own stages instead (Can_update_round_trip): the CAN-LOG
// exchange, the upload of the file it gave, and the processor's own update.
struct Step_bounds {
    int connect_ms = 0;  // the relay's list and connect result, the PIN, the unit type
    int identify_ms = 0; // one read of the unit's identity group
    int firmware_ms = 0; // upload, the unit away and back, reconnect, its version read
    int settings_ms = 0; // read, write and read-back of a whole settings image of the type
    int can_info_ms = 0; // one read of the CAN processor's information (a stage of the CAN step)
    int checks_ms = 0;   // one read of each group the checks need
    int label_ms = 0;    // drawing and writing or printing one label

    static Step_bounds for_recipe(const Provision_recipe &recipe, const Link_timing &timing,
                                  int return_bound_ms, int leave_bound_ms);
    // 0: the step has no bound of its own (its stages are bounded).
    int of(Provision_step step) const;
};

#pragma once

// Follows the CAN processor's update percentage after its firmware was uploaded, and says when
// the update has finished: reaching 100 is the end, whatever steps led there (0 -> 100 as
// much as 0 -> 50 -> 100). Only a 100 the processor already showed before the upload, and has
// shown ever since, is taken for what is left of an earlier update.
class Can_update_watch
{
public:
    enum class State {
        running,  // still below 100
        stale,    // the 100 from before the upload; no new progress seen yet
        finished, // reached 100 after the upload
    };

    // `percent_before` is the percentage read before the upload.
    explicit Can_update_watch(float percent_before);

    // Takes one percentage read after the upload.
    State take(float percent);

private:
    bool before_was_finished;
    bool seen_progress = false;
};

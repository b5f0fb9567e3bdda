// Linked into the command-line program of the thread sanitizer's build only: the modelling
// starts before main(), so the program itself stays as it is shipped.
#include "tsan_queued_calls.h"

namespace
{
[[maybe_unused]] const bool modelled = (model_queued_calls_for_tsan(), true);
} // namespace

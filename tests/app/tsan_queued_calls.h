#pragma once

// Under the thread sanitizer, tells it about the ordering Qt guarantees for queued calls: what
// a thread did before emitting a signal happens before a queued slot call runs in another
// thread. Debian's Qt is not instrumented, so the sanitizer cannot see the hand-over inside
// Qt's event queue and would report every queued argument as a race. Elsewhere: does nothing.
void model_queued_calls_for_tsan();

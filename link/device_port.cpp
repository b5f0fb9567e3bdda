#include "device_port.h"

// The port's interface has no code of its own; this file gives its signal a home.

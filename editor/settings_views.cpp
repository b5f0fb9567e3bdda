#include "settings_views.h"

#include "work_runner.h"

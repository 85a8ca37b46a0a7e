#include "system/system.h"

// Filled by the platform's implementation when its layer's statics are constructed.
constinit zanSystem *zan::cSystem = nullptr;

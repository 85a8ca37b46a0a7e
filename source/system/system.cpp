#include "system/system.h"

// Filled with the platform's implementation by the program's wiring; null before.
constinit zanSystem *zan::cSystem = nullptr;

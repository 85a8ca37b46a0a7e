#include "system/window.h"

// Filled with the platform's implementation by the program's wiring; null before.
constinit zanWindow *zan::cWindow = nullptr;

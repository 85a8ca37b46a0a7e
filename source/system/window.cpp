#include "system/window.h"

// Filled by the platform's implementation when its layer's statics are constructed.
constinit zanWindow *zan::cWindow = nullptr;

// Linked into every test program on the SDL platform that does not link the program's entry:
// the platform's services go behind their pointers once, before the first test, through the
// same install the entry's wiring makes for the game (source/startup.cpp). Until then the lower
// layers' defaults answer, as they do before the game's wiring.
#include "system/sdl/systemSDL.h"

#include "support/wiringEnvironment.h"

namespace {
::testing::Environment *const platformServices = zanTest::AddWiring<zanSystemSDL::InstallServices>();
} // namespace

// Linked into every test program that links the store layer: its services go behind their
// pointers once, before the first test, through the wiring function the program runs first.
#include "social/gog/socialWiring.h"

#include "support/wiringEnvironment.h"

namespace {
::testing::Environment *const socialWiring = zanTest::AddWiring<zanSocial::Wire>();
} // namespace

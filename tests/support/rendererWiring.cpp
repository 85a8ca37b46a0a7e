// Linked into every test program that links the renderer: its services go behind their pointers
// once, before the first test, through the wiring function the program's start-up runs.
#include "renderer/renderWiring.h"

#include "support/wiringEnvironment.h"

namespace {
::testing::Environment *const renderWiring = zanTest::AddWiring<zanRender::Wire>();
} // namespace

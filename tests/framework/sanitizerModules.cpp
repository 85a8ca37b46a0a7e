// Sanitized programs keep every shared object they close loaded, so the leak report at exit
// still sees what the GL driver holds after SDL_Quit.
#include "framework/sanitizer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// A small library of the C library's own, present wherever the program runs and loaded by nothing
// else in this program.
const char *const UNUSED_LIBRARY = "libanl.so.1";

} // namespace

TEST(SanitizerModules, AClosedModuleStaysLoaded) {
#if ZAN_ASAN
    if (dlopen(UNUSED_LIBRARY, RTLD_LAZY | RTLD_NOLOAD) != nullptr) {
        GTEST_SKIP() << UNUSED_LIBRARY << " is loaded already";
    }
    void *handle = dlopen(UNUSED_LIBRARY, RTLD_LAZY);
    ASSERT_NE(nullptr, handle) << dlerror();
    EXPECT_EQ(0, dlclose(handle));
    void *again = dlopen(UNUSED_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(nullptr, again) << "closing unloaded it";
    if (again != nullptr) {
        dlclose(again);
    }
#else
    GTEST_SKIP() << "only sanitized builds keep closed modules";
#endif
}

// Sanitized programs keep every shared object they close loaded, so the leak report at exit
// still sees what the GL driver holds after SDL_Quit, and the sanitizer's default options reach
// the game and the test programs, however the layers are linked.
#include "framework/sanitizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

// A small library of the C library's own, present wherever the program runs and loaded by nothing
// else in this program.
const char *const UNUSED_LIBRARY = "libanl.so.1";

// What the program prints with the sanitizer's flags listed as it starts.
std::string FlagsOf(const std::string &command) {
    const std::string line = "ASAN_OPTIONS=help=1 ZAN_HEADLESS=1 " + command + " 2>&1";
    FILE *pipe = popen(line.c_str(), "r");
    std::string text;
    if (pipe == nullptr) {
        return text;
    }
    char buffer[4096];
    for (size_t got = fread(buffer, 1, sizeof(buffer), pipe); got > 0;
         got = fread(buffer, 1, sizeof(buffer), pipe)) {
        text.append(buffer, got);
    }
    pclose(pipe);
    return text;
}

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

// Without the default the leak check at exit crashed now and then on the sanitizer's misread of
// dynamic TLS; a default defined in a shared layer is never read.
TEST(SanitizerModules, TheDefaultOptionsReachTheGameAndTheTestPrograms) {
#if ZAN_ASAN
    const std::string wanted = "Intercept __tls_get_addr. (Current Value: false)";
    const std::string self =
        FlagsOf(std::filesystem::read_symlink("/proc/self/exe").string() + " --gtest_list_tests");
    EXPECT_NE(std::string::npos, self.find(wanted)) << self;
    // The game ends at once on a switch without its folder.
    const std::string game = FlagsOf(ZAN_BUILD_DIR "/zan -basepath");
    EXPECT_NE(std::string::npos, game.find(wanted)) << game;
#else
    GTEST_SKIP() << "only sanitized builds have the options";
#endif
}

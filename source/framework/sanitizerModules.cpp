// Sanitized builds only: every shared object a program closes stays loaded until the program
// exits, so that LeakSanitizer's report at exit still sees the globals and the names of the
// system libraries that held memory. Without this, SDL_Quit unloads the GL driver (Mesa's DRI
// driver, loaded by the GLX vendor library), the blocks its globals still point to look leaked,
// and the report names "<unknown module>", which no suppression can match.
//
// The game and every test program link this, into the program itself where the layers are shared
// libraries (the runtime reads only the program's own definitions); nothing calls it. dlclose is interposed
// rather than a list of driver libraries pinned, so no library name, path or version is assumed: a module is
// marked RTLD_NODELETE just before its last close, and the close then goes on as usual.
#include "framework/sanitizer.h"

#if ZAN_ASAN

#include <dlfcn.h>
#include <link.h>

extern "C" int dlclose(void *handle) {
    // The next dlclose is the sanitizer's own, which forwards to the C library's.
    using close_t = int (*)(void *);
    static const close_t nextClose = reinterpret_cast<close_t>(dlsym(RTLD_NEXT, "dlclose"));
    struct link_map *module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module) == 0 && module != nullptr && module->l_name != nullptr &&
        module->l_name[0] != '\0') {
        // Taking a reference with RTLD_NODELETE keeps the module, and so everything it needs.
        dlopen(module->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return nextClose(handle);
}

// The sanitizer's own tracking of dynamic TLS guesses the C library's layout of a thread's TLS
// block: one that the allocator happened to place 16 bytes past a page boundary reads as
// glibc 2.19's, whose header (garbage here) gives the range, and the leak check at exit crashed
// scanning it ("Tracer caught signal 11", about one game run in a hundred on a loaded machine).
// Without the tracking the blocks are still scanned, as the dynamic linker's allocations.
extern "C" const char *__asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// Blocks that system libraries keep for the life of the process, which the leak check would
// otherwise report as the engine's: SDL's start-up keeps a D-Bus connection buffer, Debian's
// libmcpp a small block per preprocessor run, and the undefined-behaviour checker's runtime its
// own bookkeeping for the GL driver's objects. The GL driver itself needs no entry: it stays
// loaded (above), so what its globals hold is still reachable when the report is made.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:xmalloc\n"
           "leak:libubsan.so\n";
}

#endif

// Linked into every test program: leaks inside system libraries that the tests call but the
// engine cannot free, so LeakSanitizer reports only the engine's own. The GL driver needs no
// entry: framework/sanitizerModules.cpp keeps it loaded after SDL_Quit, so what its globals hold
// is still reachable when the report is made.
extern "C" const char *__lsan_default_suppressions() {
    // SDL's start-up keeps a D-Bus connection buffer for the life of the process; libmcpp
    // keeps a small block per preprocessor run; the undefined-behaviour checker's runtime keeps
    // its own bookkeeping for the GL driver's objects.
    return "leak:libdbus-1.so\n"
           "leak:xmalloc\n"
           "leak:libubsan.so\n";
}

// ThreadSanitizer does not see the atomics inside libraries built without it: openal-soft's
// mixer thread and its callers hand buffers over through such atomics, which would read as races.
extern "C" const char *__tsan_default_suppressions() {
    return "race:libopenal.so\n"
           "called_from_lib:libopenal.so\n";
}

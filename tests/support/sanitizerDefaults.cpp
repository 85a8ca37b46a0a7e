// Linked into every test program. The leak check's suppressions are the game's as well, and
// live with it in framework/sanitizerModules.cpp.

// ThreadSanitizer does not see the atomics inside libraries built without it: openal-soft's
// mixer thread and its callers hand buffers over through such atomics, which would read as races.
extern "C" const char *__tsan_default_suppressions() {
    return "race:libopenal.so\n"
           "called_from_lib:libopenal.so\n";
}

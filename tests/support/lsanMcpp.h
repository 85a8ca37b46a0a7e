// Programs that run mcpp: every completed run of Debian's libmcpp leaks one small block through
// the library's xmalloc. Test programs suppress it in tests/support/sanitizerDefaults.cpp, which
// every test program links; this header is kept so that includes of it stay valid.
#pragma once

// Whether this build runs under AddressSanitizer, and so under its leak check: ZAN_ASAN is 1
// then and 0 otherwise. g++ says so with __SANITIZE_ADDRESS__, clang through __has_feature.
// The suppressions of that leak check live in framework/sanitizerModules.cpp, linked by the
// game and every test program.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZAN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAN_ASAN 1
#endif
#endif
#if !defined(ZAN_ASAN)
#define ZAN_ASAN 0
#endif

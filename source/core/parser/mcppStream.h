// The stream layer the engine adds to the preprocessor mcpp: every file mcpp reads, its main
// input and each file it includes, is a stream record with function pointers, opened by name
// through an open callback and released through a close callback. The parser installs a
// callback that reads the file whole through the package file system, so mcpp sees exactly
// the files the game sees, loose files first in loose mode (mcppFiles.h tells how mcpp's own
// file calls are turned into these opens).
//
//     zan::mcpp_setopencallback(OpenThroughPackages);
//     mcppStream_t *stream = zan::mcpp_fopen("defs/mapInfo.txt", "r"); // the callback's record or null
//     char line[256];
//     while (stream->gets(line, sizeof(line), stream) != nullptr) { ... }
//     stream->close(stream); // runs the close callback on the bytes, frees the record
//
// Memory streams read a buffer between base and end; stdio streams wrap a FILE*. Records come
// from malloc (mcpp is C and frees nothing of the engine's heap itself). Main thread only.
#pragma once

#include <cstddef>
#include <cstdio>

struct mcppStream_t {
    FILE *file;          // stdio streams
    bool isStdin;        // the one stream over standard input, never closed
    unsigned char *base; // memory streams: the bytes from base to end, read at current
    unsigned char *current;
    unsigned char *end;
    // whence 0 from the start, 1 from the current position, 2 from the end; the new position's
    // distance from the start, or -1.
    long (*seek)(mcppStream_t *stream, long offset, int whence);
    // The whole items read; the bytes of a last partial item are read too, as fread does.
    size_t (*read)(mcppStream_t *stream, void *destination, size_t size, size_t count);
    // One line, carriage returns dropped, at most size - 1 bytes and the terminating 0; null
    // when the end was reached before any byte.
    char *(*gets)(char *buffer, int size, mcppStream_t *stream);
    // The whole items written; a memory stream never grows.
    size_t (*write)(mcppStream_t *stream, const void *source, size_t size, size_t count);
    // Releases the stream (and, for memory streams, hands the buffer to the close callback); 0.
    int (*close)(mcppStream_t *stream);
    int (*error)(mcppStream_t *stream);
};
static_assert(sizeof(mcppStream_t) == 88, "the stream record keeps its C layout");

namespace zan {

// (path, mode) -> a stream, or null when the file is not there.
using mcppOpenCallback_t = mcppStream_t *(*)(const char *path, const char *mode);
// The base of a closing memory stream.
using mcppCloseCallback_t = void (*)(void *buffer);

void mcpp_setopencallback(mcppOpenCallback_t callback);
void mcpp_setclosecallback(mcppCloseCallback_t callback);
// With an open callback installed, whatever it returns: null means "not found", there is no
// fall-back to the disk. Without one, a stdio stream (mcpp_openfile).
mcppStream_t *mcpp_fopen(const char *path, const char *mode);
// A stream over size bytes at buffer; closing it hands buffer to the close callback.
mcppStream_t *mcpp_openmemory(unsigned char *buffer, size_t size);
// A stdio stream; null when the file cannot be opened.
mcppStream_t *mcpp_openfile(const char *path, const char *mode);
// The one stdio stream over standard input, built on first use.
mcppStream_t *mcpp_openstdin();

} // namespace zan

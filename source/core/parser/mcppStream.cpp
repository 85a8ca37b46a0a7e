/*
 * Builds stream records over a block of memory or a stdio FILE* and fills in their function
 * pointers, so the holder reads, seeks, writes and closes without knowing which kind it has.
 * Opening by name goes to the installed open callback, or to stdio while none is set. The two
 * callbacks and the standard-input record are program-wide state without a lock. The close
 * callback is looked up when a memory stream closes, not when it opens, so it must suit the
 * buffers of all memory streams still open.
 */
#include "core/parser/mcppStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constinit zan::mcppOpenCallback_t openCallback = nullptr;
constinit zan::mcppCloseCallback_t closeCallback = nullptr;
constinit mcppStream_t *stdinStream = nullptr;

// 0 for a stream over a null buffer, whose base and end are both null.
size_t MemoryLength(const mcppStream_t *stream) {
    return static_cast<size_t>(stream->end - stream->base);
}

size_t MemoryPosition(const mcppStream_t *stream) {
    return static_cast<size_t>(stream->current - stream->base);
}

long MemorySeek(mcppStream_t *stream, long offset, int whence) {
    int64_t from = 0;
    switch (whence) {
    case SEEK_SET:
        from = 0;
        break;
    case SEEK_CUR:
        from = static_cast<int64_t>(MemoryPosition(stream));
        break;
    case SEEK_END:
        from = static_cast<int64_t>(MemoryLength(stream));
        break;
    default:
        return -1;
    }
    // Clamped before it is added, so no offset can wrap the position around.
    const int64_t length = static_cast<int64_t>(MemoryLength(stream));
    int64_t target;
    // With 100 bytes and the position at 30, an offset of -50 from there is below -30 and lands on
    // 0; an offset of 80 exceeds the 70 left and lands on 100.
    if (offset < 0) {
        target = offset < -from ? 0 : from + offset;
    } else {
        target = offset > length - from ? length : from + offset;
    }
    stream->current = stream->base + target;
    return static_cast<long>(target);
}

size_t MemoryRead(mcppStream_t *stream, void *destination, size_t size, size_t count) {
    size_t wanted = 0;
    if (size == 0 || count == 0 || __builtin_mul_overflow(size, count, &wanted)) {
        return 0;
    }
    // With 10 bytes left, 3 items of 4 bytes want 12: all 10 are copied, the position reaches the
    // end and the result is 2.
    const size_t left = MemoryLength(stream) - MemoryPosition(stream);
    const size_t copied = wanted < left ? wanted : left;
    if (copied > 0) {
        memcpy(destination, stream->current, copied);
        stream->current += copied;
    }
    return copied / size;
}

// Reads a byte at a time through the record's own read. A line longer than the buffer comes back
// in pieces, and only the last piece holds the newline.
char *StreamGets(char *buffer, int size, mcppStream_t *stream) {
    if (buffer == nullptr || size < 1) {
        return nullptr;
    }
    int stored = 0;
    // Kept apart from stored: a text that ends in a lone carriage return stores nothing but still
    // gives an empty string, not null.
    bool readAny = false;
    while (stored < size - 1) {
        char c = 0;
        if (stream->read(stream, &c, 1, 1) != 1) {
            break;
        }
        readAny = true;
        if (c == '\r') {
            continue;
        }
        buffer[stored++] = c;
        if (c == '\n') {
            break;
        }
    }
    if (!readAny && size > 1) {
        return nullptr;
    }
    buffer[stored] = 0;
    return buffer;
}

size_t MemoryWrite(mcppStream_t *stream, const void *source, size_t size, size_t count) {
    if (size == 0 || count == 0) {
        return 0;
    }
    const size_t left = MemoryLength(stream) - MemoryPosition(stream);
    // Dividing the room avoids a product that could overflow. With 10 bytes left and items of 4,
    // at most 2 are written and the last 2 bytes stay as they were.
    const size_t items = count < left / size ? count : left / size;
    if (items > 0) {
        memcpy(stream->current, source, items * size);
        stream->current += items * size;
    }
    return items;
}

int MemoryClose(mcppStream_t *stream) {
    // Without a close callback the buffer is left to whoever supplied it; only the record is
    // freed.
    if (closeCallback != nullptr && stream->base != nullptr) {
        closeCallback(stream->base);
    }
    free(stream);
    return 0;
}

int MemoryError(mcppStream_t *) {
    return 0;
}

long FileSeek(mcppStream_t *stream, long offset, int whence) {
    if (fseek(stream->file, offset, whence) != 0) {
        return -1;
    }
    return ftell(stream->file);
}

size_t FileRead(mcppStream_t *stream, void *destination, size_t size, size_t count) {
    return fread(destination, size, count, stream->file);
}

char *FileGets(char *buffer, int size, mcppStream_t *stream) {
    return fgets(buffer, size, stream->file);
}

size_t FileWrite(mcppStream_t *stream, const void *source, size_t size, size_t count) {
    return fwrite(source, size, count, stream->file);
}

// The standard-input record is shared by every caller of mcpp_openstdin, so closing it keeps
// both the stream and the record; freeing it would leave the shared pointer dangling.
int FileClose(mcppStream_t *stream) {
    if (stream->isStdin) {
        return 0;
    }
    fclose(stream->file);
    free(stream);
    return 0;
}

int FileError(mcppStream_t *stream) {
    return ferror(stream->file);
}

// Zeroed, so the fields that one kind of stream does not set read as null or false.
mcppStream_t *NewRecord() {
    return static_cast<mcppStream_t *>(calloc(1, sizeof(mcppStream_t)));
}

mcppStream_t *NewFileStream(FILE *file, bool isStdin) {
    mcppStream_t *stream = NewRecord();
    if (stream == nullptr) {
        return nullptr;
    }
    stream->file = file;
    stream->isStdin = isStdin;
    stream->seek = FileSeek;
    stream->read = FileRead;
    stream->gets = FileGets;
    stream->write = FileWrite;
    stream->close = FileClose;
    stream->error = FileError;
    return stream;
}

} // namespace

void zan::mcpp_setopencallback(mcppOpenCallback_t callback) {
    openCallback = callback;
}

void zan::mcpp_setclosecallback(mcppCloseCallback_t callback) {
    closeCallback = callback;
}

mcppStream_t *zan::mcpp_fopen(const char *path, const char *mode) {
    if (openCallback != nullptr) {
        return openCallback(path, mode);
    }
    return mcpp_openfile(path, mode);
}

mcppStream_t *zan::mcpp_openmemory(unsigned char *buffer, size_t size) {
    mcppStream_t *stream = NewRecord();
    if (stream == nullptr) {
        return nullptr;
    }
    stream->base = buffer;
    stream->current = buffer;
    // A null buffer makes an empty stream, whatever size says.
    stream->end = buffer != nullptr ? buffer + size : nullptr;
    stream->seek = MemorySeek;
    stream->read = MemoryRead;
    stream->gets = StreamGets;
    stream->write = MemoryWrite;
    stream->close = MemoryClose;
    stream->error = MemoryError;
    return stream;
}

mcppStream_t *zan::mcpp_openfile(const char *path, const char *mode) {
    if (path == nullptr || mode == nullptr) {
        return nullptr;
    }
    FILE *file = fopen(path, mode);
    if (file == nullptr) {
        return nullptr;
    }
    mcppStream_t *stream = NewFileStream(file, false);
    // No record took the file over, so it is closed here.
    if (stream == nullptr) {
        fclose(file);
    }
    return stream;
}

mcppStream_t *zan::mcpp_openstdin() {
    // If the record could not be allocated the pointer stays null, and the next call tries again.
    if (stdinStream == nullptr) {
        stdinStream = NewFileStream(stdin, true);
    }
    return stdinStream;
}

#include "core/parser/mcppFiles.h"

#include "core/parser/mcppStream.h"
#include "core/qar/pakFile.h"
#include "framework/log.h"

extern "C" {
#include <mcpp_lib.h>
}

#include <link.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// libc's stat entry point that libmcpp was built against; current headers no longer declare it.
extern "C" int __xstat(int version, const char *path, struct stat *status);

namespace {

struct mcppRun_t {
    bool active;
    mcppStream_t *input;       // the main input until mcpp opens it
    const char *inputArgument; // the main input as argv names it
    bool inputRead;
};

constinit mcppRun_t run = {false, nullptr, nullptr, false};

ssize_t CookieRead(void *cookie, char *buffer, size_t size) {
    mcppStream_t *stream = static_cast<mcppStream_t *>(cookie);
    for (;;) {
        const size_t got = stream->read(stream, buffer, 1, size);
        if (got == 0) {
            return 0;
        }
        // Carriage returns go, as the stream's gets drops them: files saved on any platform
        // preprocess alike.
        size_t kept = 0;
        for (size_t i = 0; i < got; i++) {
            if (buffer[i] != '\r') {
                buffer[kept++] = buffer[i];
            }
        }
        if (kept > 0) {
            return static_cast<ssize_t>(kept);
        }
    }
}

int CookieSeek(void *cookie, off64_t *offset, int whence) {
    mcppStream_t *stream = static_cast<mcppStream_t *>(cookie);
    const long position = stream->seek(stream, static_cast<long>(*offset), whence);
    if (position < 0) {
        return -1;
    }
    *offset = position;
    return 0;
}

int CookieClose(void *cookie) {
    mcppStream_t *stream = static_cast<mcppStream_t *>(cookie);
    return stream->close(stream);
}

// One of mcpp's outputs, grown by doubling: definition files preprocess to megabytes.
struct outputBuffer_t {
    char *text;
    size_t length;
    size_t capacity;
};

constinit outputBuffer_t outputs[NUM_OUTDEST] = {};

void Append(OUTDEST destination, const char *text, size_t length) {
    if (destination < OUT || destination >= NUM_OUTDEST || length == 0) {
        return;
    }
    outputBuffer_t &buffer = outputs[destination];
    if (buffer.length + length + 1 > buffer.capacity) {
        size_t capacity = buffer.capacity > 0 ? buffer.capacity : 4096;
        while (capacity < buffer.length + length + 1) {
            capacity *= 2;
        }
        char *grown = static_cast<char *>(realloc(buffer.text, capacity));
        if (grown == nullptr) {
            // A lost diagnostic would let a broken file load as if it were fine.
            zan::cLog->Error("zanMcppFiles: no memory for %zu bytes of the preprocessor's output\n",
                             capacity);
        }
        buffer.text = grown;
        buffer.capacity = capacity;
    }
    memcpy(buffer.text + buffer.length, text, length);
    buffer.length += length;
    buffer.text[buffer.length] = 0;
}

const char *Written(OUTDEST destination) {
    const outputBuffer_t &buffer = outputs[destination];
    return buffer.length > 0 ? buffer.text : nullptr;
}

// True when the text lies in a read-only segment of the program or a library: a constant of
// the code, never bytes a file put there.
bool IsConstantText(const void *text) {
    struct search_t {
        uintptr_t address;
        bool found;
    } search = {reinterpret_cast<uintptr_t>(text), false};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            search_t *s = static_cast<search_t *>(data);
            for (int i = 0; i < info->dlpi_phnum; i++) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) {
                    continue;
                }
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (s->address >= start && s->address - start < segment.p_memsz) {
                    s->found = true;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}

int OutputChar(int c, OUTDEST destination) {
    const char text = static_cast<char>(c);
    Append(destination, &text, 1);
    return c;
}

int OutputText(const char *text, OUTDEST destination) {
    if (text != nullptr) {
        Append(destination, text, strlen(text));
    }
    return 0;
}

int OutputFormatted(OUTDEST destination, const char *format, ...) {
    if (format == nullptr) {
        return 0;
    }
    if (!IsConstantText(format)) {
        Append(destination, format, strlen(format));
        return 0;
    }
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        char *text = static_cast<char *>(malloc(static_cast<size_t>(length) + 1));
        if (text == nullptr) {
            zan::cLog->Error("zanMcppFiles: no memory for a preprocessor message of %i bytes\n", length);
        }
        vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
        Append(destination, text, static_cast<size_t>(length));
        free(text);
    }
    va_end(args);
    return length;
}

bool IsReadMode(const char *mode) {
    return mode != nullptr && mode[0] == 'r' && strchr(mode, '+') == nullptr;
}

} // namespace

bool zanMcppFiles::Running() {
    return run.active;
}

zanStr zanMcppFiles::PackageName(const char *path) {
    zanStr name;
    if (path == nullptr) {
        return name;
    }
    const char *c = path;
    while (*c != 0) {
        while (*c == '/') {
            c++;
        }
        const char *start = c;
        while (*c != 0 && *c != '/') {
            c++;
        }
        const int length = static_cast<int>(c - start);
        if (length == 0 || (length == 1 && start[0] == '.')) {
            continue;
        }
        if (length == 2 && start[0] == '.' && start[1] == '.') {
            const int slash = name.FindLastOf('/');
            name.Truncate(slash > 0 ? static_cast<size_t>(slash) : 0);
            continue;
        }
        if (!name.IsEmpty()) {
            name += '/';
        }
        name.Concat(start, length);
    }
    return name;
}

zanMcppFiles::run_t zanMcppFiles::Run(int argc, char **argv, const char *inputArgument, mcppStream_t *input) {
    for (outputBuffer_t &buffer : outputs) {
        buffer.length = 0;
    }
    run = {true, input, inputArgument, false};
    mcpp_set_out_func(OutputChar, OutputText, OutputFormatted);
    run_t result = {};
    result.status = mcpp_lib_main(argc, argv);
    mcpp_reset_def_out_func();
    if (run.input != nullptr) {
        run.input->close(run.input);
    }
    result.inputRead = run.inputRead;
    run = {false, nullptr, nullptr, false};
    result.output = Written(OUT);
    result.diagnostics = Written(ERR);
    result.debug = Written(DBG);
    return result;
}

// The renamed references of the preprocessor library (see mcppFiles.h). They keep libc's
// signatures and C linkage.

extern "C" FILE *zan_mcpp_fopen(const char *path, const char *mode) {
    if (!run.active) {
        return fopen(path, mode);
    }
    if (path == nullptr || !IsReadMode(mode)) {
        errno = EACCES;
        return nullptr;
    }
    mcppStream_t *stream = nullptr;
    if (run.input != nullptr) {
        stream = run.input;
        run.input = nullptr;
        run.inputRead = true;
    } else {
        const zanStr name = zanMcppFiles::PackageName(path);
        stream = zan::mcpp_fopen(name.c_str(), "r");
    }
    if (stream == nullptr) {
        errno = ENOENT;
        return nullptr;
    }
    static const cookie_io_functions_t functions = {CookieRead, nullptr, CookieSeek, CookieClose};
    FILE *file = fopencookie(stream, "r", functions);
    if (file == nullptr) {
        stream->close(stream);
    }
    return file;
}

extern "C" int zan_mcpp_xstat(int version, const char *path, struct stat *status) {
    if (!run.active) {
        return __xstat(version, path, status);
    }
    if (path == nullptr || status == nullptr) {
        errno = EFAULT;
        return -1;
    }
    memset(status, 0, sizeof(*status));
    const zanStr name = zanMcppFiles::PackageName(path);
    if (name.IsEmpty()) {
        status->st_mode = S_IFDIR | 0555;
        return 0;
    }
    const bool isInput = run.input != nullptr && strcmp(path, run.inputArgument) == 0;
    if (isInput || zan::cPakFiles->FileExists(name.c_str())) {
        status->st_mode = S_IFREG | 0444;
        status->st_nlink = 1;
        return 0;
    }
    errno = ENOENT;
    return -1;
}

extern "C" char *zan_mcpp_getcwd(char *buffer, size_t size) {
    if (!run.active) {
        return getcwd(buffer, size);
    }
    if (buffer == nullptr || size < 2) {
        errno = buffer == nullptr ? EINVAL : ERANGE;
        return nullptr;
    }
    buffer[0] = '/';
    buffer[1] = 0;
    return buffer;
}

extern "C" ssize_t zan_mcpp_readlink(const char *path, char *buffer, size_t size) {
    if (!run.active) {
        return readlink(path, buffer, size);
    }
    errno = EINVAL;
    return -1;
}

extern "C" char *zan_mcpp_getenv(const char *name) {
    if (!run.active) {
        return getenv(name);
    }
    return nullptr;
}

// libmcpp looks an identifier up by comparing it, over its whole length and terminator, with
// the name at the end of each macro record in its hash bucket, so a long name reads past the
// block of a shorter macro. mcpp cuts identifiers to 1024 characters, so no compare reads more
// than 1025 bytes past a block; every block it gets has twice that behind it, zeroed, inside
// the same allocation. The padding is at the end of a plain malloc block: libc's free and
// realloc take these blocks as they are, whoever calls them.
static constexpr size_t MCPP_BLOCK_PADDING = 2048;

// Null (ENOMEM) for a size the padding would overflow; otherwise the answer of allocate, which
// gets the padded size, with the padding zeroed.
template <class allocate_t> static void *PaddedBlock(size_t size, allocate_t allocate) {
    if (size > SIZE_MAX - MCPP_BLOCK_PADDING) {
        errno = ENOMEM;
        return nullptr;
    }
    char *block = static_cast<char *>(allocate(size + MCPP_BLOCK_PADDING));
    if (block != nullptr) {
        memset(block + size, 0, MCPP_BLOCK_PADDING);
    }
    return block;
}

extern "C" void *zan_mcpp_malloc(size_t size) {
    return PaddedBlock(size, [](size_t padded) { return malloc(padded); });
}

extern "C" void *zan_mcpp_realloc(void *previous, size_t size) {
    return PaddedBlock(size, [previous](size_t padded) { return realloc(previous, padded); });
}

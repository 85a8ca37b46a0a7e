#include "framework/diskFile.h"

#include "framework/array.h"
#include "framework/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

zanStr TemporaryPath(const char *target) {
    return zanStr(target) + ".tmp";
}

} // namespace

zanAtomicFile::zanAtomicFile(const char *path, bool text) {
    if (path == nullptr) {
        return;
    }
    target = path;
    temporary = TemporaryPath(path);
    // Made afresh, never opened through what stands there: a link left under the temporary's
    // name would carry the write wherever it points.
    unlink(temporary.c_str());
    const int descriptor =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return;
    }
    file = fdopen(descriptor, text ? "w" : "wb");
    if (file == nullptr) {
        close(descriptor);
        remove(temporary.c_str());
    }
}

zanAtomicFile::~zanAtomicFile() {
    Discard();
}

void zanAtomicFile::Discard() {
    if (file == nullptr) {
        return;
    }
    fclose(file);
    file = nullptr;
    remove(temporary.c_str());
}

bool zanAtomicFile::Commit() {
    if (file == nullptr) {
        return false;
    }
    bool complete = fflush(file) == 0;
    complete = ferror(file) == 0 && complete;
    // On the disk before the rename, or a crash right after it could leave an empty file.
    complete = fsync(fileno(file)) == 0 && complete;
    const bool closed = fclose(file) == 0;
    file = nullptr;
    if (complete && closed && rename(temporary.c_str(), target.c_str()) == 0) {
        return true;
    }
    remove(temporary.c_str());
    return false;
}

namespace zanDiskFile {

bool WriteAtomically(const char *path, const void *data, size_t size, bool text) {
    zanAtomicFile replacement(path, text);
    if (replacement.File() == nullptr) {
        return false;
    }
    if (size > 0 && fwrite(data, 1, size, replacement.File()) != size) {
        return false;
    }
    return replacement.Commit();
}

void RemoveStaleTemporary(const char *path) {
    if (path != nullptr) {
        remove(TemporaryPath(path).c_str());
    }
}

static bool IsRegular(const struct stat &status, uint64_t *size) {
    if (!S_ISREG(status.st_mode) || status.st_size < 0) {
        return false;
    }
    if (size != nullptr) {
        *size = static_cast<uint64_t>(status.st_size);
    }
    return true;
}

bool IsRegularFile(const char *path, uint64_t *size) {
    struct stat status = {};
    return path != nullptr && stat(path, &status) == 0 && IsRegular(status, size);
}

bool IsRegularFile(FILE *file, uint64_t *size) {
    struct stat status = {};
    return file != nullptr && fstat(fileno(file), &status) == 0 && IsRegular(status, size);
}

FILE *OpenRegularFile(const char *path, uint64_t *size) {
    if (path == nullptr) {
        return nullptr;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer; a regular file ignores the flag,
    // which is cleared once the file is known to be one.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status = {};
    const int flags = fcntl(descriptor, F_GETFL);
    if (fstat(descriptor, &status) != 0 || !IsRegular(status, size) || flags < 0 ||
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return nullptr;
    }
    FILE *file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        close(descriptor);
    }
    return file;
}

bool IsInsideBase(const char *path) {
    char real[PATH_MAX];
    char base[PATH_MAX];
    if (path == nullptr || realpath(path, real) == nullptr ||
        realpath(zanStr::FormatPath("").c_str(), base) == nullptr) {
        return false;
    }
    // The base itself is inside; "/base2/x" is not inside "/base".
    const size_t baseLength = strlen(base);
    return strncmp(real, base, baseLength) == 0 && (real[baseLength] == '\0' || real[baseLength] == '/' ||
                                                    (baseLength > 0 && base[baseLength - 1] == '/'));
}

bool CheckWriteFolder(const char *caller, const char *path, bool makeFolders) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    zanStr folder(path);
    folder.NormalizeSlashes();
    const int slash = folder.FindLastOf('/');
    folder = slash > 0 ? folder.Substr(0, slash) : zanStr(slash == 0 ? "/" : ".");
    // The deepest folder that exists decides where the missing ones below it would go.
    zanArray<zanStr> missing;
    zanStr existing = folder;
    struct stat status = {};
    while (stat(existing.c_str(), &status) != 0) {
        const int cut = existing.FindLastOf('/');
        if (errno != ENOENT || !makeFolders || cut < 0) {
            return false;
        }
        // A missing ".." would be made wherever it leads before anything could check it.
        const zanStr part = existing.Substr(cut + 1, existing.Length() - cut - 1);
        if (part == zanStr("..") || part == zanStr(".")) {
            return false;
        }
        missing.Push(existing);
        existing = cut > 0 ? existing.Substr(0, cut) : zanStr("/");
    }
    if (!S_ISDIR(status.st_mode)) {
        return false;
    }
    if (!IsInsideBase(existing.c_str())) {
        zan::cLog->Warning("%s: %s lies outside the base folder; nothing written\n", caller,
                           existing.c_str());
        return false;
    }
    for (int i = static_cast<int>(missing.Length()) - 1; i >= 0; i--) {
        if (mkdir(missing[i].c_str(), 0755) != 0 && errno != EEXIST) {
            zan::cLog->Warning("%s: cannot make the folder %s\n", caller, missing[i].c_str());
            return false;
        }
    }
    return true;
}

} // namespace zanDiskFile

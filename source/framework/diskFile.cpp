#include "framework/diskFile.h"

#include <sys/stat.h>
#include <unistd.h>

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
    file = fopen(temporary.c_str(), text ? "w" : "wb");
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

} // namespace zanDiskFile

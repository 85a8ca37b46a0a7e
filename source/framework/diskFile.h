// Files on the local disk, outside the package file system. Everything the engine writes to
// the disk (config.cfg, save games, archives, screenshots, bug reports) replaces the old file
// only once the new one is complete: the new contents go to "<path>.tmp" beside the target,
// are flushed and synced to the disk, and only then renamed over the target. A full disk, a
// kill or a crash in the middle of a write never costs the player the previous file; a failed
// write removes the temporary file and leaves the target as it was.
//
//     zanAtomicFile config(path.c_str(), true);
//     if (config.File() != nullptr) { WriteBindings(config.File()); }
//     if (!config.Commit()) { ...the previous file is kept... }
//
//     zanDiskFile::WriteAtomically(path.c_str(), data, size, false);
//
// Readers ask IsRegularFile before they trust a path or its size: a folder opens for reading
// on Linux, and its "size" can be anything from 0 to near LLONG_MAX. Every file read from the
// disk is opened through OpenRegularFile, which never blocks: a FIFO or a device named like a
// package or a piece of music would otherwise hold the main thread in open() until a signal.
// Loose files under the base folder are read only when IsInsideBase says their real path is
// there: a link in the base folder can point anywhere, and the name check cannot see it.
#pragma once

#include "framework/zstring.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class zanAtomicFile {
  public:
    // Opens "<path>.tmp" for writing, in text or binary mode; File() is null when it cannot.
    zanAtomicFile(const char *path, bool text);
    // Without a successful Commit the temporary file is closed and removed.
    ~zanAtomicFile();
    zanAtomicFile(const zanAtomicFile &) = delete;
    zanAtomicFile &operator=(const zanAtomicFile &) = delete;

    FILE *File() const { return file; }
    // Flushes, syncs and closes the temporary file and renames it over the target. True only
    // when every write to File() and every one of these steps succeeded; otherwise the
    // temporary file goes and the target is as it was. Once only.
    bool Commit();

  private:
    void Discard();

    zanStr target;
    zanStr temporary;
    FILE *file = nullptr;
};

namespace zanDiskFile {
// The size bytes of data as the whole new contents of path, through zanAtomicFile.
bool WriteAtomically(const char *path, const void *data, size_t size, bool text);
// Removes the temporary file a kill in the middle of a write to path left behind; nothing else
// would ever remove it.
void RemoveStaleTemporary(const char *path);
// True when path (or the open file) is a regular file, not a folder, a device or a missing
// name; its size is stored when asked for.
bool IsRegularFile(const char *path, uint64_t *size = nullptr);
bool IsRegularFile(FILE *file, uint64_t *size = nullptr);
// The file opened for reading ("rb"), or null when it is missing, cannot be opened or is not a
// regular file; its size is stored when asked for. Opening never waits on a FIFO or a device.
FILE *OpenRegularFile(const char *path, uint64_t *size = nullptr);
// True when path exists and, every link resolved, lies inside the base folder (the folder
// zanStr::FormatPath joins to, also resolved); false for a missing path.
bool IsInsideBase(const char *path);
// Asked before every file the game writes (save games, config.cfg, screenshots, bug reports, the
// tools' outputs), so that a link in the base folder cannot carry the write out of it: true
// when the folder that is to hold path exists and, every link resolved, lies inside the base
// folder. With makeFolders, missing folders are made one level at a time below the deepest one
// that exists, once that one has passed. A folder outside is refused with a warning naming the
// caller and the folder; a missing one (not made) is refused silently, the caller's own "cannot
// write" then telling.
bool CheckWriteFolder(const char *caller, const char *path, bool makeFolders);
} // namespace zanDiskFile

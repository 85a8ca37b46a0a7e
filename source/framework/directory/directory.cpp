/*
 * Opening a folder copies its entry names into memory, sorts them and closes the system handle at
 * once, so later reads and seeks do not see files added or deleted since. The cursor current runs
 * from -1, before the first entry, to the entry count, past the last. ReadDirectory moves it,
 * GetDirectory only looks at it. The static helpers need no open listing; RemoveAllFiles walks one
 * of its own.
 */
#include "framework/directory/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

zanDirectory::~zanDirectory() {
    CloseDirectory();
}

bool zanDirectory::OpenDirectory(const char *path) {
    CloseDirectory();
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    DIR *dir = opendir(path);
    if (dir == nullptr) {
        return false;
    }
    for (dirent *found = readdir(dir); found != nullptr; found = readdir(dir)) {
        entries.Push(zanStr(found->d_name));
    }
    closedir(dir);
    // An empty array has no element 0 to take the address of.
    if (entries.Length() > 0) {
        zanStr *first = &entries[0];
        std::sort(first, first + entries.Length(),
                  [](const zanStr &a, const zanStr &b) { return strcmp(a.c_str(), b.c_str()) < 0; });
    }
    open = true;
    current = -1;
    return true;
}

bool zanDirectory::OpenDirectory(const zanStr &path) {
    return OpenDirectory(path.c_str());
}

bool zanDirectory::ReadDirectory() {
    if (!open) {
        return false;
    }
    // With three entries the fourth call parks current at 3, so GetDirectory turns empty and
    // further calls keep returning false.
    if (current + 1 >= static_cast<long>(entries.Length())) {
        current = static_cast<long>(entries.Length());
        return false;
    }
    current++;
    return true;
}

zanStr zanDirectory::GetDirectory() const {
    if (!open || current < 0 || current >= static_cast<long>(entries.Length())) {
        return zanStr();
    }
    zanStr name(entries[static_cast<unsigned>(current)]);
    name.NormalizeSlashes();
    return name;
}

void zanDirectory::CloseDirectory() {
    entries.Empty();
    open = false;
    current = -1;
}

void zanDirectory::RewindDirectory() {
    current = -1;
}

// The index of the next entry to read: 1 after the first read, -1 when nothing is open.
long zanDirectory::TellDirectory() const {
    return open ? current + 1 : -1;
}

void zanDirectory::SeekDirectory(unsigned position) {
    if (!open) {
        return;
    }
    const long last = static_cast<long>(entries.Length());
    // Stops one short, because ReadDirectory advances first: position 0 gives -1, and position 7
    // of three entries gives 2, so the next read reports the end.
    current = std::min(static_cast<long>(position), last) - 1;
}

int zanDirectory::MakeDirectory(const char *path) {
    return mkdir(path != nullptr ? path : "", 0755);
}

int zanDirectory::MakeDirectory(const zanStr &path) {
    return MakeDirectory(path.c_str());
}

bool zanDirectory::CheckExists(const char *path) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    zanStr folder(path);
    const int last = folder.Length() - 1;
    // The test for last > 0 keeps the root "/" whole.
    if (last > 0 && (folder[last] == '/' || folder[last] == '\\')) {
        folder.Truncate(static_cast<size_t>(last));
    }
    struct stat status = {};
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool zanDirectory::CheckExists(const zanStr &path) {
    return CheckExists(path.c_str());
}

bool zanDirectory::Identify(const char *path, folderId_t &id) {
    struct stat status = {};
    if (path == nullptr || stat(path, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return false;
    }
    id.device = static_cast<uint64_t>(status.st_dev);
    id.inode = static_cast<uint64_t>(status.st_ino);
    return true;
}

void zanDirectory::RemoveAllFiles(const char *path) {
    zanDirectory dir;
    if (!dir.OpenDirectory(path)) {
        return;
    }
    // The names were all read beforehand, so deleting cannot disturb the walk.
    while (dir.ReadDirectory()) {
        const zanStr name = dir.GetDirectory();
        if (name == zanStr(".") || name == zanStr("..")) {
            continue;
        }
        zanStr entry(path);
        entry += "/";
        entry += name;
        entry.NormalizeSlashesEx();
        // remove also deletes an empty subfolder; one with contents fails and stays.
        remove(entry.c_str());
    }
}

void zanDirectory::RemoveAllFiles(const zanStr &path) {
    RemoveAllFiles(path.c_str());
}

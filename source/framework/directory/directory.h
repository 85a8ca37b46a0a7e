// Folder listings: zanDirectory walks the entries of one folder, and its static helpers create
// a folder, test that one exists and empty one. The package file system lists mods/ and the
// user-content folders with it, the save-game code lists and clears saves/.
//
//     zanDirectory dir;
//     if ( dir.OpenDirectory( path ) ) {
//         while ( dir.ReadDirectory() ) { zanStr name = dir.GetDirectory(); ... }
//     }
//
// A listing is read whole when the folder is opened and sorted by byte order, so the entries
// come in the same order on every machine and file system (the platform's own order is hash
// order on some, and mods precedence follows the listing). Listings include "." and "..".
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"

#include <cstdint>

class zanDirectory {
  public:
    zanDirectory() = default;
    ~zanDirectory();
    zanDirectory(const zanDirectory &) = delete;
    zanDirectory &operator=(const zanDirectory &) = delete;

    // Closes a listing that is still open first; false when the folder cannot be read.
    bool OpenDirectory(const char *path);
    bool OpenDirectory(const zanStr &path);
    // Advances to the next entry; false at the end or when no listing is open.
    bool ReadDirectory();
    // The current entry's name with '\' turned into '/'; empty before the first read.
    zanStr GetDirectory() const;
    void CloseDirectory();

    // Positions are entry indices of the sorted listing: TellDirectory's value given back to
    // SeekDirectory makes the same entry the next one read.
    void RewindDirectory();
    long TellDirectory() const;
    void SeekDirectory(unsigned position);

    // Creates the folder with permissions 0755; mkdir's result (0, or -1 with errno set).
    static int MakeDirectory(const char *path);
    static int MakeDirectory(const zanStr &path);
    // True when the path, with one trailing '/' or '\' removed, is a folder; false for "".
    static bool CheckExists(const char *path);
    static bool CheckExists(const zanStr &path);
    // What a folder is however it is reached, through links or not: a walk that remembers the
    // folders it entered by these never enters one twice.
    struct folderId_t {
        uint64_t device;
        uint64_t inode;
        bool operator==(const folderId_t &) const = default;
    };
    // The folder's identity, links followed; false when path is not a folder.
    static bool Identify(const char *path, folderId_t &id);
    // Deletes every entry of the folder but "." and ".."; not recursive, failures ignored.
    static void RemoveAllFiles(const char *path);
    static void RemoveAllFiles(const zanStr &path);

  private:
    zanArray<zanStr> entries;
    bool open = false;
    // The entry GetDirectory names; -1 before the first read.
    long current = -1;
};

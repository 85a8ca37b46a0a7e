// The package file system: every file the game reads by name comes through zan::cPakFiles. It
// mounts zip archives (packages, ".qar") and answers three questions: the bytes of a named file,
// whether a named file exists, and which names match a pattern.
//
//     unsigned char *data = nullptr;
//     uint64_t size = zan::cPakFiles->OpenFile( "defs/mapInfo.txt", &data, zan::hb_static );
//     if ( size != zanPakFile::nosize ) { ...; zanFree( data ); }
//
// Search order, first searched first:
// - in loose mode, the loose file: the base folder (zf_basepath), '/', the name with every '\'
//   turned into '/'. Loose mode is on while `developer` is above 0 and the command line has no
//   -workshop, or whenever it has -runmap;
// - the packages under the base folder's mods/, the one listed last first (listings are
//   sorted, so this is the same on every machine);
// - the packages of the command line (-file a b ..., or every argument naming a .qar), the
//   last given first;
// - user-content packages;
// - game.qar.
// Names inside packages match ignoring case and use '/'; they are not normalised. A name that
// is absolute or has a ".." component never reaches the disk: as a loose file it is not found;
// nor is a loose file whose real path, links resolved, lies outside the base folder (warned).
// Listings of loose folders hold regular files only and never leave the base folder.
//
// Every OpenFile result is the caller's own heap block in the zone it names (NUL-terminated,
// the terminator not counted): the caller frees it, or purges the zone, without affecting any
// other holder of the same file. Main thread only.
#pragma once

#include "framework/binFile/binFile.h"

#include <cstdint>

class zanStr;
template <class T> class zanArray;
class zanHeapBlock;

// Where the game reads a named file from.
enum fileSource_e : int {
    FILESOURCE_NONE = 0,  // nowhere: the file is not found
    FILESOURCE_LOOSE = 1, // a loose file of the base folder
    FILESOURCE_USER = 2,  // a user-content package (mods/, the command line's, the user's own)
    FILESOURCE_GAME = 3,  // the game's own package, game.qar
};

enum filematch_e : int {
    FILEMATCH_CONTAINS = 0, // the pattern occurs anywhere in the name
    FILEMATCH_PREFIX = 1,   // the name begins with the pattern
};

class zanPakFile : public zanFileSource {
  public:
    // The size of a file that is not found.
    static constexpr uint64_t nosize = zanBinFile::nosize;
    // Larger files, loose or packaged, are refused: a size read from a damaged or hostile
    // archive must not turn into an allocation of gigabytes.
    static constexpr uint64_t maxFileSize = zanBinFile::maxFileSize;
    // The limit for text read whole and then parsed (configuration, definitions, scripts): a
    // small package can inflate a text entry to a gigabyte that would be read, copied and
    // tokenised. Larger texts are refused with a warning naming the file.
    static constexpr uint64_t maxTextFileSize = static_cast<uint64_t>(16) << 20;

    virtual ~zanPakFile() = default;

    // Closes every package and frees everything in the "file" zone; at process exit.
    virtual void Shutdown() = 0;
    // Mounts the user-content, command-line and mods/ packages, all as user content (every
    // package but game.qar); after game.qar.
    virtual void LoadUserFiles() = 0;
    // Mounts one archive ahead of all mounted before it; the path is under the base folder
    // when relativeToBase is set. An archive that cannot be opened is a fatal error.
    virtual void LoadZipFile(const char *path, bool relativeToBase, bool userContent) = 0;
    // With sys_qarram set, re-opens every package from a copy held in memory.
    virtual void LoadToRAM() = 0;
    // The whole file in a new block of the zone, NUL-terminated; its size, or nosize with
    // data set to null when the file is missing, larger than limit (warned) or damaged (warned).
    uint64_t OpenFile(const char *name, unsigned char **data, zanHeapBlock &zone,
                      uint64_t limit = maxFileSize) const override = 0;
    // The loose file only, in a new zero-filled block of the "file" zone; nosize when it cannot
    // be opened or is larger than limit (data untouched) or is read short (data null).
    uint64_t OpenExternalFile(const char *name, unsigned char **data,
                              uint64_t limit = maxFileSize) const override = 0;
    virtual bool FileExists(const char *name) const = 0;
    // Appends the matching names (compared case-sensitively), of the user-content packages
    // alone when userOnly is set; in loose mode the loose files below the folder the pattern
    // names come first, and names listed already are not repeated.
    virtual void GetMatchingFiles(zanArray<zanStr> &list, const char *pattern, filematch_e mode,
                                  bool userOnly) = 0;
    // The package the game reads the entry from (the first holding it in the search order, loose
    // files aside): its path as mounted, or null when no package holds it.
    virtual const char *PackageOf(const char *name) const = 0;
    // Where OpenFile reads the named file from: the loose file when loose mode finds one, else
    // the first package holding it in the search order, by how it was mounted, not by its name.
    virtual fileSource_e SourceOf(const char *name) const = 0;
    // Appends the loose files below a folder of the base folder (the folder ends with '/').
    virtual void GetMatchingExternalFiles(zanArray<zanStr> &list, const char *folder) = 0;
    // Sets the base folder (-basepath or the platform's), before any package is mounted.
    virtual void Init() = 0;
    // The platform's folder for the game's files (ending with '/'), which Init takes when
    // -basepath names none; the program's entry passes the system's before start-up.
    virtual void SetPlatformBaseDirectory(const char *folder) = 0;
    virtual void WrapUp() = 0;
    // The digest text of the mounted packages; nothing computes one, so it is "".
    virtual const char *GetDigest() = 0;
    // The file names of the mounted packages other than game.qar, oldest first.
    virtual void GetMods(zanStr &out, char separator) = 0;
};

namespace zan {
extern zanPakFile *cPakFiles;
}

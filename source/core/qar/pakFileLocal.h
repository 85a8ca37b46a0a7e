// The package file system's one implementation, behind zan::cPakFiles. Only the file system
// itself and its tests include this header; everything else uses zanPakFile.
//
// Each mounted archive gets a record with its entries in central-directory order and a hashed
// name table: the bucket count is the smallest power of two above the entry count (at most
// 32768), so a lookup compares a few names even in an archive of thousands. The records live
// in the "file" zone until Shutdown.
#pragma once

#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "framework/directory/directory.h"
#include "framework/unzip/unzip.h"
#include "framework/zstring.h"

#include <cstdint>

class zanHashData;

class zanPakFileLocal : public zanPakFile {
  public:
    // Entry names and package paths must fit these buffers with their terminator; longer
    // entry names are skipped with a warning, longer package paths cannot be mounted.
    static constexpr int MAX_PATH_LENGTH = 512;
    static constexpr uint32_t MAX_HASH_SIZE = 32768;

    struct pakEntry_t {
        char name[MAX_PATH_LENGTH]; // as the archive stores it: '/' separators, case kept
        uint64_t position;          // central-directory position, to return without a search
        unz_file_info_s info;       // uncompressedSize is the size OpenFile reports
    };

    struct file_t {
        void *handle;               // the zip reader's archive handle
        uint32_t numFiles;          // entries the central directory announces
        char path[MAX_PATH_LENGTH]; // as opened, slashes normalised
        pakEntry_t *files;          // numFiles records; unread ones stay empty and unhashed
        pakEntry_t ***hashLists;    // per bucket, its entries in central-directory order
        uint32_t *hashCounts;       // per bucket, the number of entries
        uint32_t hashSize;          // a power of two, 1 to MAX_HASH_SIZE
        bool userContent;           // mounted from a user-content folder
        file_t *next;               // the next older package
    };

    constexpr zanPakFileLocal() = default;

    void Shutdown() override;
    void LoadUserFiles() override;
    void LoadZipFile(const char *path, bool relativeToBase, bool userContent) override;
    void LoadToRAM() override;
    uint64_t OpenFile(const char *name, unsigned char **data, zanHeapBlock &zone,
                      uint64_t limit = maxFileSize) const override;
    uint64_t OpenExternalFile(const char *name, unsigned char **data,
                              uint64_t limit = maxFileSize) const override;
    bool FileExists(const char *name) const override;
    void GetMatchingFiles(zanArray<zanStr> &list, const char *pattern, filematch_e mode,
                          bool userOnly) override;
    const char *PackageOf(const char *name) const override;
    fileSource_e SourceOf(const char *name) const override;
    void GetMatchingExternalFiles(zanArray<zanStr> &list, const char *folder) override;
    void Init() override;
    void SetPlatformBaseDirectory(const char *folder) override {
        platformBase = folder != nullptr ? folder : "";
    }
    void WrapUp() override {}
    const char *GetDigest() override;
    void GetMods(zanStr &out, char separator) override;

    // h = h * 65599 + byte (signed), with 'A' to 'Z' lowered first, masked with size - 1 (a
    // power of two). Names that differ only in case share a bucket.
    static uint32_t HashFileName(const char *name, int size);
    // The bucket count for an archive of numFiles entries.
    static uint32_t HashSizeFor(uint32_t numFiles);
    void AddArchiveHash(file_t *) {}
    // The command-line switches are looked up once and remembered.
    bool WorkshopActive() const;
    bool RunMapActive() const;
    // Loose files win: developer above 0 without -workshop, or -runmap.
    bool LooseMode() const;

    const file_t *GetPackages() const { return packages; }

    static zanCvar cvarRamDisk; // "sys_qarram"

  private:
    // The newest package's entry of that name, ignoring case; null when none has it.
    const pakEntry_t *FindEntry(const char *name, const file_t **package) const;
    // The whole entry in a new block of the zone; nosize (and a warning) when it is larger than
    // limit or cannot be read back whole.
    uint64_t ReadEntry(const file_t &package, const pakEntry_t &entry, unsigned char **data,
                       zanHeapBlock &zone, uint64_t limit) const;
    // The loose file under the base folder in a new zero-filled block of the zone; nosize when
    // the name leaves the base folder, names no regular file, is a link that leads out of the
    // base folder (warned), or is read short.
    uint64_t ReadLooseFile(const char *name, unsigned char **data, zanHeapBlock &zone, uint64_t limit) const;
    // Lists the regular files below the folder; it enters no folder twice (entered holds those
    // it has, by device and inode) and follows no link out of the base folder. False when the
    // folder is no folder inside the base folder. With refused, the entries passed over that
    // are neither a plain file nor such a folder (a FIFO, a device, a link out or to nothing)
    // go there.
    bool ListLooseFolder(zanArray<zanStr> &list, const zanStr &folder, int depth,
                         zanArray<zanDirectory::folderId_t> &entered, zanArray<zanStr> *refused);
    void BuildNameTable(file_t &package, uint32_t entriesRead);

    file_t *packages = nullptr;
    zanHashData *digest = nullptr;
    bool digestReady = false;
    mutable int workshopActive = -1; // -1 until looked up
    mutable int runMapActive = -1;
    const char *platformBase = ""; // kept by the platform for the whole process
};

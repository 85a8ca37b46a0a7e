#include "core/qar/pakFileLocal.h"

#include "core/commandLine.h"
#include "core/coreWiring.h"
#include "framework/array.h"
#include "framework/directory/directory.h"
#include "framework/diskFile.h"
#include "framework/hash.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

static zanPakFileLocal pakFileLocal;
zanPakFile *zan::cPakFiles = nullptr;

zanPakFile &zanCore::PakFiles() {
    return pakFileLocal;
}

// The foundation's paths (zanStr::FormatPath) join names to this folder.
zanCvar zan::cvarBasePath("zf_basepath", CVF_STRING | CVF_READONLY, "", "Base file path to look for files",
                          [](zanCvar &cvar) { zanStr::SetBasePath(cvar.GetValue()); });

zanCvar zanPakFileLocal::cvarRamDisk("sys_qarram", CVF_BOOL | CVF_CONFIG, "0", "Load all QAR files into RAM");

// Folders nested deeper than this under the base folder are not listed, which bounds the
// walk's stack; links back up the tree are caught by the folders the walk remembers.
static constexpr int MAX_FOLDER_DEPTH = 32;

static bool NamesPackage(const char *text) {
    return strstr(text, ".qar") != nullptr || strstr(text, ".QAR") != nullptr;
}

// The loose path of a name; false for a name that would leave the base folder.
static bool LoosePath(const char *name, zanStr &path) {
    if (!zanStr::FormatCheckedPath(name, path)) {
        zan::cLog->DPrintf("zanPakFileLocal: %s is outside the base folder; not opened\n", name);
        return false;
    }
    return true;
}

// The loose path of a name that is a regular file inside the base folder, links resolved; a
// link that leads out of it is refused (with a warning naming it when warn is set).
static bool LooseRegularFile(const char *name, zanStr &path, bool warn) {
    if (!LoosePath(name, path) || !zanDiskFile::IsRegularFile(path.c_str())) {
        return false;
    }
    if (!zanDiskFile::IsInsideBase(path.c_str())) {
        if (warn) {
            zan::cLog->Warning("zanPakFileLocal: %s leads outside the base folder; not read\n", path.c_str());
        }
        return false;
    }
    return true;
}

// True when the argument at position is a switch's value: a base folder called "run.qar-7" or
// a -setvar value naming a package is no package named on the command line, and mounting it
// would end the start with a fault of a folder the player never meant as one.
static bool IsSwitchValue(int position) {
    struct switch_s {
        const char *name;
        int values;
    };
    static const switch_s switches[] = {
        {"-basepath", 1}, {"-runmap", 1}, {"-width", 1}, {"-height", 1}, {"-setvar", 2}};
    for (const switch_s &option : switches) {
        for (int back = 1; back <= option.values && position - back >= 1; back++) {
            const char *word = zan::cCommandLine->GetArgv(position - back);
            if (word != nullptr && !zanStr::Compare(word, option.name)) {
                return true;
            }
        }
    }
    return false;
}

// A folder named like a file ("v1.2") is not walked, but it is no stranger either.
static bool IsFolderInsideBase(const char *name) {
    zanStr path;
    zanDirectory::folderId_t id = {};
    return zanStr::FormatCheckedPath(name, path) && zanDirectory::Identify(path.c_str(), id) &&
           zanDiskFile::IsInsideBase(path.c_str());
}

uint32_t zanPakFileLocal::HashFileName(const char *name, int size) {
    uint32_t hash = 0;
    for (const char *c = name; *c != '\0'; c++) {
        // Lowered by hand: the runtime's tolower of a negative char is undefined, and bytes
        // above 0x7F must add their signed value like every other hash of the engine.
        const signed char byte = static_cast<signed char>(*c);
        const int lowered = byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
        hash = hash * 65599u + static_cast<uint32_t>(lowered);
    }
    return hash & static_cast<uint32_t>(size - 1);
}

uint32_t zanPakFileLocal::HashSizeFor(uint32_t numFiles) {
    uint32_t size = 1;
    while (size <= numFiles && size < MAX_HASH_SIZE) {
        size <<= 1;
    }
    return size;
}

bool zanPakFileLocal::WorkshopActive() const {
    if (workshopActive < 0) {
        workshopActive = zan::cCommandLine->CheckParam("-workshop") > 0 ? 1 : 0;
    }
    return workshopActive != 0;
}

bool zanPakFileLocal::RunMapActive() const {
    if (runMapActive < 0) {
        runMapActive = zan::cCommandLine->CheckParam("-runmap") > 0 ? 1 : 0;
    }
    return runMapActive != 0;
}

bool zanPakFileLocal::LooseMode() const {
    return (zan::cvarDeveloper.GetBool() && !WorkshopActive()) || RunMapActive();
}

void zanPakFileLocal::Init() {
    const int at = zan::cCommandLine->CheckParam("-basepath");
    const char *folder = at > 0 ? zan::cCommandLine->GetArgv(at + 1) : nullptr;
    if (at > 0 && folder == nullptr) {
        zan::cLog->Warning("zanPakFileLocal::Init: -basepath needs a folder\n");
    }
    if (folder != nullptr) {
        zan::cvarBasePath.Set(folder);
    } else if (zan::cvarBasePath.GetValue()[0] == '\0') {
        zan::cvarBasePath.Set(platformBase);
    }
    if (digest == nullptr) {
        digest = new zanHashData(HASH_SHA1);
    }
    digestReady = false;
    zan::cLog->Printf("File System Initialized\n");
}

void zanPakFileLocal::Shutdown() {
    zan::cLog->Printf("Shutting down file system\n");
    for (file_t *package = packages; package != nullptr; package = package->next) {
        if (package->handle != nullptr) {
            unzClose(package->handle);
            package->handle = nullptr;
        }
    }
    packages = nullptr;
    delete digest;
    digest = nullptr;
    zanPurge(zan::hb_file);
}

void zanPakFileLocal::BuildNameTable(file_t &package, uint32_t entriesRead) {
    package.hashSize = HashSizeFor(package.numFiles);
    const size_t buckets = package.hashSize;
    package.hashCounts = static_cast<uint32_t *>(zanCalloc(buckets * sizeof(uint32_t), zan::hb_file));
    package.hashLists = static_cast<pakEntry_t ***>(zanCalloc(buckets * sizeof(pakEntry_t **), zan::hb_file));
    // Counted first, so each bucket's array is allocated once at its final size.
    for (uint32_t i = 0; i < entriesRead; i++) {
        package.hashCounts[HashFileName(package.files[i].name, static_cast<int>(package.hashSize))]++;
    }
    for (size_t b = 0; b < buckets; b++) {
        if (package.hashCounts[b] > 0) {
            package.hashLists[b] = static_cast<pakEntry_t **>(
                zanCalloc(package.hashCounts[b] * sizeof(pakEntry_t *), zan::hb_file));
            package.hashCounts[b] = 0;
        }
    }
    for (uint32_t i = 0; i < entriesRead; i++) {
        const uint32_t b = HashFileName(package.files[i].name, static_cast<int>(package.hashSize));
        package.hashLists[b][package.hashCounts[b]++] = &package.files[i];
    }
}

void zanPakFileLocal::LoadZipFile(const char *path, bool relativeToBase, bool userContent) {
    zanStr full = relativeToBase ? zanStr::FormatPath(path) : zanStr(path);
    full.NormalizeSlashes();
    zan::cLog->Printf("zanPakFileLocal::LoadZipFile: Loading %s\n", full.c_str());

    void *handle = full.Length() < MAX_PATH_LENGTH ? unzOpen(full.c_str(), false) : nullptr;
    if (handle == nullptr) {
        if (zanDiskFile::IsRegularFile(full.c_str())) {
            zan::cLog->Error("zanPakFileLocal::LoadZipFile: %s is damaged or not a package", full.c_str());
        }
        zan::cLog->Error("zanPakFileLocal::LoadZipFile: Unable to find %s", full.c_str());
    }
    unz_global_info_s global = {};
    if (unzGetGlobalInfo(handle, &global) != UNZ_OK) {
        unzClose(handle);
        return;
    }

    file_t *package = static_cast<file_t *>(zanCalloc(sizeof(file_t), zan::hb_file));
    package->handle = handle;
    zanStr::Strncpy(package->path, full.c_str(), MAX_PATH_LENGTH);
    // The end record holds 16-bit counts, so this never cuts a real archive.
    package->numFiles =
        global.numEntries > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(global.numEntries);
    package->userContent = userContent;
    package->next = packages;
    packages = package;

    if (package->numFiles > 0) {
        package->files = static_cast<pakEntry_t *>(
            zanCalloc(static_cast<size_t>(package->numFiles) * sizeof(pakEntry_t), zan::hb_file));
    }
    uint32_t entriesRead = 0;
    int result = package->numFiles > 0 ? unzGoToFirstFile(handle) : UNZ_END_OF_LIST;
    for (uint32_t i = 0; i < package->numFiles && result == UNZ_OK; i++) {
        unz_file_info_s info = {};
        char name[MAX_PATH_LENGTH];
        if (unzGetCurrentFileInfo(handle, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            break;
        }
        name[sizeof(name) - 1] = '\0';
        unsigned long position = 0;
        if (info.nameLength >= sizeof(name)) {
            // Its name would not fit the table, and no lookup of a shorter name could match it.
            zan::cLog->Warning("zanPakFileLocal::LoadZipFile: skipping an entry of %s whose name is %" PRIu64
                               " bytes long\n",
                               full.c_str(), info.nameLength);
        } else if (unzGetCurrentFileInfoPosition(handle, &position) == UNZ_OK) {
            pakEntry_t &entry = package->files[entriesRead++];
            memcpy(entry.name, name, sizeof(entry.name));
            entry.position = position;
            entry.info = info;
        }
        result = unzGoToNextFile(handle);
    }
    BuildNameTable(*package, entriesRead);
    AddArchiveHash(package);
}

void zanPakFileLocal::LoadUserFiles() {
    // The user-content folders of a store come first; this store offers none, so its step
    // never stops the mounting below (as -uselocalmods would otherwise decide). The packages
    // the player adds here are the user's content then: the level select lists their maps,
    // which it could never do on this store otherwise.
    const int fileSwitch = zan::cCommandLine->CheckParam("-file");
    const int argc = zan::cCommandLine->GetArgc();
    if (fileSwitch > 0) {
        for (int i = fileSwitch + 1; i < argc; i++) {
            const char *argument = zan::cCommandLine->GetArgv(i);
            if (argument == nullptr || argument[0] == '+' || argument[0] == '-') {
                break;
            }
            LoadZipFile(argument, false, true);
        }
    } else {
        for (int i = 1; i < argc; i++) {
            const char *argument = zan::cCommandLine->GetArgv(i);
            if (argument != nullptr && NamesPackage(argument) && !IsSwitchValue(i)) {
                LoadZipFile(argument, false, true);
            }
        }
    }

    zanArray<zanStr> mods;
    zanArray<zanStr> refused;
    zanArray<zanDirectory::folderId_t> entered;
    ListLooseFolder(mods, zanStr("mods/"), 0, entered, &refused);
    // A link out of the base folder, a FIFO or a device is no package of the player's: opening
    // one could wait forever or read what is not theirs, and none may stop the start.
    for (unsigned i = 0; i < refused.Length(); i++) {
        zan::cLog->Warning("zanPakFileLocal::LoadUserFiles: %s is not a file or folder inside the base "
                           "folder; skipped\n",
                           zanStr::FormatPath(refused[i].c_str()).c_str());
    }
    for (unsigned i = 0; i < mods.Length(); i++) {
        if (NamesPackage(mods[i].c_str())) {
            LoadZipFile(mods[i].c_str(), true, true);
        }
    }
}

void zanPakFileLocal::LoadToRAM() {
    if (!cvarRamDisk.GetBool()) {
        return;
    }
    zan::cLog->Printf("Caching QARs to RAM\n");
    for (file_t *package = packages; package != nullptr; package = package->next) {
        if (package->handle != nullptr) {
            unzClose(package->handle);
        }
        // The saved entry positions refer to the central directory, which is the same in the copy.
        package->handle = unzOpen(package->path, true);
        unz_global_info_s global = {};
        if (package->handle == nullptr || unzGetGlobalInfo(package->handle, &global) != UNZ_OK) {
            zan::cLog->Error("zanPakFileLocal::LoadToRAM: Failed to cache %s", package->path);
        }
    }
}

const zanPakFileLocal::pakEntry_t *zanPakFileLocal::FindEntry(const char *name,
                                                              const file_t **package) const {
    for (const file_t *p = packages; p != nullptr; p = p->next) {
        const uint32_t bucket = HashFileName(name, static_cast<int>(p->hashSize));
        for (uint32_t i = 0; i < p->hashCounts[bucket]; i++) {
            const pakEntry_t *entry = p->hashLists[bucket][i];
            if (!zanStr::Compare(entry->name, name)) {
                *package = p;
                return entry;
            }
        }
    }
    return nullptr;
}

uint64_t zanPakFileLocal::ReadEntry(const file_t &package, const pakEntry_t &entry, unsigned char **data,
                                    zanHeapBlock &zone, uint64_t limit) const {
    const uint64_t size = entry.info.uncompressedSize;
    limit = std::min(limit, maxFileSize);
    if (size > limit) {
        zan::cLog->Warning("zanPakFileLocal::OpenFile: %s in %s is %" PRIu64
                           " bytes long, more than the %" PRIu64 " it may have; not read\n",
                           entry.name, package.path, size, limit);
        return nosize;
    }
    // Opened before the buffer is allocated: the reader refuses a size the entry's compressed
    // bytes cannot give, so a damaged entry never costs its claimed size.
    if (unzSetCurrentFileInfoPosition(package.handle, static_cast<unsigned long>(entry.position)) != UNZ_OK ||
        unzOpenCurrentFile(package.handle) != UNZ_OK) {
        zan::cLog->Warning("zanPakFileLocal::OpenFile: %s in %s is damaged\n", entry.name, package.path);
        return nosize;
    }
    unsigned char *buffer = static_cast<unsigned char *>(zanMalloc(static_cast<size_t>(size) + 1, zone));
    uint64_t delivered = 0;
    while (delivered < size) {
        const int got =
            unzReadCurrentFile(package.handle, buffer + delivered, static_cast<unsigned>(size - delivered));
        if (got <= 0) {
            break;
        }
        delivered += static_cast<uint64_t>(got);
    }
    const bool closed = unzCloseCurrentFile(package.handle) == UNZ_OK;
    // A damaged entry must not hand out whatever the heap held as its contents.
    if (!closed || delivered != size) {
        zanFree(buffer);
        zan::cLog->Warning("zanPakFileLocal::OpenFile: %s in %s is damaged\n", entry.name, package.path);
        return nosize;
    }
    buffer[size] = 0;
    *data = buffer;
    return size;
}

uint64_t zanPakFileLocal::ReadLooseFile(const char *name, unsigned char **data, zanHeapBlock &zone,
                                        uint64_t limit) const {
    zanStr path;
    if (!LooseRegularFile(name, path, true)) {
        return nosize;
    }
    // The size is the opened file's own: the file may have changed since it was looked at.
    uint64_t size = 0;
    FILE *file = zanDiskFile::OpenRegularFile(path.c_str(), &size);
    if (file == nullptr) {
        return nosize;
    }
    limit = std::min(limit, maxFileSize);
    if (size > limit) {
        fclose(file);
        zan::cLog->Warning("zanPakFileLocal: %s is %" PRIu64 " bytes long, more than the %" PRIu64
                           " it may have; not read\n",
                           path.c_str(), size, limit);
        return nosize;
    }
    unsigned char *buffer = static_cast<unsigned char *>(zanCalloc(static_cast<size_t>(size) + 1, zone));
    const size_t read = fread(buffer, 1, static_cast<size_t>(size), file);
    fclose(file);
    if (read != size) {
        zanFree(buffer);
        *data = nullptr;
        return nosize;
    }
    *data = buffer;
    return size;
}

uint64_t zanPakFileLocal::OpenExternalFile(const char *name, unsigned char **data, uint64_t limit) const {
    if (name == nullptr || data == nullptr) {
        return nosize;
    }
    return ReadLooseFile(name, data, zan::hb_file, limit);
}

uint64_t zanPakFileLocal::OpenFile(const char *name, unsigned char **data, zanHeapBlock &zone,
                                   uint64_t limit) const {
    if (data == nullptr) {
        return nosize;
    }
    *data = nullptr;
    if (name == nullptr) {
        return nosize;
    }
    // A loose file lands in the caller's zone too, so a zone purge releases it the same way
    // whether the file came loose or from a package.
    if (LooseMode()) {
        const uint64_t size = ReadLooseFile(name, data, zone, limit);
        if (size != nosize) {
            return size;
        }
        *data = nullptr;
    }
    const file_t *package = nullptr;
    const pakEntry_t *entry = FindEntry(name, &package);
    if (entry == nullptr) {
        return nosize;
    }
    return ReadEntry(*package, *entry, data, zone, limit);
}

bool zanPakFileLocal::FileExists(const char *name) const {
    if (name == nullptr) {
        return false;
    }
    if (LooseMode()) {
        zanStr path;
        if (LooseRegularFile(name, path, false)) {
            return true;
        }
    }
    const file_t *package = nullptr;
    return FindEntry(name, &package) != nullptr;
}

const char *zanPakFileLocal::PackageOf(const char *name) const {
    const file_t *package = nullptr;
    if (name == nullptr || FindEntry(name, &package) == nullptr || package == nullptr) {
        return nullptr;
    }
    return package->path;
}

fileSource_e zanPakFileLocal::SourceOf(const char *name) const {
    if (name == nullptr) {
        return FILESOURCE_NONE;
    }
    // The same order as OpenFile's, so the answer is where the bytes a caller gets come from.
    zanStr path;
    if (LooseMode() && LooseRegularFile(name, path, false)) {
        return FILESOURCE_LOOSE;
    }
    const file_t *package = nullptr;
    if (FindEntry(name, &package) == nullptr || package == nullptr) {
        return FILESOURCE_NONE;
    }
    return package->userContent ? FILESOURCE_USER : FILESOURCE_GAME;
}

static bool ListContains(const zanArray<zanStr> &list, const char *name) {
    for (unsigned i = 0; i < list.Length(); i++) {
        if (!zanStr::CompareCase(list[i].c_str(), name)) {
            return true;
        }
    }
    return false;
}

void zanPakFileLocal::GetMatchingFiles(zanArray<zanStr> &list, const char *pattern, filematch_e mode,
                                       bool userOnly) {
    if (pattern == nullptr) {
        return;
    }
    const bool loose = LooseMode();
    if (loose) {
        GetMatchingExternalFiles(list, pattern);
    }
    const size_t patternLength = strlen(pattern);
    for (const file_t *package = packages; package != nullptr; package = package->next) {
        if (package->numFiles == 0 || (userOnly && !package->userContent)) {
            continue;
        }
        for (uint32_t i = 0; i < package->numFiles; i++) {
            const char *name = package->files[i].name;
            const bool matches = mode == FILEMATCH_PREFIX ? strncmp(name, pattern, patternLength) == 0
                                                          : strstr(name, pattern) != nullptr;
            // Names without a '.' are folder records.
            if (!matches || name[0] == '.' || strchr(name, '.') == nullptr) {
                continue;
            }
            if (loose && ListContains(list, name)) {
                continue;
            }
            list.Push(zanStr(name));
        }
    }
}

bool zanPakFileLocal::ListLooseFolder(zanArray<zanStr> &list, const zanStr &folder, int depth,
                                      zanArray<zanDirectory::folderId_t> &entered,
                                      zanArray<zanStr> *refused) {
    zanStr path;
    zanDirectory::folderId_t id = {};
    if (!LoosePath(folder.c_str(), path) || !zanDirectory::Identify(path.c_str(), id) ||
        !zanDiskFile::IsInsideBase(path.c_str())) {
        return false;
    }
    if (depth > MAX_FOLDER_DEPTH) {
        return true;
    }
    // Two links to their own folder would otherwise make the walk open 2^depth folders.
    for (unsigned i = 0; i < entered.Length(); i++) {
        if (entered[i] == id) {
            return true;
        }
    }
    entered.Push(id);
    zanDirectory dir;
    if (!dir.OpenDirectory(path)) {
        return true;
    }
    while (dir.ReadDirectory()) {
        const zanStr name = dir.GetDirectory();
        if (name.IsEmpty() || name[0] == '.') {
            continue;
        }
        zanStr relative(folder);
        relative += name;
        if (name.Contains(".")) {
            // Only what a read would accept: a FIFO named like a package is never mounted.
            zanStr file;
            if (LooseRegularFile(relative.c_str(), file, false)) {
                list.Push(relative);
            } else if (refused != nullptr && !IsFolderInsideBase(relative.c_str())) {
                refused->Push(relative);
            }
            continue;
        }
        // A plain file without an extension is nothing the walk lists; anything else that is
        // not a folder inside the base folder is told about when asked.
        zanStr file;
        const bool plainFile = LoosePath(relative.c_str(), file) && zanDiskFile::IsRegularFile(file.c_str());
        relative += '/';
        if (!ListLooseFolder(list, relative, depth + 1, entered, refused) && !plainFile &&
            refused != nullptr) {
            relative.Truncate(relative.Length() - 1);
            refused->Push(relative);
        }
    }
    return true;
}

void zanPakFileLocal::GetMatchingExternalFiles(zanArray<zanStr> &list, const char *folder) {
    if (folder == nullptr) {
        return;
    }
    zanArray<zanDirectory::folderId_t> entered;
    ListLooseFolder(list, zanStr(folder), 0, entered, nullptr);
}

const char *zanPakFileLocal::GetDigest() {
    // Nothing feeds the digest, so there is never a digest text to give.
    return "";
}

void zanPakFileLocal::GetMods(zanStr &out, char separator) {
    out.Clear();
    for (const file_t *package = packages; package != nullptr; package = package->next) {
        zanStr name(package->path);
        name.StripPath();
        if (!zanStr::Compare(name, "game.qar")) {
            continue;
        }
        if (!out.IsEmpty()) {
            name += separator;
            name += out;
        }
        out = name;
        if (out.Length() > 100) {
            out = "[MODLIST TOO LARGE]";
            return;
        }
    }
}

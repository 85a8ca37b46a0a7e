// Definition managers: the stores of the game's definition files, plain text made of named
// blocks of key/value pairs. Each block becomes a zanDict the game looks up by the block's
// name; numbered tables (zanIndexDefManager) find their blocks by number as well.
//
//     pistol { damage 10 name "Pistol" }           // a named block (defs/ammoInfo.txt and others)
//     shotgun 3 { ammo shells }                    // a numbered one (defs/weaponInfo.txt and others)
//
//     zanIndexDefManager weapons;
//     weapons.LoadFile("defs/weaponInfo.txt");     // through mcpp and the package file system
//     const zanDict *shotgun = weapons.GetEntry(3); // or GetEntry("shotgun")
//
// Keys and values are token texts of any type (strings without their quotes); a key left
// without a value at the end of its block is dropped, a block left open at the end of a file
// ends there. A later block of the same name hides an earlier one, and GetNames lists both.
// A missing file loads nothing (the parser's warning is the only trace); a syntax error is a
// fatal parse error with file, line and column. Blocks live in the "static" zone and are
// never removed. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/dict.h"
#include "framework/hashList.h"
#include "framework/zstring.h"

class zanLexer;

class zanDefManager {
  public:
    zanDefManager() = default;
    // Deletes every block, unless the system is shutting down (the zones go whole then).
    virtual ~zanDefManager();
    zanDefManager(const zanDefManager &) = delete;
    zanDefManager &operator=(const zanDefManager &) = delete;

    // Deletes every block now, also at shutdown: a table that lives for the whole process lets
    // go of its blocks before the zones are purged under them.
    void Clear();

    // Reads blocks from the lexer's text until Process reports its end.
    virtual void Parse(zanLexer *lexer);

    // Without loose, the file through the parser (mcpp, package file system); with loose, the
    // file at the plain path, read without a base folder and without preprocessing.
    void LoadFile(const char *path, bool loose = false);
    void LoadFile(const zanStr &path, bool loose = false);
    // Every file listed under the folder whose name contains the extension anywhere (".txt"
    // when it is null), in list order, each opened through the parser. The folder is listed
    // from the packages (and loose files in loose mode), or with loose from the loose folder
    // under the base folder.
    void LoadFilesInDirectory(const char *folder, const char *extension, bool loose = false);
    void LoadFilesInDirectory(const zanStr &folder, const char *extension, bool loose = false);

    // The block of exactly that name (case-sensitive), the later one of repeats; null if none.
    zanDict *GetEntry(const char *name) const;
    zanDict *GetEntry(const zanStr &name) const;

    // Every block name in the order read, repeats included.
    const zanArray<zanStr> &GetNames() const { return names; }

  protected:
    // A new empty block at the head of the name's bucket; its name is listed in names.
    zanDict *AddBlock(const char *name);
    // '{' (fatal otherwise), then pairs into the block (and into also, when given) up to '}' or
    // the end of the data.
    static void ParseBlock(zanLexer *lexer, zanDict &block, zanDict *also);

    zanHashList<zanDict> entries;
    zanArray<zanStr> names;
};

// Blocks that carry a number after their name. Each block is stored twice, with equal
// dictionaries: once under its number and once under its name, both nodes with name and number.
class zanIndexDefManager : public zanDefManager {
  public:
    // name number { pairs }; a name without a number is fatal ("%s is not a number").
    void Parse(zanLexer *lexer) override;

    using zanDefManager::GetEntry;
    // The block of that number, the later one of repeats; null if none.
    zanDict *GetEntry(int index) const;
    zanHashList<zanDict>::hashKey_t *GetHashKey(int index) const;
    // The largest block number, 0 when there is none above 0.
    int FindHighestIndex() const;
    // The number of the newest block of exactly that name, -1 if none.
    int FindIndex(const char *name) const;
};

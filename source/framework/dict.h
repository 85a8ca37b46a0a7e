// zanDict: the string-to-string dictionary. Every block of a definition file is one, and so are
// damage definitions, the game variables a save keeps and the script API's dictionaries. Typed
// getters read numbers, flags, vectors and numbered lists ("name_1", "name_2", ...) out of the
// text values:
//
//     zanDict &def = *weapons.GetEntry("pistol");
//     int damage;
//     def.GetInt("damage", damage, 10);           // 10 when the key is missing
//     zanArray<zanStr> sounds;
//     def.GetStringList("sound", sounds);         // sound_1, sound_2, ... up to the first gap
//
// Keys may repeat: Add never looks for an existing key, and the one added last is found first
// (SetAdd replaces instead). The getters convert the text on every call as the runtime's atoi,
// atof and strtoull do (a malformed number reads as its leading number, or 0), so code that
// reads a value every tic converts it once at load. A block of a definition file knows where it
// comes from (SetOrigin): its integer and float getters take only a whole decimal number that
// is finite and fits the key's type (an integer's fraction is dropped); anything else ("nan",
// "1e999", "3e9" for an int, "0x10") is refused with a warning naming the file, the entry and
// the key, and the key keeps its default. A value "true" reads as false: flags are
// written 1 or 0. The table grows like zanTMap's (tMap.h) and never shrinks. Not thread-safe.
#pragma once

#include "framework/tMap.h"
#include "framework/zstring.h"

#include <cstddef>
#include <cstdio>

template <class T> class zanArray;
class zanVec3;

// A dictionary entry: key and value texts, with the chain links.
class zanHashKey : public zanHashChainLink<zanHashKey> {
  public:
    zanHashKey() = default;
    zanHashKey(const char *key, const char *value);
    // Copies carry key, value and hash but never the links.
    zanHashKey(const zanHashKey &other) = default;
    zanHashKey &operator=(const zanHashKey &other) = default;

    const zanStr &GetKey() const { return key; }
    const zanStr &GetValue() const { return value; }
    void SetValue(const char *text) { value = text; }

  private:
    zanStr key;
    zanStr value;
};

class zanDict : public zanHashTable<zanHashKey> {
  public:
    zanDict() = default;
    zanDict(const zanDict &other);
    zanDict &operator=(const zanDict &other);

    void Add(const char *key, const char *value);
    void Add(const zanStr &key, const zanStr &value);
    // Replaces the value of an existing key, otherwise adds it.
    void SetAdd(const char *key, const char *value);
    void SetAdd(const zanStr &key, const zanStr &value);
    // Replaces the value of an existing key; a missing key is left missing.
    void SetValue(const char *key, const char *value);
    void SetValue(const zanStr &key, const zanStr &value);

    zanHashKey *Find(const char *key);
    const zanHashKey *Find(const char *key) const;
    zanHashKey *Find(const zanStr &key) { return Find(key.c_str()); }
    const zanHashKey *Find(const zanStr &key) const { return Find(key.c_str()); }
    bool HasKey(const char *key) const { return Find(key) != nullptr; }
    bool HasKey(const zanStr &key) const { return Find(key.c_str()) != nullptr; }

    // Deletes every entry; the buckets stay.
    void Empty() { DeleteNodes(); }
    // Becomes a deep copy of other, bucket for bucket, origin included; copying itself does
    // nothing.
    void Copy(const zanDict &other) {
        CopyTable(other);
        origin = other.origin;
    }

    // The definition file and entry the block was read from, which makes its numbers checked.
    void SetOrigin(const char *file, const char *entry);
    const zanStr &GetOrigin() const { return origin; }

    // Typed getters. Each returns whether the key exists. The forms with a default store it in
    // out first, so out holds the default when the key is missing.
    bool GetString(const char *key, zanStr &out) const; // out untouched when missing
    bool GetString(const zanStr &key, zanStr &out) const { return GetString(key.c_str(), out); }
    bool GetInt(const char *key, int &out, int defaultValue) const;
    bool GetInt(const zanStr &key, int &out, int defaultValue) const;
    bool GetInt(const char *key, unsigned &out, unsigned defaultValue) const;
    bool GetInt(const zanStr &key, unsigned &out, unsigned defaultValue) const;
    // Cut to the output's width.
    bool GetInt(const char *key, short &out, int defaultValue) const;
    bool GetInt(const zanStr &key, short &out, int defaultValue) const;
    bool GetInt(const char *key, unsigned short &out, int defaultValue) const;
    bool GetInt(const zanStr &key, unsigned short &out, int defaultValue) const;
    bool GetInt(const char *key, signed char &out, int defaultValue) const;
    bool GetInt(const zanStr &key, signed char &out, int defaultValue) const;
    bool GetInt(const char *key, unsigned char &out, int defaultValue) const;
    bool GetInt(const zanStr &key, unsigned char &out, int defaultValue) const;
    bool GetUint64(const char *key, unsigned long long &out, unsigned long long defaultValue) const;
    bool GetUint64(const zanStr &key, unsigned long long &out, unsigned long long defaultValue) const;
    bool GetFloat(const char *key, float &out, float defaultValue) const;
    bool GetFloat(const zanStr &key, float &out, float defaultValue) const;
    // True when the value's integer is not 0.
    bool GetBool(const char *key, bool &out, bool defaultValue) const;
    bool GetBool(const zanStr &key, bool &out, bool defaultValue) const;
    // The flag itself; false when the key is missing.
    bool GetBool(const char *key) const;
    bool GetBool(const zanStr &key) const { return GetBool(key.c_str()); }
    // Reads "x y z"; components the value does not supply keep (0, 0, 0) or the default.
    bool GetVector(const char *key, zanVec3 &out) const;
    bool GetVector(const zanStr &key, zanVec3 &out) const;
    bool GetVector(const char *key, zanVec3 &out, const zanVec3 &defaultValue) const;
    bool GetVector(const zanStr &key, zanVec3 &out, const zanVec3 &defaultValue) const;

    // Numbered lists: the values of "name_1", "name_2", ... appended to out (which is not
    // cleared) up to the first missing number; true when "name_1" exists. With an origin, a
    // number the checked read refuses is warned of and read as 0, so the list keeps its places.
    bool GetStringList(const char *name, zanArray<zanStr> &out) const;
    bool GetStringList(const zanStr &name, zanArray<zanStr> &out) const;
    bool GetInt16List(const char *name, zanArray<short> &out) const;
    bool GetInt16List(const zanStr &name, zanArray<short> &out) const;
    bool GetInt32List(const char *name, zanArray<int> &out) const;
    bool GetInt32List(const zanStr &name, zanArray<int> &out) const;
    bool GetFloatList(const char *name, zanArray<float> &out) const;
    bool GetFloatList(const zanStr &name, zanArray<float> &out) const;
    // The numbered values joined into out, separated by separator unless it is 0.
    bool GetJoinedStringList(const char *name, zanStr &out, char separator) const;
    bool GetJoinedStringList(const zanStr &name, zanStr &out, char separator) const;

    // Every key, in bucket order and chain order (repeated keys repeat).
    void GetAllKeyNames(zanArray<zanStr> &out) const;

    // Writes the block as text: header, " name" when name is given, then the entries in bucket
    // order as    key "value"    lines between braces. Without all, empty values are left out.
    void Serialize(FILE *file, const char *header, const char *name, bool all) const;

  private:
    // The key's value converted into out; with an origin, only a number the checked read takes.
    template <class Out> bool GetNumber(const char *key, Out &out, Out defaultValue) const;
    // The text of key converted; with an origin, defaultValue (warned of) for a number the
    // checked read does not take.
    template <class Out> Out ReadNumber(const char *key, const char *text, Out defaultValue) const;
    template <class Out> bool GetNumberList(const char *name, zanArray<Out> &out) const;

    zanStr origin; // "file, entry", empty for a dictionary of no definition file
};

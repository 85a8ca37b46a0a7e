/*
 * Implements a text dictionary: string keys and values in hash chains, with getters that convert a
 * value to a number, flag, vector or list on each call. Lookups go through Find, and the typed
 * getters store the default first, then return whether the key exists. Numbers take a lenient or a
 * strict path in ReadNumber, chosen by whether SetOrigin has named a source, so the origin must be
 * set before the values are read. Lists are not stored as such: they are entries named name_1,
 * name_2 and so on, walked by ForEachNumbered.
 */
#include "framework/dict.h"

#include "framework/array.h"
#include "framework/log.h"
#include "math/vector.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

// The hash is taken once from the key text and kept in the chain link. Find hashes the text it
// looks for with the same function, so the two must stay in step.
zanHashKey::zanHashKey(const char *keyText, const char *valueText)
    : zanHashChainLink(zanStr::Hash(keyText)), key(keyText), value(valueText) {
}

// The base starts as an empty table instead of being copied, so the entries come over through Copy
// alone.
zanDict::zanDict(const zanDict &other) : zanHashTable() {
    Copy(other);
}

zanDict &zanDict::operator=(const zanDict &other) {
    Copy(other);
    return *this;
}

// Does not look for the key first: adding one that is already there makes a second node. Use
// SetAdd to keep keys unique.
void zanDict::Add(const char *key, const char *value) {
    InsertNode(new zanHashKey(key, value));
}

void zanDict::Add(const zanStr &key, const zanStr &value) {
    Add(key.c_str(), value.c_str());
}

// Replaces the value in the node Find returns and adds a node only when there is none, so it never
// creates a duplicate.
void zanDict::SetAdd(const char *key, const char *value) {
    zanHashKey *node = Find(key);
    if (node != nullptr) {
        node->SetValue(value);
    } else {
        Add(key, value);
    }
}

void zanDict::SetAdd(const zanStr &key, const zanStr &value) {
    SetAdd(key.c_str(), value.c_str());
}

// Changes an existing entry only; a missing key is ignored without a report.
void zanDict::SetValue(const char *key, const char *value) {
    zanHashKey *node = Find(key);
    if (node != nullptr) {
        node->SetValue(value);
    }
}

void zanDict::SetValue(const zanStr &key, const zanStr &value) {
    SetValue(key.c_str(), value.c_str());
}

const zanHashKey *zanDict::Find(const char *key) const {
    const size_t hash = zanStr::Hash(key);
    for (const zanHashKey *node = buckets[hash % bucketCount]; node != nullptr; node = node->next) {
        // Different keys can share a bucket, and even a full hash, so the text decides. Comparing
        // the hashes first spares most string compares. The match is case-sensitive, and with
        // duplicate keys the first in the chain wins.
        if (node->hash == hash && strcmp(node->GetKey().c_str(), key) == 0) {
            return node;
        }
    }
    return nullptr;
}

zanHashKey *zanDict::Find(const char *key) {
    // The cast to const picks the other overload; without it this would call itself forever.
    // Dropping const from the result is sound because this object is not const.
    return const_cast<zanHashKey *>(static_cast<const zanDict *>(this)->Find(key));
}

namespace {

// The value of "name_number", or null when that key is missing or cannot be built.
const char *NumberedValue(const zanDict &dict, const char *name, int number) {
    char key[1024];
    const int length = zanStr::SNPrintf(key, sizeof(key), "%s_%i", name, number);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(key) - 1) {
        // A cut key could name a different entry.
        return nullptr;
    }
    const zanHashKey *node = dict.Find(key);
    return node != nullptr ? node->GetValue().c_str() : nullptr;
}

// Calls append with each numbered value and its number in order; true when there was at least
// one.
template <class Append> bool ForEachNumbered(const zanDict &dict, const char *name, Append append) {
    // Numbering starts at 1 and ends at the first gap: with x_1, x_2 and x_4 present, two values
    // are delivered and x_4 is not reached. The number is raised after each value, so it is above
    // 1 exactly when something was found.
    int number = 1;
    for (const char *value = NumberedValue(dict, name, number); value != nullptr;
         value = NumberedValue(dict, name, ++number)) {
        append(value, number);
    }
    return number > 1;
}

} // namespace

// Unlike the typed getters, leaves out untouched when the key is missing.
bool zanDict::GetString(const char *key, zanStr &out) const {
    const zanHashKey *node = Find(key);
    if (node == nullptr) {
        return false;
    }
    out = node->GetValue();
    return true;
}

namespace {

// The typed getters' one shape: the default first, then the converted value when the key exists.
template <class Out, class Default, class Convert>
bool GetConverted(const zanDict &dict, const char *key, Out &out, Default defaultValue, Convert convert) {
    // Converts without the strict checks of ReadNumber, whatever the origin: text that does not
    // parse gives what convert returns for it, not the default.
    out = static_cast<Out>(defaultValue);
    const zanHashKey *node = dict.Find(key);
    if (node == nullptr) {
        return false;
    }
    out = static_cast<Out>(convert(node->GetValue().c_str()));
    return true;
}

int ToInt(const char *text) {
    return atoi(text);
}

// A definition's number: the whole text one finite decimal number (sign, digits, point,
// exponent). A NaN, an infinity, a number past a double's range, the hex and other forms
// strtod also reads, and text after the number all fail.
bool ReadDecimal(const char *text, double &value) {
    const char *end = text;
    while (isdigit(static_cast<unsigned char>(*end)) || *end == '+' || *end == '-' || *end == '.' ||
           *end == 'e' || *end == 'E') {
        end++;
    }
    // Empty text fails here, and so does anything with another character in it, such as "0x10",
    // "inf", "nan" or a leading space.
    if (end == text || *end != '\0') {
        return false;
    }
    char *read = nullptr;
    value = strtod(text, &read);
    // The scan checks characters, not their order: "1-2" passes it, but strtod stops at the minus
    // and the ends differ. "1e999" is read whole but becomes an infinity, which the second test
    // refuses.
    return read == end && std::isfinite(value);
}

// Whole numbers drop their fraction toward zero, as atoi does; a float must stay finite.
template <class Out> bool FitsType(double value, Out &out) {
    if constexpr (std::is_floating_point_v<Out>) {
        if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<Out>::max()))) {
            return false;
        }
        out = static_cast<Out>(value);
    } else {
        // The fraction goes before the range check, so 255.9 fits an unsigned char as 255 and -0.5
        // fits an unsigned type as 0. The check must come before the cast, which is undefined for
        // a value out of range. The limits of types up to 32 bits are exact in a double; those of
        // 64-bit types are not.
        const double whole = std::trunc(value);
        if (!(whole >= static_cast<double>(std::numeric_limits<Out>::min()) &&
              whole <= static_cast<double>(std::numeric_limits<Out>::max()))) {
            return false;
        }
        out = static_cast<Out>(whole);
    }
    return true;
}

template <class Out> zanStr RangeText() {
    if constexpr (std::is_floating_point_v<Out>) {
        return "a finite number";
    } else {
        // Widening to long long lets one format serve every integer type and prints the char types
        // as numbers: a signed char gives "a number from -128 to 127".
        return zanStr::Format("a number from %lld to %lld",
                              static_cast<long long>(std::numeric_limits<Out>::min()),
                              static_cast<long long>(std::numeric_limits<Out>::max()));
    }
}

template <class Out> zanStr ValueText(Out value) {
    if constexpr (std::is_floating_point_v<Out>) {
        return zanStr::Format("%g", static_cast<double>(value));
    } else {
        return zanStr::Format("%lld", static_cast<long long>(value));
    }
}

} // namespace

// Turns on the strict reading in ReadNumber. The text is never empty after this call, even with
// both arguments null, since ", entry " remains.
void zanDict::SetOrigin(const char *file, const char *entry) {
    origin = zanStr::Format("%s, entry %s", file != nullptr ? file : "", entry != nullptr ? entry : "");
}

template <class Out> Out zanDict::ReadNumber(const char *key, const char *text, Out defaultValue) const {
    // Without an origin the text is read leniently: "12abc" gives 12 and "abc" gives 0, not the
    // default. With an origin both are refused with a warning and the default is returned.
    if (origin.IsEmpty()) {
        if constexpr (std::is_floating_point_v<Out>) {
            return static_cast<Out>(atof(text));
        } else {
            return static_cast<Out>(ToInt(text));
        }
    }
    double value = 0.0;
    Out converted{};
    if (ReadDecimal(text, value) && FitsType(value, converted)) {
        return converted;
    }
    // The temporary strings live until the call ends, so their c_str pointers stay valid for it.
    zan::cLog->Warning("%s: %s \"%s\" is not %s; the default %s is kept\n", origin.c_str(), key, text,
                       RangeText<Out>().c_str(), ValueText(defaultValue).c_str());
    return defaultValue;
}

// True means the key exists, not that its text was good: a refused number still returns true, with
// the default in out.
template <class Out> bool zanDict::GetNumber(const char *key, Out &out, Out defaultValue) const {
    out = defaultValue;
    const zanHashKey *node = Find(key);
    if (node == nullptr) {
        return false;
    }
    out = ReadNumber(key, node->GetValue().c_str(), defaultValue);
    return true;
}

template <class Out> bool zanDict::GetNumberList(const char *name, zanArray<Out> &out) const {
    return ForEachNumbered(*this, name, [this, name, &out](const char *value, int number) {
        // The key is built again so that a warning can name the exact entry. A refused element is
        // pushed as 0, which keeps later elements at their places. Values are appended; the list
        // is not emptied first.
        const zanStr key = zanStr::Format("%s_%d", name, number);
        out.Push(ReadNumber(key.c_str(), value, Out{}));
    });
}

bool zanDict::GetInt(const char *key, int &out, int defaultValue) const {
    return GetNumber(key, out, defaultValue);
}
bool zanDict::GetInt(const zanStr &key, int &out, int defaultValue) const {
    return GetInt(key.c_str(), out, defaultValue);
}
bool zanDict::GetInt(const char *key, unsigned &out, unsigned defaultValue) const {
    return GetNumber(key, out, defaultValue);
}
bool zanDict::GetInt(const zanStr &key, unsigned &out, unsigned defaultValue) const {
    return GetInt(key.c_str(), out, defaultValue);
}
bool zanDict::GetInt(const char *key, short &out, int defaultValue) const {
    // The default is narrowed to the target type before use, so it should lie within that type's
    // range.
    return GetNumber(key, out, static_cast<short>(defaultValue));
}
bool zanDict::GetInt(const zanStr &key, short &out, int defaultValue) const {
    return GetInt(key.c_str(), out, defaultValue);
}
bool zanDict::GetInt(const char *key, unsigned short &out, int defaultValue) const {
    return GetNumber(key, out, static_cast<unsigned short>(defaultValue));
}
bool zanDict::GetInt(const zanStr &key, unsigned short &out, int defaultValue) const {
    return GetInt(key.c_str(), out, defaultValue);
}
bool zanDict::GetInt(const char *key, signed char &out, int defaultValue) const {
    return GetNumber(key, out, static_cast<signed char>(defaultValue));
}
bool zanDict::GetInt(const zanStr &key, signed char &out, int defaultValue) const {
    return GetInt(key.c_str(), out, defaultValue);
}
bool zanDict::GetInt(const char *key, unsigned char &out, int defaultValue) const {
    return GetNumber(key, out, static_cast<unsigned char>(defaultValue));
}
bool zanDict::GetInt(const zanStr &key, unsigned char &out, int defaultValue) const {
    return GetInt(key.c_str(), out, defaultValue);
}

bool zanDict::GetUint64(const char *key, unsigned long long &out, unsigned long long defaultValue) const {
    // Parsed as an integer rather than through a double, which holds whole numbers exactly only up
    // to 2^53.
    return GetConverted(*this, key, out, defaultValue,
                        [](const char *text) { return strtoull(text, nullptr, 10); });
}
bool zanDict::GetUint64(const zanStr &key, unsigned long long &out, unsigned long long defaultValue) const {
    return GetUint64(key.c_str(), out, defaultValue);
}

bool zanDict::GetFloat(const char *key, float &out, float defaultValue) const {
    return GetNumber(key, out, defaultValue);
}
bool zanDict::GetFloat(const zanStr &key, float &out, float defaultValue) const {
    return GetFloat(key.c_str(), out, defaultValue);
}

bool zanDict::GetBool(const char *key, bool &out, bool defaultValue) const {
    // Only a leading nonzero number counts as true: "1" and "-1" do, while "0", "true" and empty
    // text do not.
    return GetConverted(*this, key, out, defaultValue, [](const char *text) { return atoi(text) != 0; });
}
bool zanDict::GetBool(const zanStr &key, bool &out, bool defaultValue) const {
    return GetBool(key.c_str(), out, defaultValue);
}

bool zanDict::GetBool(const char *key) const {
    bool flag;
    // The flag needs no initial value, because GetBool stores the default before it looks up the
    // key.
    return GetBool(key, flag, false) && flag;
}

bool zanDict::GetVector(const char *key, zanVec3 &out) const {
    return GetVector(key, out, zanVec3(0.0f, 0.0f, 0.0f));
}

bool zanDict::GetVector(const zanStr &key, zanVec3 &out) const {
    return GetVector(key.c_str(), out);
}

// Components missing from the text keep their defaults: "1 2" with a default of (5, 5, 5) gives
// (1, 2, 5), and the result is still true.
bool zanDict::GetVector(const char *key, zanVec3 &out, const zanVec3 &defaultValue) const {
    out = defaultValue;
    const zanHashKey *node = Find(key);
    if (node == nullptr) {
        return false;
    }
    // sscanf stores each component it reads and stops at the first it cannot.
    sscanf(node->GetValue().c_str(), "%f %f %f", &out.x, &out.y, &out.z);
    return true;
}

bool zanDict::GetVector(const zanStr &key, zanVec3 &out, const zanVec3 &defaultValue) const {
    return GetVector(key.c_str(), out, defaultValue);
}

bool zanDict::GetStringList(const char *name, zanArray<zanStr> &out) const {
    return ForEachNumbered(*this, name, [&out](const char *value, int) { out.Push(zanStr(value)); });
}

bool zanDict::GetStringList(const zanStr &name, zanArray<zanStr> &out) const {
    return GetStringList(name.c_str(), out);
}

bool zanDict::GetInt16List(const char *name, zanArray<short> &out) const {
    return GetNumberList(name, out);
}

bool zanDict::GetInt16List(const zanStr &name, zanArray<short> &out) const {
    return GetInt16List(name.c_str(), out);
}

bool zanDict::GetInt32List(const char *name, zanArray<int> &out) const {
    return GetNumberList(name, out);
}

bool zanDict::GetInt32List(const zanStr &name, zanArray<int> &out) const {
    return GetInt32List(name.c_str(), out);
}

bool zanDict::GetFloatList(const char *name, zanArray<float> &out) const {
    return GetNumberList(name, out);
}

bool zanDict::GetFloatList(const zanStr &name, zanArray<float> &out) const {
    return GetFloatList(name.c_str(), out);
}

// Replaces out, unlike the list getters, which append. A separator of 0 joins the values with
// nothing between them.
bool zanDict::GetJoinedStringList(const char *name, zanStr &out, char separator) const {
    out = "";
    const bool found = ForEachNumbered(*this, name, [&out, separator](const char *value, int) {
        out += value;
        if (separator != '\0') {
            out += separator;
        }
    });
    // Each value was followed by a separator, so exactly one is surplus at the end: "a" and "b"
    // with a comma make "a,b," and then "a,b". The length test guards the index when no value was
    // found.
    if (separator != '\0' && out.Length() > 0 && out[out.Length() - 1] == separator) {
        out.Truncate(static_cast<size_t>(out.Length() - 1));
    }
    return found;
}

bool zanDict::GetJoinedStringList(const zanStr &name, zanStr &out, char separator) const {
    return GetJoinedStringList(name.c_str(), out, separator);
}

// Names come in bucket order, not in the order they were added, and a key held by two nodes is
// listed twice. They are appended to out.
void zanDict::GetAllKeyNames(zanArray<zanStr> &out) const {
    for (size_t b = 0; b < bucketCount; b++) {
        for (const zanHashKey *node = buckets[b]; node != nullptr; node = node->next) {
            out.Push(node->GetKey());
        }
    }
}

// Writes the header, the optional name and a braced block with one key and quoted value per line,
// in bucket order. Entries with an empty value are left out unless all is set. The file stays open
// for the caller.
void zanDict::Serialize(FILE *file, const char *header, const char *name, bool all) const {
    fprintf(file, "%s", header);
    if (name != nullptr) {
        fprintf(file, " %s", name);
    }
    fprintf(file, "\n{\n");
    for (size_t b = 0; b < bucketCount; b++) {
        for (const zanHashKey *node = buckets[b]; node != nullptr; node = node->next) {
            if (!all && node->GetValue().IsEmpty()) {
                continue;
            }
            fprintf(file, "    %s \"%s\"\n", node->GetKey().c_str(), node->GetValue().c_str());
        }
    }
    fprintf(file, "}\n\n");
}

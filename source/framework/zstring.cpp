/*
 * Implements the engine's byte string with its formatting, path, hash and number helpers, and a
 * decoder that turns UTF-8 into 32-bit characters. A string is a heap buffer and three numbers:
 * m_length, the bytes before the closing zero; m_bufferSize, the size in use, in steps of 32; and
 * m_capacity, the size allocated. Copies go through CopyNew and growing appends through
 * AppendGrowing, and both reach MoveToAllocation when the capacity is too small. Bytes from
 * m_bufferSize to m_capacity are kept zero, which the growing code relies on. A moved-from string
 * has a null buffer and zero sizes.
 */
#include "framework/zstring.h"

#include "framework/array.h"
#include "framework/assertion.h"
#include "framework/dict.h"
#include "framework/diskFile.h"
#include "framework/log.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int kGrowStep = zanStr::growStep;
constexpr int kFormatBufferSize = 1024;

// For a size that already counts the closing zero: 33 gives 64, while 32 stays 32. The mask works
// only because the step is a power of two.
int RoundUpToStep(int size) {
    return (size + kGrowStep - 1) & ~(kGrowStep - 1);
}

// Growth rule for text that must hold n characters: the smallest multiple of 32 above n.
int SizeForLength(int n) {
    // A length of 31 gives 32, but 32 gives 64, since the closing zero needs a byte of its own.
    return (n & ~(kGrowStep - 1)) + kGrowStep;
}

// The allocation for a buffer that must reach size bytes from an allocation of capacity bytes:
// twice as large, so appends copy each byte a bounded number of times, but no more than the
// longest string needs.
int CapacityFor(int size, int capacity) {
    constexpr int kLargest = (zanStr::maxLength + 1 + kGrowStep - 1) & ~(kGrowStep - 1);
    // Comparing with half the largest size keeps capacity * 2 from overflowing. A capacity of 64
    // and a size of 96 give 128; a size above the doubled capacity is taken as it is.
    const int doubled = capacity < kLargest / 2 ? capacity * 2 : kLargest;
    return size > doubled ? size : doubled;
}

// The engine's fatal error: it does not return.
void TooLong(int64_t length) {
    zan::cLog->Error("zanStr: %lld bytes is longer than the %d a string may hold\n",
                     static_cast<long long>(length), zanStr::maxLength);
}

// Takes 64 bits so that a caller can pass a sum of two lengths that would overflow an int.
void CheckLength(int64_t length) {
    if (length > zanStr::maxLength) {
        TooLong(length);
    }
}

int TextLength(const char *text) {
    if (text == nullptr) {
        return 0;
    }
    const size_t length = strlen(text);
    if (length > static_cast<size_t>(zanStr::maxLength)) {
        TooLong(static_cast<int64_t>(length));
    }
    return static_cast<int>(length);
}

// The 27 characters Windows-1252 puts in 0x80-0x9F, sorted by code point.
struct cp1252char_t {
    uint32_t codePoint;
    unsigned char byte;
};
// UTF8CharToString stops at the first larger code point and tests the range 338 to 8482
// beforehand, so a new entry must keep the order, and one outside the range needs those bounds
// changed.
const cp1252char_t cp1252chars[] = {
    {338, 0x8C},  {339, 0x9C},  {352, 0x8A},  {353, 0x9A},  {376, 0x9F},  {381, 0x8E},  {382, 0x9E},
    {402, 0x83},  {710, 0x88},  {732, 0x98},  {8211, 0x96}, {8212, 0x97}, {8216, 0x91}, {8217, 0x92},
    {8218, 0x82}, {8220, 0x93}, {8221, 0x94}, {8222, 0x84}, {8224, 0x86}, {8225, 0x87}, {8226, 0x95},
    {8230, 0x85}, {8240, 0x89}, {8249, 0x8B}, {8250, 0x9B}, {8364, 0x80}, {8482, 0x99},
};

// Format and FormatVA have separate rings, so a result lasts until the fourth later call of the
// same function. Slots and indexes are shared by all callers and take no lock.
char formatRing[4][kFormatBufferSize];
int formatRingIndex = 0;
char formatVARing[4][kFormatBufferSize];
int formatVARingIndex = 0;

// One slot of a ring: an encoding error leaves it empty rather than showing the text of a call
// four calls back.
const char *FormatIntoRing(char (&ring)[4][kFormatBufferSize], int &index, const char *format, va_list args) {
    char *buffer = ring[index];
    // The mask wraps 3 back to 0 and fits only a ring of four.
    index = (index + 1) & 3;
    zanStr::VSNPrintf(buffer, kFormatBufferSize, format, args);
    return buffer;
}

// Marks the bytes of set in a 256-entry table; the table lives on the caller's stack so that
// Replace and ReplaceNot work on any thread.
void MarkSet(bool (&inSet)[256], const char *set) {
    memset(inSet, 0, sizeof(inSet));
    if (set == nullptr) {
        return;
    }
    for (const char *p = set; *p != 0; p++) {
        inSet[static_cast<unsigned char>(*p)] = true;
    }
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

// The buffer must be null before Init, which deletes what m_pBuffer holds. The constructors that
// delegate here start with 32 zeroed bytes.
zanStr::zanStr() : m_pBuffer(nullptr), m_length(0), m_bufferSize(0), m_capacity(0) {
    Init();
}

zanStr::zanStr(const char *text) : zanStr() {
    if (text != nullptr) {
        CopyNew(text, TextLength(text));
    }
}

// Takes count bytes without looking for a zero, so text must have that many; a negative count
// gives an empty string through CopyNew.
zanStr::zanStr(const char *text, int count) : zanStr() {
    if (text != nullptr) {
        CopyNew(text, count);
    }
}

zanStr::zanStr(const zanStr &other) : zanStr() {
    if (other.m_pBuffer != nullptr) {
        CopyNew(other.m_pBuffer, other.m_length);
    }
}

zanStr::zanStr(const zanStr &other, size_t pos, size_t count) : zanStr() {
    const size_t length = static_cast<size_t>(other.m_length);
    if (other.m_pBuffer == nullptr || pos > length) {
        return;
    }
    // Comparing count with what is left avoids pos + count, which could wrap. With 10 characters,
    // pos 7 and count 5 give the last 3.
    const size_t available = length - pos;
    CopyNew(other.m_pBuffer + pos, static_cast<int>(count < available ? count : available));
}

// Leaves the other string without a buffer, so its destructor deletes null. Methods that use
// m_pBuffer must therefore test it or be kept away from it by a length of 0.
zanStr::zanStr(zanStr &&other) noexcept
    : m_pBuffer(other.m_pBuffer), m_length(other.m_length), m_bufferSize(other.m_bufferSize),
      m_capacity(other.m_capacity) {
    other.m_pBuffer = nullptr;
    other.m_length = 0;
    other.m_bufferSize = 0;
    other.m_capacity = 0;
}

zanStr::~zanStr() {
    delete[] m_pBuffer;
}

zanStr &zanStr::operator=(const zanStr &other) {
    if (other.m_pBuffer == nullptr) {
        CopyNew("", 0);
    } else {
        CopyNew(other.m_pBuffer, other.m_length);
    }
    return *this;
}

// The text may lie inside this string, as in s = s.c_str() + 3: it is then shorter than the
// buffer, so CopyNew does not reallocate, and its memmove copes with the overlap.
zanStr &zanStr::operator=(const char *text) {
    CopyNew(text != nullptr ? text : "", TextLength(text));
    return *this;
}

zanStr &zanStr::operator=(zanStr &&other) noexcept {
    // Equal buffers mean self-assignment or two strings without one; in the first case, going on
    // would free the buffer about to be taken.
    if (m_pBuffer == other.m_pBuffer) {
        return *this;
    }
    delete[] m_pBuffer;
    m_pBuffer = other.m_pBuffer;
    m_length = other.m_length;
    m_bufferSize = other.m_bufferSize;
    m_capacity = other.m_capacity;
    other.m_pBuffer = nullptr;
    other.m_length = 0;
    other.m_bufferSize = 0;
    other.m_capacity = 0;
    return *this;
}

zanStr &zanStr::operator=(bool value) {
    return *this = (value ? "true" : "false");
}

void zanStr::Copy(const zanStr &other) {
    *this = other;
}

void zanStr::Copy(const zanStr &other, int count) {
    if (count < 0) {
        count = 0;
    }
    if (count > other.m_length) {
        count = other.m_length;
    }
    CopyNew(other.m_pBuffer != nullptr ? other.m_pBuffer : "", count);
}

void zanStr::Init() {
    delete[] m_pBuffer;
    m_pBuffer = new char[kGrowStep]();
    m_length = 0;
    m_bufferSize = kGrowStep;
    m_capacity = kGrowStep;
}

// The buffer grows only when count reaches m_bufferSize: 31 characters fit in 32 bytes, 32 do not.
// Without growth, bytes of a longer old text stay behind the closing zero, so only m_length and
// that zero mark the end.
void zanStr::CopyNew(const char *text, int count) {
    if (count < 0 || text == nullptr) {
        count = 0;
        text = "";
    }
    CheckLength(count);
    if (count >= m_bufferSize) {
        // The source cannot lie in the old buffer: it would then hold fewer characters.
        Grow(SizeForLength(count), false);
    }
    memmove(m_pBuffer, text, static_cast<size_t>(count));
    m_pBuffer[count] = 0;
    m_length = count;
}

// Allocates exactly newSize, so it can shrink as well as grow. With keep, text that no longer fits
// is cut to leave room for the closing zero: 50 characters moved to 32 bytes keep 31.
void zanStr::Reallocate(int newSize, bool keep) {
    CheckLength(static_cast<int64_t>(newSize) - 1);
    char *buffer = new char[newSize]();
    if (keep && m_pBuffer != nullptr) {
        const int kept = m_length < newSize ? m_length : newSize - 1;
        memcpy(buffer, m_pBuffer, static_cast<size_t>(kept));
        m_length = kept;
    } else {
        m_length = 0;
    }
    delete[] m_pBuffer;
    m_pBuffer = buffer;
    m_bufferSize = newSize;
    m_capacity = newSize;
}

// Joins kept bytes of the old text and count bytes of the new one, then fills up with zeros. The
// old buffer is freed last because text may point into it. The caller sets m_length and
// m_bufferSize, and must pass a capacity above kept + count so that a closing zero remains.
void zanStr::MoveToAllocation(int capacity, int kept, const char *text, int count) {
    char *buffer = new char[capacity];
    if (kept > 0) {
        memcpy(buffer, m_pBuffer, static_cast<size_t>(kept));
    }
    if (count > 0) {
        memcpy(buffer + kept, text, static_cast<size_t>(count));
    }
    memset(buffer + kept + count, 0, static_cast<size_t>(capacity - kept - count));
    delete[] m_pBuffer;
    m_pBuffer = buffer;
    m_capacity = capacity;
}

// Uses the present allocation when it is large enough. Otherwise only growth that keeps the text
// doubles: from a capacity of 128, a newSize of 160 allocates 256 with keep and 160 without.
void zanStr::Grow(int newSize, bool keep) {
    CheckLength(static_cast<int64_t>(newSize) - 1);
    if (newSize > m_capacity) {
        // Text is kept only when asked: a copy that replaces it does not need the old bytes.
        const int kept = keep && m_pBuffer != nullptr ? m_length : 0;
        MoveToAllocation(keep ? CapacityFor(newSize, m_capacity) : newSize, kept, nullptr, 0);
        m_length = kept;
    } else {
        // The allocation past the old buffer is zero already; what a caller may have left past
        // the text inside the old buffer is cleared, as a new buffer would have it.
        const int from = keep ? m_length : 0;
        memset(m_pBuffer + from, 0, static_cast<size_t>(m_bufferSize - from));
        m_length = from;
    }
    m_bufferSize = newSize;
}

// Makes room for size bytes, closing zero included, and never shrinks. A buffer already large
// enough is left alone, so its text stays even with keep false.
void zanStr::CheckSize(int size, bool keep) {
    if (size > 0 && size > m_bufferSize) {
        CheckLength(static_cast<int64_t>(size) - 1);
        Grow(RoundUpToStep(size), keep);
    }
}

// Unlike CheckSize, reallocates even when the size already fits, which is how a string gives
// memory back. A size of 0 or less does nothing.
void zanStr::Resize(int size, bool keep) {
    if (size > 0) {
        CheckLength(static_cast<int64_t>(size) - 1);
        Reallocate(RoundUpToStep(size), keep);
    }
}

void zanStr::Clear() {
    if (m_pBuffer != nullptr) {
        memset(m_pBuffer, 0, static_cast<size_t>(m_bufferSize));
    }
    m_length = 0;
}

// With 30 characters in 32 bytes, adding 5 makes 35 and needs a size of 64. If the capacity is 32
// the text moves to a new allocation of 64; if it is 64 or more, only m_bufferSize rises.
void zanStr::AppendGrowing(const char *text, int count) {
    if (text == nullptr || count <= 0) {
        return;
    }
    // Must come before newLength is formed, since the sum of two lengths can overflow an int.
    if (!CanAppend(m_length, count)) {
        TooLong(static_cast<int64_t>(m_length) + count);
    }
    const int newLength = m_length + count;
    const int newSize = newLength >= m_bufferSize ? SizeForLength(newLength) : m_bufferSize;
    if (newSize > m_capacity) {
        // The text may lie in the buffer being replaced (s += s): it is copied from the old
        // buffer before that is freed.
        MoveToAllocation(CapacityFor(newSize, m_capacity), m_pBuffer != nullptr ? m_length : 0, text, count);
        m_bufferSize = newSize;
    } else {
        // Growing inside the allocation: the bytes past the old buffer are zero already, and
        // the new text covers everything from the old length to the old buffer's end.
        m_bufferSize = newSize;
        memmove(m_pBuffer + m_length, text, static_cast<size_t>(count));
    }
    m_length = newLength;
    m_pBuffer[m_length] = 0;
}

int zanStr::RefuseLength(size_t length) {
    TooLong(static_cast<int64_t>(length));
    return 0;
}

zanStr zanStr::operator+(const zanStr &other) const {
    zanStr result(*this);
    result += other;
    return result;
}

zanStr zanStr::operator+(const char *text) const {
    zanStr result(*this);
    result += text;
    return result;
}

zanStr zanStr::operator+(bool value) const {
    zanStr result(*this);
    result += value;
    return result;
}

zanStr zanStr::operator+(int value) const {
    char number[16];
    SNPrintf(number, sizeof(number), "%i", value);
    zanStr result(*this);
    result += number;
    return result;
}

zanStr zanStr::operator+(float value) const {
    char number[64]; // "%f" of the largest float needs 46
    SNPrintf(number, sizeof(number), "%f", static_cast<double>(value));
    zanStr result(*this);
    result += number;
    return result;
}

// Orders by byte value with case counting, so 'Z' comes before 'a'.
bool zanStr::operator<(const zanStr &other) const {
    return strcmp(c_str(), other.c_str()) < 0;
}

// True means the texts differ, not that they match; CompareCase follows the same rule. Null counts
// as empty text. A shorter text meets a non-zero byte with its closing zero and leaves the loop
// there, so neither is read past its end.
bool zanStr::Compare(const char *a, const char *b) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a != nullptr ? a : "");
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b != nullptr ? b : "");
    for (;; p++, q++) {
        if (tolower(*p) != tolower(*q)) {
            return true;
        }
        if (*p == 0) {
            return false;
        }
    }
}

bool zanStr::Compare(const zanStr &a, const zanStr &b) {
    return Compare(a.c_str(), b.c_str());
}

bool zanStr::CompareCase(const char *a, const char *b) {
    return strcmp(a != nullptr ? a : "", b != nullptr ? b : "") != 0;
}

bool zanStr::CompareCase(const zanStr &a, const zanStr &b) {
    return CompareCase(a.c_str(), b.c_str());
}

bool zanStr::Contains(const char *text, const char *pattern) {
    return IndexOf(text, pattern) >= 0;
}

bool zanStr::Contains(const char *pattern) const {
    return IndexOf(c_str(), pattern) >= 0;
}

bool zanStr::Contains(const zanStr &pattern) const {
    return IndexOf(c_str(), pattern.c_str()) >= 0;
}

// Gives a byte offset, or -1 for no match or a null argument. An empty pattern matches at 0, as
// strstr defines it, so Contains is then true.
int zanStr::IndexOf(const char *text, const char *pattern) {
    if (text == nullptr || pattern == nullptr) {
        return -1;
    }
    const char *found = strstr(text, pattern);
    return found != nullptr ? static_cast<int>(found - text) : -1;
}

int zanStr::IndexOf(const char *pattern) const {
    return IndexOf(c_str(), pattern);
}

int zanStr::IndexOf(const zanStr &pattern) const {
    return IndexOf(c_str(), pattern.c_str());
}

// The offset counts from the start of the string, not from the starting point. A start at or past
// the end gives -1 before the buffer is touched, which also covers a moved-from string.
int zanStr::Find(const char *pattern, size_t from) const {
    if (pattern == nullptr || from >= static_cast<size_t>(m_length)) {
        return -1;
    }
    const char *found = strstr(m_pBuffer + from, pattern);
    return found != nullptr ? static_cast<int>(found - m_pBuffer) : -1;
}

int zanStr::Find(const zanStr &pattern, size_t from) const {
    return Find(pattern.c_str(), from);
}

int zanStr::FindFirstOf(const char *set, size_t from) const {
    bool inSet[256];
    MarkSet(inSet, set);
    for (size_t i = from; i < static_cast<size_t>(m_length); i++) {
        if (inSet[static_cast<unsigned char>(m_pBuffer[i])]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A null or empty set marks nothing, so the result is the starting index if that lies inside the
// text, where FindFirstOf gives -1.
int zanStr::FindFirstNotOf(const char *set, size_t from) const {
    bool inSet[256];
    MarkSet(inSet, set);
    for (size_t i = from; i < static_cast<size_t>(m_length); i++) {
        if (!inSet[static_cast<unsigned char>(m_pBuffer[i])]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int zanStr::FindLastOf(char c) const {
    for (int i = m_length - 1; i >= 0; i--) {
        if (m_pBuffer[i] == c) {
            return i;
        }
    }
    return -1;
}

zanStr zanStr::Substr(int start, int count) const {
    // A negative start (an IndexOf that found nothing) would read before the buffer.
    if (start < 0 || count <= 0 || start >= m_length) {
        return zanStr();
    }
    // Comparing count with the rest, not start + count with the length, cannot overflow for a very
    // large count.
    const int available = m_length - start;
    return zanStr(m_pBuffer + start, count < available ? count : available);
}

zanStr zanStr::Mid(size_t pos, size_t count) const {
    return zanStr(*this, pos, count);
}

// Appends the text first, only to gain the room and the new length, then shifts the tail and fills
// the gap: "abcd" with "XY" at 1 goes from "abcdXY" to "abcbcd" to "aXYbcd". The shift needs
// memmove because a tail longer than the text overlaps its new place.
void zanStr::Insert(const char *text, int pos) {
    if (text == nullptr || pos < 0 || pos > m_length) {
        return;
    }
    // The text may be part of this string; take it before the buffer moves.
    const zanStr inserted(text);
    const int count = inserted.m_length;
    if (count == 0) {
        return;
    }
    const int tail = m_length - pos;
    AppendBytes(inserted.m_pBuffer, count); // grows, and leaves room at the end
    memmove(m_pBuffer + pos + count, m_pBuffer + pos, static_cast<size_t>(tail));
    memcpy(m_pBuffer + pos, inserted.m_pBuffer, static_cast<size_t>(count));
}

void zanStr::Truncate(size_t pos) {
    if (pos < static_cast<size_t>(m_length)) {
        memset(m_pBuffer + pos, 0, static_cast<size_t>(m_bufferSize) - pos);
        m_length = static_cast<int>(pos);
    }
}

void zanStr::Erase(size_t pos, size_t count) {
    const size_t length = static_cast<size_t>(m_length);
    if (count == 0 || pos >= length) {
        return;
    }
    if (count == npos) {
        Truncate(pos);
        return;
    }
    // For "abcdef" with pos 1 and count 2, end is 3: "def" and its zero move to 1, then the 2
    // bytes from 5 on are cleared, leaving "adef". The comparison avoids pos + count, which could
    // wrap.
    const size_t end = count < length - pos ? pos + count : length;
    const size_t removed = end - pos;
    memmove(m_pBuffer + pos, m_pBuffer + end, length - end + 1);
    memset(m_pBuffer + length - removed + 1, 0, removed);
    m_length -= static_cast<int>(removed);
}

int zanStr::Replace(const char *set, char with) {
    bool inSet[256];
    MarkSet(inSet, set);
    int replaced = 0;
    for (int i = 0; i < m_length; i++) {
        if (inSet[static_cast<unsigned char>(m_pBuffer[i])]) {
            m_pBuffer[i] = with;
            replaced++;
        }
    }
    return replaced;
}

// MarkSet never marks the zero byte, so a zero inside the text is replaced here, while Replace
// leaves it.
int zanStr::ReplaceNot(const char *set, char with) {
    bool inSet[256];
    MarkSet(inSet, set);
    int replaced = 0;
    for (int i = 0; i < m_length; i++) {
        if (!inSet[static_cast<unsigned char>(m_pBuffer[i])]) {
            m_pBuffer[i] = with;
            replaced++;
        }
    }
    return replaced;
}

zanStr zanStr::ReplaceSubstr(const zanStr &find, const zanStr &with) const {
    // CompareCase is true for different texts, so equal ones return here. An empty find must too:
    // it would match without moving position forward, and the loop would not end.
    if (find.IsEmpty() || !CompareCase(find, with)) {
        return *this;
    }
    zanStr result;
    int position = 0;
    for (;;) {
        // Searches the original, not the result, so inserted text is not matched again. Replacing
        // "aa" by "b" in "aaa" matches at 0, goes on at 2, finds nothing and appends the rest,
        // giving "ba".
        const int match = Find(find, static_cast<size_t>(position));
        if (match < 0) {
            break;
        }
        result.AppendBytes(m_pBuffer + position, match - position);
        result += with;
        position = match + find.m_length;
    }
    if (position < m_length) {
        result.AppendBytes(m_pBuffer + position, m_length - position);
    }
    return result;
}

// Applies the pairs in bucket order, each to the result of the one before, so a later key can
// match text that an earlier value put in.
zanStr zanStr::ReplaceAll(const zanDict &table) const {
    zanStr result(*this);
    for (size_t b = 0; b < table.BucketCount(); b++) {
        for (const zanHashKey *node = table.Bucket(b); node != nullptr; node = node->Next()) {
            result = result.ReplaceSubstr(node->GetKey(), node->GetValue());
        }
    }
    return result;
}

// Changes ASCII letters only, whatever the C locale; Compare and HashNoCase fold with tolower,
// which follows it.
zanStr &zanStr::ToUpper() {
    for (int i = 0; i < m_length; i++) {
        if (m_pBuffer[i] >= 'a' && m_pBuffer[i] <= 'z') {
            m_pBuffer[i] = static_cast<char>(m_pBuffer[i] - 'a' + 'A');
        }
    }
    return *this;
}

zanStr &zanStr::ToLower() {
    for (int i = 0; i < m_length; i++) {
        if (m_pBuffer[i] >= 'A' && m_pBuffer[i] <= 'Z') {
            m_pBuffer[i] = static_cast<char>(m_pBuffer[i] - 'A' + 'a');
        }
    }
    return *this;
}

zanStr &zanStr::NormalizeSlashes() {
    for (int i = 0; i < m_length; i++) {
        if (m_pBuffer[i] == '\\') {
            m_pBuffer[i] = '/';
        }
    }
    return *this;
}

// Compacts in place: out never passes i, so no unread byte is overwritten. A slash is dropped when
// the last kept byte is one, and slashes at the end go too: "a//b/" becomes "a/b", and "/" alone
// becomes empty.
zanStr &zanStr::NormalizeSlashesEx() {
    NormalizeSlashes();
    int out = 0;
    for (int i = 0; i < m_length; i++) {
        if (m_pBuffer[i] == '/' && out > 0 && m_pBuffer[out - 1] == '/') {
            continue;
        }
        m_pBuffer[out++] = m_pBuffer[i];
    }
    while (out > 0 && m_pBuffer[out - 1] == '/') {
        out--;
    }
    if (out < m_length) {
        memset(m_pBuffer + out, 0, static_cast<size_t>(m_length - out));
    }
    m_length = out;
    return *this;
}

// "maps/a.map" gives "a.map"; a path that ends in a separator gives an empty string, and one
// without separators is unchanged.
zanStr &zanStr::StripPath() {
    for (int i = m_length - 1; i >= 0; i--) {
        if (IsSeparator(m_pBuffer[i])) {
            const zanStr file(m_pBuffer + i + 1, m_length - i - 1);
            *this = file;
            break;
        }
    }
    return *this;
}

zanStr &zanStr::StripExtension() {
    const int dot = FindLastOf('.');
    if (dot >= 0) {
        Truncate(static_cast<size_t>(dot));
    }
    return *this;
}

// A path without a dot is taken for a folder and left whole. Otherwise the part after the last
// separator goes and the separator stays: "maps/a.map" becomes "maps/".
zanStr &zanStr::StripFile() {
    if (FindLastOf('.') < 0) {
        return *this;
    }
    for (int i = m_length - 1; i >= 0; i--) {
        if (IsSeparator(m_pBuffer[i])) {
            Truncate(static_cast<size_t>(i + 1));
            break;
        }
    }
    return *this;
}

// Built on first use and never destroyed: cvars set it while static objects are constructed,
// and paths may still be formed while they are destroyed.
static zanStr &BasePath() {
    static zanStr *folder = new zanStr;
    return *folder;
}

void zanStr::SetBasePath(const char *folder) {
    BasePath() = folder != nullptr ? folder : "";
}

// The base "data" and the name "maps/a.map" give "data/maps/a.map". The name is joined as given;
// FormatCheckedPath tests it first.
zanStr zanStr::FormatPath(const char *name) {
    // Joined without Format's 1023-character limit: a cut path would name another file.
    zanStr path(BasePath());
    // An empty base is the working folder, never the root of the file system; the platform's
    // base directory ends with a separator, -basepath may not.
    if (path.IsEmpty()) {
        path = "./";
    } else if (!IsSeparator(path[path.Length() - 1])) {
        path += '/';
    }
    path += name;
    return path.NormalizeSlashes();
}

// Judges the text alone, without asking the disk. Null, a leading separator, a colon anywhere and
// a component that is exactly ".." are refused, so "a/../b" fails although it would stay inside,
// while "a..b" and an empty name pass.
bool zanStr::IsPathInsideBase(const char *name) {
    if (name == nullptr || IsSeparator(name[0])) {
        return false;
    }
    const char *component = name;
    for (const char *p = name;; p++) {
        if (*p == ':') {
            return false;
        }
        // The closing zero ends a component as a separator does, so a final ".." is tested before
        // the name is accepted.
        if (*p == 0 || IsSeparator(*p)) {
            if (p - component == 2 && component[0] == '.' && component[1] == '.') {
                return false;
            }
            if (*p == 0) {
                return true;
            }
            component = p + 1;
        }
    }
}

bool zanStr::FormatCheckedPath(const char *name, zanStr &path) {
    if (!IsPathInsideBase(name)) {
        // A caller that ignores the result is left with an empty path, not the one from an earlier
        // call.
        path.Clear();
        return false;
    }
    path = FormatPath(name);
    return true;
}

namespace {

// Signed on every platform, so bytes 0x80-0xFF hash alike everywhere.
constexpr uint32_t HashByte(char c) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}

} // namespace

uint32_t zanStr::Hash(const char *text) {
    return text != nullptr ? Hash(text, strlen(text)) : 0;
}

// Each byte multiplies the hash by 65599 and is added, modulo 2^32: "ab" gives 97 * 65599 + 98 =
// 6363201. Zero bytes within length count, while the overloads without a length stop at the first.
uint32_t zanStr::Hash(const char *text, size_t length) {
    constexpr uint32_t P1 = 65599u;
    constexpr uint32_t P2 = P1 * P1;
    constexpr uint32_t P3 = P2 * P1;
    constexpr uint32_t P4 = P3 * P1;
    // hash * P + byte four times over is hash * P^4 + a * P^3 + b * P^2 + c * P + d: the same
    // value, with the four products side by side instead of one long chain of multiplications.
    uint32_t hash = 0;
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        hash = hash * P4 + HashByte(text[i]) * P3 + HashByte(text[i + 1]) * P2 + HashByte(text[i + 2]) * P1 +
               HashByte(text[i + 3]);
    }
    for (; i < length; i++) {
        hash = hash * P1 + HashByte(text[i]);
    }
    return hash;
}

uint32_t zanStr::Hash() const {
    return Hash(c_str());
}

// Folds as Compare does, so texts that Compare finds equal hash alike. Bytes are added as 0 to
// 255, not signed as in Hash, so from 0x80 up the two can differ even for lower-case text; do not
// mix them in one table.
uint32_t zanStr::HashNoCase(const char *text) {
    uint32_t hash = 0;
    if (text == nullptr) {
        return hash;
    }
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; p++) {
        hash = hash * 65599u + static_cast<uint32_t>(tolower(*p));
    }
    return hash;
}

uint32_t zanStr::HashNoCase() const {
    return HashNoCase(c_str());
}

// The text is cut at 1023 bytes. Copy the result if it must outlive the next three calls.
const char *zanStr::Format(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const char *text = FormatIntoRing(formatRing, formatRingIndex, format, args);
    va_end(args);
    return text;
}

const char *zanStr::FormatVA(const char *format, va_list args) {
    return FormatIntoRing(formatVARing, formatVARingIndex, format, args);
}

// Returns the bytes stored, not the length needed: 10 characters into a buffer of 8 store and
// return 7. A result of size - 1 can thus mean a cut text or an exact fit.
int zanStr::VSNPrintf(char *buffer, size_t size, const char *format, va_list args) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    if (format == nullptr) {
        buffer[0] = 0;
        return 0;
    }
    const int written = vsnprintf(buffer, size, format, args);
    if (written < 0) {
        // Nothing usable was written; a caller must not take the buffer for full.
        buffer[0] = 0;
        return 0;
    }
    if (static_cast<size_t>(written) >= size) {
        buffer[size - 1] = 0;
        return static_cast<int>(size - 1);
    }
    return written;
}

int zanStr::SNPrintf(char *buffer, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int written = VSNPrintf(buffer, size, format, args);
    va_end(args);
    return written;
}

// size is the whole buffer, closing zero included: "abcdef" into 4 bytes gives "abc" and a zero.
// Unused bytes are zeroed, and memmove lets src overlap dst.
void zanStr::Strncpy(char *dst, const char *src, int size) {
    if (dst == nullptr || size < 1) {
        return;
    }
    if (src == nullptr) {
        src = "";
    }
    const size_t limit = static_cast<size_t>(size - 1);
    const size_t count = strnlen(src, limit);
    memmove(dst, src, count);
    memset(dst + count, 0, static_cast<size_t>(size) - count);
}

int zanStr::Atoi() const {
    return atoi(c_str());
}

float zanStr::Atof() const {
    return static_cast<float>(atof(c_str()));
}

// Digits come out lowest first, so they are written from the back: 255 in base 16 gives "ff". The
// loop runs once even for 0, giving "0". A radix outside 2 to 36 gives an empty string, as the
// digits end at 'z'.
zanStr zanStr::ToStringU(unsigned value, int radix) {
    if (radix < 2 || radix > 36) {
        return zanStr();
    }
    char digits[33]; // 32 binary digits and the zero
    int pos = sizeof(digits) - 1;
    digits[pos] = 0;
    do {
        const unsigned digit = value % static_cast<unsigned>(radix);
        digits[--pos] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= static_cast<unsigned>(radix);
    } while (value != 0);
    return zanStr(digits + pos);
}

// Only base 10 shows a sign; other bases show the bit pattern, so -1 in base 16 is "ffffffff".
zanStr zanStr::ToString(int value, int radix) {
    if (radix == 10 && value < 0) {
        // Negated as unsigned, so the most negative value needs no special case.
        return zanStr("-") + ToStringU(0u - static_cast<unsigned>(value), 10);
    }
    return ToStringU(static_cast<unsigned>(value), radix);
}

zanStr zanStr::ToString(bool value) {
    return zanStr(value ? "1" : "0");
}

// An empty string is refused before the disk is touched, so an existing file keeps its contents.
bool zanStr::WriteToFile(const char *path) const {
    if (m_length == 0 || path == nullptr) {
        return false;
    }
    return zanDiskFile::WriteAtomically(path, m_pBuffer, static_cast<size_t>(m_length), true);
}

// Gives one Windows-1252 byte per character: 1 to 127 and 160 to 255 keep their value, and the
// table maps others, such as 8364 to 0x80. What is left becomes replacement, or is dropped when
// that is 0. A byte that cannot start a character makes the whole result empty.
zanStr zanStr::UTF8CharToString(const char *text, char replacement) {
    zanStr result;
    zanUCS4Str decoded;
    if (!decoded.FromCString(text, zanUCS4Str::ENCODING_UTF8)) {
        return result;
    }
    for (size_t i = 0; i + 1 < decoded.Size(); i++) {
        const uint32_t codePoint = decoded[i];
        char byte = replacement;
        if ((codePoint >= 1 && codePoint <= 127) || (codePoint >= 160 && codePoint <= 255)) {
            byte = static_cast<char>(codePoint);
        } else if (codePoint >= 338 && codePoint <= 8482) {
            for (const cp1252char_t &entry : cp1252chars) {
                if (entry.codePoint == codePoint) {
                    byte = static_cast<char>(entry.byte);
                    break;
                }
                if (entry.codePoint > codePoint) {
                    break;
                }
            }
        }
        if (byte != 0) {
            result += byte;
        }
    }
    return result;
}

// Adds to out without emptying it. Empty pieces between delimiters are kept, but not one after the
// last: "a,,b," gives "a", "" and "b". Text without the delimiter is one piece.
void zanStr::Split(const char *text, zanArray<zanStr> &out, char delimiter) {
    if (text == nullptr) {
        return;
    }
    const char *pieceStart = text;
    const char *p = text;
    for (; *p != 0; p++) {
        if (*p == delimiter) {
            out.Push(zanStr(pieceStart, static_cast<int>(p - pieceStart)));
            pieceStart = p + 1;
        }
    }
    if (p > pieceStart) {
        out.Push(zanStr(pieceStart, static_cast<int>(p - pieceStart)));
    }
}

void zanStr::Split(zanArray<zanStr> &out, char delimiter) const {
    // Unlike the static form, text without the delimiter adds nothing here, so a caller that wants
    // it as one piece must handle that case.
    if (delimiter == 0 || FindLastOf(delimiter) < 0) {
        return;
    }
    Split(c_str(), out, delimiter);
}

// zanUCS4Str

zanUCS4Str::zanUCS4Str(const zanUCS4Str &other) {
    *this = other;
}

zanUCS4Str::zanUCS4Str(zanUCS4Str &&other) noexcept : m_pBuffer(other.m_pBuffer), m_size(other.m_size) {
    other.m_pBuffer = nullptr;
    other.m_size = 0;
}

zanUCS4Str &zanUCS4Str::operator=(const zanUCS4Str &other) {
    // Must come before Free, which would destroy the source of a self-assignment.
    if (this == &other) {
        return *this;
    }
    Free();
    if (other.m_pBuffer != nullptr) {
        m_pBuffer = new uint32_t[other.m_size];
        memcpy(m_pBuffer, other.m_pBuffer, other.m_size * sizeof(uint32_t));
        m_size = other.m_size;
    }
    return *this;
}

zanUCS4Str &zanUCS4Str::operator=(zanUCS4Str &&other) noexcept {
    if (this == &other) {
        return *this;
    }
    Free();
    m_pBuffer = other.m_pBuffer;
    m_size = other.m_size;
    other.m_pBuffer = nullptr;
    other.m_size = 0;
    return *this;
}

zanUCS4Str::~zanUCS4Str() {
    Free();
}

// Restores the empty state, a null buffer with size 0. Otherwise m_size counts the closing zero,
// so 3 characters make it 4.
void zanUCS4Str::Free() {
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_size = 0;
}

// Covers the older scheme of up to 6 bytes. Bytes that cannot start a character give -1: 0x80 to
// 0xBF, which continue one, and 0xFE and 0xFF.
int zanUCS4Str::CharLengthUTF8(unsigned char lead) {
    if (lead <= 0x7F) {
        return 1;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF7) {
        return 4;
    }
    if (lead >= 0xF8 && lead <= 0xFB) {
        return 5;
    }
    if (lead >= 0xFC && lead <= 0xFD) {
        return 6;
    }
    return -1;
}

// A byte that cannot start a character gives -1. A last character whose bytes run out only ends
// the count, with result 0, so a cut text keeps its complete characters.
int zanUCS4Str::LengthUTF8(const char *text, size_t *count) {
    size_t characters = 0;
    int result = 0;
    if (text != nullptr) {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
        while (*p != 0) {
            const int length = CharLengthUTF8(*p);
            if (length < 0) {
                result = -1;
                break;
            }
            int available = 1;
            // Steps byte by byte so that p += length cannot jump over the closing zero.
            while (available < length && p[available] != 0) {
                available++;
            }
            if (available < length) {
                break;
            }
            p += length;
            characters++;
        }
    }
    if (count != nullptr) {
        *count = characters;
    }
    return result;
}

bool zanUCS4Str::FromCString(const char *text, encoding_t encoding) {
    Free();
    if (text == nullptr) {
        return false;
    }
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
    if (encoding != ENCODING_UTF8) {
        const size_t length = strlen(text);
        m_size = length + 1;
        m_pBuffer = new uint32_t[m_size];
        for (size_t i = 0; i < length; i++) {
            m_pBuffer[i] = bytes[i];
        }
        m_pBuffer[length] = 0;
        return true;
    }
    size_t count = 0;
    // The loop below decodes exactly the characters counted here and does not test for the end
    // again, so both must take their lengths from CharLengthUTF8.
    if (LengthUTF8(text, &count) < 0) {
        return false;
    }
    // Indexed by sequence length, this gives the lead byte's share of the code point; each further
    // byte adds six bits. 0xE2 0x82 0xAC gives 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 =
    // 8364.
    static const unsigned char payloadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    m_size = count + 1;
    m_pBuffer = new uint32_t[m_size];
    const unsigned char *p = bytes;
    for (size_t i = 0; i < count; i++) {
        const int length = CharLengthUTF8(*p);
        uint32_t codePoint = *p & payloadMask[length];
        for (int k = 1; k < length; k++) {
            codePoint = (codePoint << 6) | (p[k] & 0x3Fu);
        }
        m_pBuffer[i] = codePoint;
        p += length;
    }
    m_pBuffer[count] = 0;
    return true;
}

// A missing buffer or an index past the end gives 0, the same value as the closing zero.
uint32_t zanUCS4Str::operator[](size_t idx) const {
    if (!zanCheck(m_pBuffer != nullptr)) {
        return 0;
    }
    if (!zanCheck(idx < m_size)) {
        return 0;
    }
    return m_pBuffer[idx];
}

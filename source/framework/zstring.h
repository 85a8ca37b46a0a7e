// Strings: zanStr is the engine's one text type. Names, paths, console lines, definition values
// and messages are zanStr values or plain zero-terminated strings handed to its static
// functions. A zanStr owns a buffer from the general allocator (never a heap zone, so strings
// exist before the heap and outlive zone purges) that grows in 32-byte steps and never shrinks;
// it counts bytes, not characters. Under the buffer lies an allocation that appends grow by
// doubling, so text built piece by piece is copied a bounded number of times however long it
// gets; the buffer size the string reports follows the 32-byte steps.
//
//     zanStr path = zanStr::FormatPath("config.cfg");     // "<zf_basepath>/config.cfg"
//     zanStr name(path);
//     name.StripPath().StripExtension();                   // "config"
//     if ( zanStr::Compare(name, "CONFIG") ) { ... }       // true means the texts DIFFER
//     uint32_t bucket = zanStr::Hash(name.c_str()) & 0x7FF; // the hash every table uses
//
// The static printing helpers Format and FormatVA write into rings of four 1024-byte buffers:
// a result stays valid for four further calls of the same function and must be copied to be
// kept. The rings are for the main thread only; other threads print with SNPrintf into a
// buffer of their own.
//
// Names that come from the console, a script or a data file are turned into paths under the
// base folder with FormatCheckedPath, which refuses names that would leave it.
//
// zanUCS4Str decodes text into 32-bit code points; UTF8CharToString uses it to turn UTF-8
// text into Windows-1252 bytes for the fonts.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class T> class zanArray;
class zanDict;

class zanStr {
  public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    // The buffer's sizes are whole multiples of this many bytes.
    static constexpr int growStep = 32;
    // The longest text a string holds: a longer one is refused before it grows (the engine's
    // fatal error), so lengths never overflow their int. Scripts meet the same bound as an
    // exception of their own (CanAppend).
    static constexpr int maxLength = (1 << 28) - 64;
    // True when count more bytes still fit under maxLength.
    static bool CanAppend(int length, int64_t count) {
        return count <= static_cast<int64_t>(maxLength) - length;
    }

    zanStr();
    zanStr(const char *text);            // null gives an empty string
    zanStr(const char *text, int count); // text must hold count characters
    zanStr(const zanStr &other);
    zanStr(const zanStr &other, size_t pos, size_t count); // count npos: to the end
    zanStr(zanStr &&other) noexcept;                       // other is left with no buffer
    ~zanStr();

    zanStr &operator=(const zanStr &other);
    zanStr &operator=(const char *text);
    zanStr &operator=(zanStr &&other) noexcept;
    zanStr &operator=(bool value); // "true" or "false"

    void Copy(const zanStr &other);
    void Copy(const zanStr &other, int count);

    // The empty state every constructor starts from: 32 zero bytes, length 0.
    void Init();
    // Replaces the text with the first count characters of text.
    void CopyNew(const char *text, int count);
    // Makes room for size bytes (rounded up to 32) when the buffer is smaller; without keep
    // the string becomes empty.
    void CheckSize(int size, bool keep);
    // Reallocates to size bytes (rounded up to 32) whatever the current size; a smaller size
    // keeps only what fits.
    void Resize(int size, bool keep);
    // Length 0; the buffer is kept and zero-filled.
    void Clear();

    const char *c_str() const { return m_pBuffer != nullptr ? m_pBuffer : ""; }
    int Length() const { return m_length; }
    int BufferSize() const { return m_bufferSize; }
    bool IsEmpty() const { return m_length == 0; }

    // The appends are inline: a piece that fits the buffer is copied in place, and the length
    // of a literal is known where it is appended.
    void Concat(const char *text) {
        if (text != nullptr) {
            AppendBytes(text, CheckedLength(strlen(text)));
        }
    }
    void Concat(const char *text, int count) { AppendBytes(text, count); }
    void Concat(char c) { AppendBytes(&c, 1); }
    zanStr &operator+=(char c) {
        Concat(c);
        return *this;
    }
    zanStr &operator+=(const zanStr &other) { // up to other's first zero byte
        Concat(other.c_str());
        return *this;
    }
    zanStr &operator+=(const char *text) {
        Concat(text);
        return *this;
    }
    zanStr &operator+=(bool value) {
        Concat(value ? "true" : "false");
        return *this;
    }

    zanStr operator+(const zanStr &other) const;
    zanStr operator+(const char *text) const;
    zanStr operator+(bool value) const;
    zanStr operator+(int value) const;   // "%i"
    zanStr operator+(float value) const; // "%f"

    // Unchecked: the index must lie within the buffer.
    char &operator[](int index) { return m_pBuffer[index]; }
    char operator[](int index) const { return m_pBuffer[index]; }

    // Byte-wise and case-sensitive, so sorted names come out alike on every platform.
    bool operator<(const zanStr &other) const;
    bool operator==(const zanStr &other) const { return !CompareCase(*this, other); }
    bool operator!=(const zanStr &other) const { return CompareCase(*this, other); }

    // All four return true when the strings DIFFER. Compare ignores case through the runtime's
    // tolower; CompareCase compares bytes. A null pointer counts as an empty string.
    static bool Compare(const char *a, const char *b);
    static bool Compare(const zanStr &a, const zanStr &b);
    static bool CompareCase(const char *a, const char *b);
    static bool CompareCase(const zanStr &a, const zanStr &b);

    // Searching: positions are byte indices, -1 means not found.
    bool Contains(const char *pattern) const;
    bool Contains(const zanStr &pattern) const;
    static bool Contains(const char *text, const char *pattern);
    int IndexOf(const char *pattern) const;
    int IndexOf(const zanStr &pattern) const;
    static int IndexOf(const char *text, const char *pattern);
    int Find(const char *pattern, size_t from = 0) const; // -1 when from is not below the length
    int Find(const zanStr &pattern, size_t from = 0) const;
    int FindFirstOf(const char *set, size_t from = 0) const;
    int FindFirstNotOf(const char *set, size_t from = 0) const;
    int FindLastOf(char c) const;

    // Editing. Out-of-range positions leave the string as it is or give an empty result.
    zanStr Substr(int start, int count) const; // empty for a negative start or count
    zanStr Mid(size_t pos, size_t count = npos) const;
    void Insert(const char *text, int pos); // before the character at pos, 0 <= pos <= length
    void Truncate(size_t pos);
    void Erase(size_t pos, size_t count = npos);
    int Replace(const char *set, char with);    // each character found in set; returns how many
    int ReplaceNot(const char *set, char with); // each character NOT found in set; returns how many
    // Every occurrence of find, left to right without overlap; with is never searched again.
    zanStr ReplaceSubstr(const zanStr &find, const zanStr &with) const;
    // ReplaceSubstr(key, value) for every entry, in the dictionary's bucket order.
    zanStr ReplaceAll(const zanDict &table) const;
    zanStr &ToUpper(); // ASCII letters only
    zanStr &ToLower();
    zanStr &NormalizeSlashes();   // '\' becomes '/'
    zanStr &NormalizeSlashesEx(); // also collapses runs of '/' and drops trailing ones

    // Paths, in place.
    zanStr &StripPath();      // keeps what follows the last '/' or '\'
    zanStr &StripExtension(); // cuts at the last '.' anywhere: "dir.old/file" becomes "dir"
    zanStr &StripFile();      // with a '.' in the text: cuts after the last separator
    // "<base folder>/<name>" with every '\' turned into '/', one separator between the two
    // whether or not the base folder ends with one. For names the engine chooses.
    static zanStr FormatPath(const char *name);
    // The base folder FormatPath joins to; the package system keeps it equal to zf_basepath.
    static void SetBasePath(const char *folder);
    // True when name is a relative path that cannot leave the folder it is joined to: no ".."
    // component (between '/' or '\'), no leading '/' or '\', no ':' (a drive or a stream).
    static bool IsPathInsideBase(const char *name);
    // FormatPath for names from the console, scripts and data files: false (and path empty)
    // when IsPathInsideBase refuses the name.
    static bool FormatCheckedPath(const char *name, zanStr &path);

    // h = h * 65599 + byte, bytes read as SIGNED chars: every engine hash table depends on
    // exactly these values. HashNoCase hashes the runtime's tolower of each unsigned byte.
    uint32_t Hash() const;
    static uint32_t Hash(const char *text);
    // The hash of the length bytes at text (which hold no 0), as Hash of them as a string.
    static uint32_t Hash(const char *text, size_t length);
    uint32_t HashNoCase() const;
    static uint32_t HashNoCase(const char *text);

    // Printing. Format and FormatVA cut their output at 1023 characters and give "" for a
    // format the runtime cannot expand. VSNPrintf and SNPrintf return the number of characters
    // in buffer: size - 1 when the output was cut, 0 (and an empty buffer) on an encoding error.
    static const char *Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
    static const char *FormatVA(const char *format, va_list args) __attribute__((format(printf, 1, 0)));
    static int VSNPrintf(char *buffer, size_t size, const char *format, va_list args)
        __attribute__((format(printf, 3, 0)));
    static int SNPrintf(char *buffer, size_t size, const char *format, ...)
        __attribute__((format(printf, 3, 4)));
    // At most size - 1 characters, always terminated at size - 1; nothing when size < 1.
    static void Strncpy(char *dst, const char *src, int size);

    int Atoi() const;
    float Atof() const;
    // Digits in radix 2..36 (lower-case letters); a sign only in radix 10, other radices print
    // the 32-bit pattern. Any other radix gives an empty string.
    static zanStr ToString(int value, int radix);
    static zanStr ToStringU(unsigned value, int radix);
    static zanStr ToString(bool value); // "1" or "0"

    // Writes the text in text mode, replacing the file only once it is complete
    // (zanDiskFile::WriteAtomically); false when the string is empty or the file cannot be
    // written.
    bool WriteToFile(const char *path) const;

    // UTF-8 text as Windows-1252 bytes; characters that code page lacks become replacement
    // (a replacement of 0 drops them). Text that is not UTF-8 gives an empty string.
    static zanStr UTF8CharToString(const char *text, char replacement);

    // Both append to out. A leading or doubled delimiter adds an empty piece, a trailing one
    // adds nothing. Text without any delimiter: the static form adds it whole, the member
    // form adds nothing.
    static void Split(const char *text, zanArray<zanStr> &out, char delimiter);
    void Split(zanArray<zanStr> &out, char delimiter) const;

  private:
    // The members are read before the text is written: a character store may alias them, and
    // reading them after it would wait for the store each time.
    void AppendBytes(const char *text, int count) {
        char *const buffer = m_pBuffer;
        const int length = m_length;
        const int size = m_bufferSize;
        if (text != nullptr && count > 0 && count < m_capacity - length) {
            // memmove: the piece may come from this string's own text.
            memmove(buffer + length, text, static_cast<size_t>(count));
            buffer[length + count] = 0;
            Lengthen(length + count, size);
        } else {
            AppendGrowing(text, count);
        }
    }
    // The new length inside the allocation, and the buffer's next step when the text has
    // reached its end: the bytes it takes in were zero or are covered by the text just added.
    void Lengthen(int length, int size) {
        m_length = length;
        if (length >= size) {
            m_bufferSize = (length & ~(growStep - 1)) + growStep;
        }
    }
    // The append that does not fit the allocation (or has nothing to add).
    void AppendGrowing(const char *text, int count);
    // A C string's length, refused (the engine's fatal error) past maxLength.
    static int CheckedLength(size_t length) {
        return length <= static_cast<size_t>(maxLength) ? static_cast<int>(length) : RefuseLength(length);
    }
    static int RefuseLength(size_t length);
    void Reallocate(int newSize, bool keep);
    // Makes the buffer newSize bytes (at least its size now), in the allocation when it fits.
    void Grow(int newSize, bool keep);
    // A new allocation of capacity bytes holding the first kept bytes of the buffer, then count
    // bytes of text (which may lie in the old buffer: it is freed after the copy), zero after.
    void MoveToAllocation(int capacity, int kept, const char *text, int count);

    char *m_pBuffer;
    int m_length;
    int m_bufferSize;
    // Bytes allocated: at least the buffer size, and zero from the buffer's end on, so the
    // buffer can grow into them as if they were a new zero-filled buffer.
    int m_capacity;
};

// Text decoded into 32-bit code points, terminated by a 0 code point.
class zanUCS4Str {
  public:
    // How FromCString reads its input: UTF-8, or any other value for one byte per character.
    enum encoding_t : int {
        ENCODING_UTF8 = 0,
        ENCODING_BYTES = 1,
    };

    zanUCS4Str() = default;
    zanUCS4Str(const zanUCS4Str &other);
    zanUCS4Str(zanUCS4Str &&other) noexcept;
    zanUCS4Str &operator=(const zanUCS4Str &other);
    zanUCS4Str &operator=(zanUCS4Str &&other) noexcept;
    ~zanUCS4Str();

    // False, with no buffer and size 0, when the text is null or not UTF-8.
    bool FromCString(const char *text, encoding_t encoding);

    // The code point; a null buffer or an index past the end asserts and then reads as 0.
    uint32_t operator[](size_t idx) const;
    const uint32_t *Data() const { return m_pBuffer; }
    size_t Size() const { return m_size; } // code points, the terminating 0 included

    // Bytes of the sequence a lead byte starts (1 to 6), -1 for a byte that cannot start one.
    static int CharLengthUTF8(unsigned char lead);
    // Counts the complete characters into count; -1 when a byte cannot start a character
    // (count then holds the characters before it). A sequence cut short ends the count.
    static int LengthUTF8(const char *text, size_t *count);

  private:
    void Free();

    uint32_t *m_pBuffer = nullptr;
    size_t m_size = 0;
};

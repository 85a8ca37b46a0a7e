// zanArray: the engine's growable array. Storage comes from the system allocator and grows in
// steps of 64 elements (the granularity), so n pushes cost n / 64 reallocations; loaders that
// know their count up front call Reallocate once instead. Elements are moved as raw bytes by
// realloc and memmove, so an element type must survive being relocated bitwise (every engine
// element type does: strings, plain records, pointers, counted references). Elements are
// copy-constructed in place when pushed and destroyed when removed or when the array empties.
//
//     zanArray<zanStr> names;
//     names.Push(zanStr("pistol"));
//     for (unsigned i = 0; i < names.Length(); i++) { Use(names[i]); }
//
// Indexing checks against the allocated size, not the length: keeping an index below the
// length is the caller's part. Not thread-safe; an array belongs to one thread.
#pragma once

#include "framework/assertion.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class zanArray {
  public:
    zanArray() = default;
    zanArray(const zanArray &other) { CopyFrom(other); }
    zanArray &operator=(const zanArray &other) {
        if (&other != this) {
            Empty();
            CopyFrom(other);
        }
        return *this;
    }
    ~zanArray() { Empty(); }

    unsigned Length() const { return m_dwLength; }
    unsigned Size() const { return m_dwSize; }

    // Appends a copy of value, growing first when fewer than two slots are free.
    void Push(const T &value) {
        if (m_dwLength + 1 >= m_dwSize) {
            // value may be an element of this array (a.Push(a[i])): copy it before the storage moves.
            T saved(value);
            Reallocate(m_dwSize + 1);
            ::new (static_cast<void *>(&m_pData[m_dwLength])) T(std::move(saved));
        } else {
            ::new (static_cast<void *>(&m_pData[m_dwLength])) T(value);
        }
        m_dwLength++;
    }

    // The check runs on every access, in the collision model's inner loops too, so its failure
    // branch stays out of the way of the common path.
    T &operator[](unsigned index) {
        if (!(index < m_dwSize)) [[unlikely]] {
            zanAssertion::Assert("index < m_dwSize", __FILE__, __LINE__);
        }
        return m_pData[index];
    }
    const T &operator[](unsigned index) const {
        if (!(index < m_dwSize)) [[unlikely]] {
            zanAssertion::Assert("index < m_dwSize", __FILE__, __LINE__);
        }
        return m_pData[index];
    }

    T &Last() {
        zanAssert(m_dwLength > 0);
        return m_pData[m_dwLength - 1];
    }
    const T &Last() const {
        zanAssert(m_dwLength > 0);
        return m_pData[m_dwLength - 1];
    }

    // Destroys the elements and releases the storage.
    void Empty() {
        if (m_pData == nullptr) {
            return;
        }
        DestroyRange(0, m_dwLength);
        zanAssert(m_dwSize > 0);
        free(static_cast<void *>(m_pData));
        m_pData = nullptr;
        m_dwSize = 0;
        m_dwLength = 0;
    }

    // Removes up to nCount elements at index (the range is cut at the length) and closes the
    // gap; the storage shrinks to the granularity step that still holds the rest.
    void RemoveAt(unsigned index, unsigned nCount) {
        if (m_dwSize <= 1 || nCount == 0 || m_dwLength == 0) {
            return;
        }
        zanAssert(index < m_dwSize);
        zanAssert(m_dwGranularity > 0);
        zanAssert(index + nCount <= m_dwLength);
        if (index >= m_dwLength) {
            return;
        }
        // 64-bit, so a count near the type's limit cannot wrap the end back below index.
        const unsigned end = static_cast<unsigned>(
            std::min<uint64_t>(static_cast<uint64_t>(index) + nCount, static_cast<uint64_t>(m_dwLength)));
        const unsigned removed = end - index;
        // Removed strings and other owning elements would leak if the move simply overwrote them.
        DestroyRange(index, end);
        if (end < m_dwLength) {
            zanAssert(index + nCount < m_dwLength);
            memmove(static_cast<void *>(&m_pData[index]), static_cast<const void *>(&m_pData[end]),
                    static_cast<size_t>(m_dwLength - end) * sizeof(T));
        }
        const unsigned dwTrimStart = m_dwLength - removed;
        zanAssert(dwTrimStart < m_dwLength);
        // Only what was actually removed leaves the length: a range cut at the end must not take
        // the elements before it along.
        m_dwLength -= removed;
        ResizeShrink();
    }

    void ResizeShrink() {
        if (m_dwLength != 0 && CalculateNewSize(static_cast<int>(m_dwLength)) != m_dwSize) {
            Reallocate(m_dwLength);
        }
    }

    // Sets the allocated size to newSize rounded up to the granularity; 0 releases everything.
    void Reallocate(unsigned newSize) {
        if (newSize == m_dwSize) {
            return;
        }
        if (newSize == 0) {
            Empty();
            return;
        }
        const unsigned s = CalculateNewSize(static_cast<int>(newSize));
        if (m_pData != nullptr) {
            if (s == m_dwSize) {
                return;
            }
            // A caller asking for less than the length would otherwise keep a length that points
            // past the storage.
            if (s < m_dwLength) {
                DestroyRange(s, m_dwLength);
                m_dwLength = s;
            }
            m_pData =
                static_cast<T *>(realloc(static_cast<void *>(m_pData), static_cast<size_t>(s) * sizeof(T)));
        } else {
            zanAssert(newSize != 0);
            m_pData = static_cast<T *>(malloc(static_cast<size_t>(s) * sizeof(T)));
        }
        m_dwSize = s;
    }

    // n rounded up to a multiple of the granularity.
    unsigned CalculateNewSize(int n) const {
        if (!zanCheck(m_dwGranularity > 0)) {
            return static_cast<unsigned>(n);
        }
        const uint64_t count = static_cast<unsigned>(n);
        return static_cast<unsigned>((count + m_dwGranularity - 1) / m_dwGranularity * m_dwGranularity);
    }

  private:
    void DestroyRange(unsigned from, unsigned to) {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (unsigned i = from; i < to; i++) {
                m_pData[i].~T();
            }
        }
    }

    void CopyFrom(const zanArray &other) {
        if (other.m_dwLength == 0) {
            return;
        }
        Reallocate(other.m_dwSize);
        for (unsigned i = 0; i < other.m_dwLength; i++) {
            ::new (static_cast<void *>(&m_pData[i])) T(other.m_pData[i]);
        }
        m_dwLength = other.m_dwLength;
    }

    T *m_pData = nullptr;
    unsigned m_dwSize = 0;
    unsigned m_dwLength = 0;
    unsigned m_dwGranularity = 64;
};

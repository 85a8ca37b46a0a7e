// zanBitMask: a set of bits in an owned byte array; bit n lives in byte n / 8 at position n & 7
// (least significant bit first). Sized for a bit count it takes whole 64-bit words. The masks
// carry data from map and save files (sector visibility, the used-up actors and mapped sectors
// of a map), which are written to and read from archives as their raw bytes, so every access
// is checked against the size: a bit past the end is never set, cleared or read.
//
//     zanBitMask seen;
//     seen.Init(sectorCount);
//     seen.Set(sector);
//     if (seen.Test(sector)) { ... }
#pragma once

#include "framework/assertion.h"

#include <cstddef>
#include <cstring>

class zanBitMask {
  public:
    zanBitMask() = default;
    // A record holding masks is copied into arrays (per-map persistent data), so a copy owns its
    // own bytes.
    zanBitMask(const zanBitMask &other) { CopyFrom(other); }
    zanBitMask &operator=(const zanBitMask &other) {
        if (&other != this) {
            Free();
            CopyFrom(other);
        }
        return *this;
    }
    ~zanBitMask() { Free(); }

    // Room for count bits, rounded up to whole 64-bit words, all clear.
    void Init(int count) {
        if (!zanCheck(count > 0)) {
            return;
        }
        Allocate((((static_cast<size_t>(count) + 63) >> 3) & ~static_cast<size_t>(7)));
    }

    // size bytes, all clear.
    void Allocate(size_t size) {
        if (!zanCheck(size > 0)) {
            return;
        }
        Free();
        m_pMask = new unsigned char[size]();
        this->size = size;
    }

    void Set(int n) {
        if (n < 0) {
            return;
        }
        if (!zanCheck(m_pMask)) {
            return;
        }
        if (static_cast<size_t>(n) / 8 < size) {
            m_pMask[n / 8] |= static_cast<unsigned char>(1u << (n & 7));
        }
    }

    void Clear(int n) {
        if (n < 0) {
            return;
        }
        if (!zanCheck(m_pMask)) {
            return;
        }
        if (static_cast<size_t>(n) / 8 < size) {
            m_pMask[n / 8] &= static_cast<unsigned char>(~(1u << (n & 7)));
        }
    }

    // False for a bit outside the mask: indices come from map and save files.
    bool Test(int n) const {
        if (n < 0) {
            return false;
        }
        if (!zanCheck(m_pMask)) {
            return false;
        }
        if (static_cast<size_t>(n) / 8 >= size) {
            return false;
        }
        return (m_pMask[n / 8] >> (n & 7)) & 1;
    }

    // The raw bytes, for archives.
    size_t GetSize() const { return size; }
    unsigned char *GetMask() { return m_pMask; }
    const unsigned char *GetMask() const { return m_pMask; }

  private:
    void Free() {
        delete[] m_pMask;
        m_pMask = nullptr;
        size = 0;
    }

    void CopyFrom(const zanBitMask &other) {
        if (other.m_pMask == nullptr) {
            return;
        }
        m_pMask = new unsigned char[other.size];
        memcpy(m_pMask, other.m_pMask, other.size);
        size = other.size;
    }

    size_t size = 0;
    unsigned char *m_pMask = nullptr;
};

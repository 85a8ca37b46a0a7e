// zanHashList: a table of named records in 2048 buckets, the store behind definition managers,
// the define table, font, sprite and effect caches. Each record lives in a node allocated in a
// heap zone the owner names, so a whole table goes with one purge of its zone. A name keeps at
// most 511 characters (a 512-character field that always ends with a zero); its bucket is
// zanStr::Hash of the stored name masked with 0x7FF. New nodes go to the head of their bucket,
// so a later record of the same name hides an earlier one.
//
//     static zanHashList<ammoInfo_t> weaponAmmo;       // constant-initialised, no constructor runs
//     ammoInfo_t *ammo = weaponAmmo.Add(name, zan::hb_static);
//     zanHashList<ammoInfo_t>::hashKey_t *node = weaponAmmo.Find(name);
//
// Owners that number their records also store each one under its number (Add with an index),
// found again with FindIndex. Lookups compare names exactly (case-sensitive). Not thread-safe.
#pragma once

#include "framework/heap.h"
#include "framework/zstring.h"

#include <cstdint>
#include <cstring>

template <class T> class zanHashList {
  public:
    static constexpr int NUM_BUCKETS = 2048;
    static constexpr uint32_t BUCKET_MASK = 0x7FF;
    static constexpr int MAX_NAME_LENGTH = 511;

    class hashKey_t : public zanHeapObject {
      public:
        hashKey_t() : next(nullptr), hash(0), index(-1), name{}, data() {}
        hashKey_t(const hashKey_t &) = delete;
        hashKey_t &operator=(const hashKey_t &) = delete;
        virtual ~hashKey_t() = default;

        // What a walk down a bucket reads comes first, so that passing a node touches one
        // cache line of it: the link, the hash, the index and the name's first bytes.
        hashKey_t *next;
        uint32_t hash; // zanStr::Hash of the name, compared before the name
        int32_t index; // -1 for a record stored by name
        char name[MAX_NAME_LENGTH + 1];
        T data;
    };

    constexpr zanHashList() : buckets{} {}
    zanHashList(const zanHashList &) = delete;
    zanHashList &operator=(const zanHashList &) = delete;

    // A new record under name (cut to 511 characters) in the given zone; returns its data.
    T *Add(const char *name, zanHeapBlock &zone) {
        hashKey_t *node = NewNode(name, zone);
        Link(node, node->hash & BUCKET_MASK);
        return &node->data;
    }

    // A new record under its number: bucket index & 0x7FF, found by FindIndex.
    T *Add(const char *name, int index, zanHeapBlock &zone) {
        hashKey_t *node = NewNode(name, zone);
        node->index = index;
        Link(node, static_cast<uint32_t>(index) & BUCKET_MASK);
        return &node->data;
    }

    // The newest node whose name equals name exactly; null when there is none.
    hashKey_t *Find(const char *name) const {
        const uint32_t hash = zanStr::Hash(name);
        for (hashKey_t *node = buckets[hash & BUCKET_MASK]; node != nullptr; node = node->next) {
            if (node->hash == hash && strcmp(node->name, name) == 0) {
                return node;
            }
        }
        return nullptr;
    }

    // The newest node stored under index; null when there is none.
    hashKey_t *FindIndex(int index) const {
        for (hashKey_t *node = buckets[static_cast<uint32_t>(index) & BUCKET_MASK]; node != nullptr;
             node = node->next) {
            if (node->index != -1 && node->index == index) {
                return node;
            }
        }
        return nullptr;
    }

    // The head of a bucket (0 to 2047), for owners that walk every record.
    hashKey_t *Bucket(int bucket) const { return buckets[static_cast<uint32_t>(bucket) & BUCKET_MASK]; }

    // Destroys every record and gives its memory back to its zone; the table is empty after.
    // Owners skip this at shutdown, when the zones are purged whole.
    void DeleteAll() {
        for (hashKey_t *&head : buckets) {
            while (head != nullptr) {
                hashKey_t *node = head;
                head = node->next;
                delete node;
            }
        }
    }

  private:
    static hashKey_t *NewNode(const char *name, zanHeapBlock &zone) {
        hashKey_t *node = new (zone) hashKey_t();
        zanStr::Strncpy(node->name, name, MAX_NAME_LENGTH + 1);
        node->hash = zanStr::Hash(node->name);
        return node;
    }

    void Link(hashKey_t *node, uint32_t bucket) {
        node->next = buckets[bucket];
        buckets[bucket] = node;
    }

    hashKey_t *buckets[NUM_BUCKETS];
};

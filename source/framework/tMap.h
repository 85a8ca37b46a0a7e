// zanTMap: a chained hash map over three types, in this order: the value, the key and the type
// in which keys are passed (a zanStr key can be passed as a plain character string). It keys
// sound buffers by file name, effect slots by pointer, uniform blocks by program number and the
// render caches by their key records.
//
//     zanTMap<ALuint, zanStr, const char *> buffers;
//     buffers.Add("sounds/door.wav", id);
//     if (auto *node = buffers.Find("sounds/door.wav")) { Play(node->value); }
//     ALuint &slot = buffers.FindAdd(name);      // a default value when the key is new
//
// Keys hash by type: strings with zanStr::Hash, 32-bit integers and pointers with fixed mixes,
// key records with their own Hash(); string keys compare byte-wise, the others by value. Add
// does not look for an existing key, and lookups walk from the head of a bucket, so the key
// added last is found first.
//
// zanHashTable is the chained table the map and the dictionary (dict.h) share: a prime number
// of buckets from one table of twelve, 53 at first, grown to the next prime when an insertion
// finds the load above 0.75; it never shrinks. Not thread-safe.
#pragma once

#include "framework/zstring.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zan {
inline constexpr size_t hashTablePrimes[] = {53,   97,   193,   389,   769,   1543,
                                             3079, 6151, 12289, 24593, 49157, 98317};
inline constexpr size_t hashTablePrimeCount = sizeof(hashTablePrimes) / sizeof(hashTablePrimes[0]);
} // namespace zan

// The chain links every table entry carries: the next node of its bucket, the pointer that
// points at this node (the bucket slot or the previous node's next) and the key's hash.
template <class Node> class zanHashChainLink {
  public:
    // Links the node at the head of the chain whose head pointer is given.
    void Insert(Node **head) {
        next = *head;
        if (next != nullptr) {
            next->link = &next;
        }
        link = head;
        *head = static_cast<Node *>(this);
    }

    // Unlinks the node; its own links are cleared.
    void Remove() {
        if (link != nullptr) {
            *link = next;
        }
        if (next != nullptr) {
            next->link = link;
        }
        next = nullptr;
        link = nullptr;
    }

    // The next entry of the same bucket.
    Node *Next() const { return next; }

    Node *next = nullptr;
    Node **link = nullptr;
    size_t hash = 0;

  protected:
    zanHashChainLink() = default;
    explicit zanHashChainLink(size_t keyHash) : hash(keyHash) {}
    // A copy carries the hash but never the links: it belongs to no chain yet.
    zanHashChainLink(const zanHashChainLink &other) : hash(other.hash) {}
    zanHashChainLink &operator=(const zanHashChainLink &other) {
        hash = other.hash;
        return *this;
    }
};

// Node: a zanHashChainLink<Node> with a copy constructor for Copy.
template <class Node> class zanHashTable {
  public:
    size_t BucketCount() const { return bucketCount; }
    size_t Count() const { return count; }
    float LoadFactor() const { return loadFactor; }
    // The head of a bucket, for walks in bucket order and chain order.
    Node *Bucket(size_t bucket) const { return bucket < bucketCount ? buckets[bucket] : nullptr; }

    void CalcLoadFactor() { loadFactor = static_cast<float>(count) / static_cast<float>(bucketCount); }

    // Grows to the next prime when the load is above 0.75, keeping every chain's order.
    void Resize() {
        if (!(loadFactor > 0.75f) || bucketCount > zan::hashTablePrimes[zan::hashTablePrimeCount - 1] - 1) {
            return;
        }
        size_t grown = bucketCount;
        for (size_t prime : zan::hashTablePrimes) {
            if (prime > bucketCount) {
                grown = prime;
                break;
            }
        }
        if (grown == bucketCount) {
            return;
        }
        Node **rebuilt = new Node *[grown]();
        Node **tails = new Node *[grown]();
        for (size_t b = 0; b < bucketCount; b++) {
            Node *node = buckets[b];
            while (node != nullptr) {
                Node *following = node->next;
                AppendTo(rebuilt, tails, node->hash % grown, node);
                node = following;
            }
        }
        delete[] tails;
        delete[] buckets;
        buckets = rebuilt;
        bucketCount = grown;
        CalcLoadFactor();
    }

  protected:
    zanHashTable() : bucketCount(zan::hashTablePrimes[0]), count(0), loadFactor(0.0f) {
        buckets = new Node *[bucketCount]();
    }
    ~zanHashTable() {
        DeleteNodes();
        delete[] buckets;
    }
    zanHashTable(const zanHashTable &) = delete;
    zanHashTable &operator=(const zanHashTable &) = delete;

    // The growth sees the load left by the previous insertion, then the node goes to the head of
    // its bucket.
    void InsertNode(Node *node) {
        Resize();
        node->Insert(&buckets[node->hash % bucketCount]);
        count++;
        CalcLoadFactor();
    }

    void DeleteNode(Node *node) {
        node->Remove();
        delete node;
        count--;
        CalcLoadFactor();
    }

    // Deletes every node; the bucket array stays.
    void DeleteNodes() {
        for (size_t b = 0; b < bucketCount; b++) {
            while (buckets[b] != nullptr) {
                Node *node = buckets[b];
                node->Remove();
                delete node;
            }
        }
        count = 0;
        loadFactor = 0.0f;
    }

    // Becomes a copy of other with the same buckets and chain order.
    void CopyTable(const zanHashTable &other) {
        // Copying from itself would read the nodes it has just deleted.
        if (&other == this || other.buckets == buckets) {
            return;
        }
        DeleteNodes();
        delete[] buckets;
        bucketCount = other.bucketCount;
        count = other.count;
        loadFactor = other.loadFactor;
        buckets = new Node *[bucketCount]();
        Node **tails = new Node *[bucketCount]();
        for (size_t b = 0; b < bucketCount; b++) {
            for (const Node *node = other.buckets[b]; node != nullptr; node = node->next) {
                AppendTo(buckets, tails, b, new Node(*node));
            }
        }
        delete[] tails;
    }

    size_t bucketCount;
    size_t count;
    float loadFactor;
    Node **buckets;

  private:
    static void AppendTo(Node **heads, Node **tails, size_t bucket, Node *node) {
        node->next = nullptr;
        if (tails[bucket] == nullptr) {
            heads[bucket] = node;
            node->link = &heads[bucket];
        } else {
            tails[bucket]->next = node;
            node->link = &tails[bucket]->next;
        }
        tails[bucket] = node;
    }
};

// How keys hash and compare, by key type.
struct zanTMapKey {
    static size_t Hash(const char *text) { return zanStr::Hash(text); }
    static size_t Hash(const zanStr &text) { return zanStr::Hash(text.c_str()); }
    static size_t Hash(uint32_t x) {
        x ^= x >> 16;
        x *= 0x45D9F3Bu;
        x ^= x >> 16;
        x *= 0x45D9F3Bu;
        x ^= x >> 16;
        return x;
    }
    static size_t Hash(int32_t x) { return Hash(static_cast<uint32_t>(x)); }
    static size_t Hash(const void *pointer) {
        uint64_t a = reinterpret_cast<uintptr_t>(pointer) >> 4;
        uint64_t b = (0x9E3779B9ull - a) ^ (a << 8);
        uint64_t c = (0 - a - b) ^ (b >> 13);
        a = (a - b - c) ^ (c >> 12);
        b = (b - c - a) ^ (a << 16);
        c = (c - a - b) ^ (b >> 5);
        a = (a - b - c) ^ (c >> 3);
        b = (b - c - a) ^ (a << 10);
        return (c - a - b) ^ (b >> 15);
    }
    // Cache key records hash themselves.
    template <class K>
    requires requires(const K &key) { key.Hash(); }
    static size_t Hash(const K &key) { return static_cast<size_t>(key.Hash()); }

    static bool Equal(const zanStr &key, const char *text) { return strcmp(key.c_str(), text) == 0; }
    static bool Equal(const zanStr &key, const zanStr &text) {
        return strcmp(key.c_str(), text.c_str()) == 0;
    }
    static bool Equal(const char *key, const char *text) { return strcmp(key, text) == 0; }
    template <class K, class A> static bool Equal(const K &key, const A &arg) { return key == arg; }
};

// A map entry: key and value, with the chain links.
template <class Value, class Key> class zanTMapNode : public zanHashChainLink<zanTMapNode<Value, Key>> {
  public:
    zanTMapNode(const Key &k, const Value &v, size_t h)
        : zanHashChainLink<zanTMapNode<Value, Key>>(h), key(k), value(v) {}
    zanTMapNode(const zanTMapNode &other) = default;
    zanTMapNode &operator=(const zanTMapNode &) = delete;

    Key key;
    Value value;
};

template <class Value, class Key, class KeyArg = const Key &>
class zanTMap : public zanHashTable<zanTMapNode<Value, Key>> {
    using table = zanHashTable<zanTMapNode<Value, Key>>;

  public:
    using node_t = zanTMapNode<Value, Key>;

    zanTMap() = default;
    zanTMap(const zanTMap &other) : table() { Copy(other); }
    zanTMap &operator=(const zanTMap &other) {
        Copy(other);
        return *this;
    }

    // A new entry holding copies of key and value; an existing entry of the same key is not
    // looked for, only hidden.
    node_t *Add(KeyArg key, const Value &value) {
        node_t *node = new node_t(Key(key), value, zanTMapKey::Hash(key));
        this->InsertNode(node);
        return node;
    }

    // The entry added last for key; null when there is none.
    node_t *Find(KeyArg key) const {
        const size_t hash = zanTMapKey::Hash(key);
        for (node_t *node = this->buckets[hash % this->bucketCount]; node != nullptr; node = node->next) {
            if (node->hash == hash && zanTMapKey::Equal(node->key, key)) {
                return node;
            }
        }
        return nullptr;
    }

    // The value for key, added with a default-constructed value when the key is new.
    Value &FindAdd(KeyArg key) {
        node_t *node = Find(key);
        if (node == nullptr) {
            node = Add(key, Value());
        }
        return node->value;
    }

    // Deletes the entry found for key; false when there is none.
    bool RemoveValue(KeyArg key) {
        node_t *node = Find(key);
        if (node == nullptr) {
            return false;
        }
        this->DeleteNode(node);
        return true;
    }

    // Deletes every entry; the buckets stay.
    void Empty() { this->DeleteNodes(); }

    // Becomes a copy of other, bucket for bucket; copying itself does nothing.
    void Copy(const zanTMap &other) { this->CopyTable(other); }
};

// The crowd's buckets: a uniform grid over the level's floor plan in which every actor sits by
// its origin, so that a move through the collision model finds the actors near its sweep
// without walking whole sector or tree lists (a crowd shares a few of each). A bucket is a
// chain of small entries in one pool, each holding where its actor stood when it last linked
// and how far its box reaches, so that a search reads a few kilobytes and touches an actor
// only when its box may meet the sweep. An actor whose box reaches farther than a cell, or
// whose reach nobody gave, sits in one wide chain that every search takes whole.
//
// The buckets only narrow a search: the sectors' and the object tree's lists still decide
// which actors a walk meets and in which order, and each object carries when it joined its
// sector's and its node's list, so that a walk over candidates from the buckets keeps the
// lists' order.
//
//     buckets.Build(levelBound);             // with the object tree, once per map
//     buckets.Link(actor);                   // wherever the actor links into its sector or node
//     if (buckets.CellRange(box, c0, r0, c1, r1)) { ...Head(c, r) for each, and WideHead()... }
//
// Main thread only, like the lists.
#pragma once

#include "framework/array.h"
#include "math/bounds.h"

#include <cstdint>

class zanWorldObject;

// An actor in a bucket, as a search reads it: where it was when it last linked, and the lists
// it joined then (one cache line).
struct bucketEntry_t {
    float x; // the origin, seen from above
    float y;
    float reach;  // how far its collision box reaches from the origin, seen from above
    int32_t cell; // its bucket's index, or wideCell
    int32_t next; // the chain's next entry, -1 at its end
    int32_t prev; // or -1 for the first
    zanWorldObject *object;
    const void *sector; // the sector whose list it is in, or null
    const void *node;   // the tree node whose list it is in, or null
    uint64_t sectorOrder;
    uint64_t areaOrder;
};

// An object's place in the buckets and in the order of its lists.
struct bucketLink_t {
    class zanActorBuckets *buckets = nullptr; // the grid it is in, or null
    int32_t entry = -1;
    float reach = -1.0f;      // of its box; unknown: the wide chain
    uint64_t areaOrder = 0;   // when it last joined its tree node's list
    uint64_t sectorOrder = 0; // when it last joined its sector's list
};

class zanActorBuckets {
  public:
    // About a creature's width: a short move's search takes a few cells, each with an actor or two.
    static constexpr float cellSize = 64.0f;
    static constexpr int32_t wideCell = -2;

    zanActorBuckets() = default;
    zanActorBuckets(const zanActorBuckets &) = delete;
    zanActorBuckets &operator=(const zanActorBuckets &) = delete;
    ~zanActorBuckets() { Free(); }

    // The grid over the bound's floor plan; points outside it fall into its border cells.
    void Build(const zanBound &bound);
    // Every object out of the buckets and the grid released (a level unloads).
    void Free();

    // The object into the bucket of its origin, or the wide chain, with the lists it is in; an
    // object that is no actor never enters. Every link into a sector's or node's list calls it.
    void Link(zanWorldObject &object);
    void Unlink(zanWorldObject &object);
    // The actor's box (a bound relative to its origin) changed.
    void SetReach(zanWorldObject &object, const zanBound &box);
    // Stamps for the lists' order: every link into a sector's or node's list takes the next.
    uint64_t NextOrder() { return ++order; }

    // The cells that hold every bucketed actor whose box may reach the box, seen from above;
    // false without a grid.
    bool CellRange(const zanBound &box, int &column0, int &row0, int &column1, int &row1) const;
    // The first entry of a chain, -1 for an empty one.
    int32_t Head(int column, int row) const { return heads[row * columns + column]; }
    int32_t WideHead() const { return wideHead; }
    const bucketEntry_t &Entry(int32_t i) const { return entries[unsigned(i)]; }

  private:
    int32_t CellOf(float x, float y) const;
    int Column(float x) const;
    int Row(float y) const;
    int32_t &HeadOf(int32_t cell) { return cell == wideCell ? wideHead : heads[cell]; }
    void Chain(int32_t i, int32_t cell);
    void Unchain(int32_t i);

    zanArray<bucketEntry_t> entries;
    int32_t freeEntry = -1; // the free entries, chained through next
    int32_t *heads = nullptr;
    int32_t wideHead = -1;
    int columns = 0;
    int rows = 0;
    float minX = 0.0f;
    float minY = 0.0f;
    float invSize = 0.0f;
    uint64_t order = 0;
};

// The actors a move may meet, found through the world's crowd buckets instead of the sector or
// tree lists the move's walk crosses: those standing near its sweep, each with the list it sits
// in (its sector's or its tree node's) and its place in that list. The walk still goes list by
// list in its own order and asks here for each list's candidates, in the list's order, so that
// it meets the same actors in the same order as a walk of the whole lists; an actor that a
// callback took out of its list, or moved to another place in it, since the search is passed.
//
//     if (candidates.Gather(sweep, true)) {
//         for (sector in walk order) {
//             for (unsigned i = 0; (actor = candidates.Next(sector, i)) != nullptr;) { ...test... }
//             if (candidates.Done()) { break; }   // nothing left to meet
//         }
//     }
//
// Main thread only, one search at a time (the collision model's moves do not nest).
#pragma once

#include "game/world/actorBuckets.h"
#include "math/bounds.h"

#include <cstdint>

class zanWorldObject;

class zanCrowdCandidates {
  public:
    // A search of more cells, or finding more actors, walks the lists instead: a long sight
    // line crosses most of a level's buckets, and past these the lists cost no more.
    static constexpr int maxCells = 16;
    static constexpr unsigned maxCandidates = 32;

    // The actors whose boxes may reach the box (seen from above), by their sectors' lists
    // (bySector) or their tree nodes'. False when the buckets cannot narrow this search. While
    // a search is held, one within its box reads its candidates again.
    bool Gather(const zanBound &box, bool bySector);
    // The searches that follow, until Release, stay within the box: the second searches the
    // whole box and keeps the answer for the rest. For a fan of probes from one spot, while
    // nothing moves but the prober (most fans end at their first probe, which searches alone).
    void Hold(const zanBound &box, bool bySector);
    void Release() {
        held = false;
        holding = false;
    }
    // The list's next candidate in its order (cursor 0 to start, then as it is left), counted
    // as met; null when the list has none left.
    zanWorldObject *Next(const void *list, unsigned &cursor);
    // Every candidate left in the list counted as met (the walk stopped reading it).
    void Skip(const void *list);
    // Every candidate the test says the walk could never meet counted as met. Only for a walk
    // during which nothing runs but the collision model: no callback can change anybody's flags
    // or place meanwhile, so the walk would pass them by when it met them.
    template <typename Never> void Pass(const Never &never) {
        for (unsigned i = 0; i < count; i++) {
            if (!found[i].met && never(*found[i].object)) {
                found[i].met = true;
                left--;
            }
        }
    }
    // Whether every candidate was met or skipped: the rest of the walk would meet nobody.
    bool Done() const { return left == 0; }

  private:
    struct candidate_t {
        zanWorldObject *object;
        const void *list;
        uint64_t order;
        bool met;
    };
    bool Search(const zanBound &box, bool bySector);
    void Group();
    // The candidates of one list, found[begin] to found[end - 1] in the list's order.
    struct group_t {
        const void *list;
        unsigned begin;
        unsigned end;
    };
    const void *ListOf(const zanWorldObject &object) const;
    uint64_t OrderOf(const zanWorldObject &object) const;
    bool Add(const bucketEntry_t &entry);

    candidate_t found[maxCandidates] = {};
    group_t groups[maxCandidates] = {};
    unsigned count = 0;
    unsigned numGroups = 0;
    unsigned left = 0;
    bool bySector = false;
    // The held search: its box and whether it could narrow.
    zanBound heldBox;
    bool heldBySector = false;
    bool holding = false;  // a fan is on
    bool searched = false; // and its first search was made
    bool held = false;     // and the whole box's answer is kept
    bool heldNarrows = false;
};

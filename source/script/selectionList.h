// Weighted random selection lists (the script types zSelectionListInt and zSelectionListFloat):
// items with integer weights, one drawn per Select. The pick walks the entries adding weights and
// takes the first whose running total is at least the drawn whole number t, so the first entry
// wins for t = 0 up to its weight and each later one for as many values as its weight.
//
//     zanSelectionList<int> sounds;
//     sounds.AddItem(4, 3);
//     sounds.AddItem(7, 1);
//     int pick = sounds.Select(true);        // the system generator; false: the game generator
//
// An empty list gives its default item (0), writable through the reference; one entry is returned
// without a draw, so the game generator does not advance. Main thread only.
#pragma once

#include "framework/array.h"
#include "math/random.h"

template <class T> class zanSelectionList {
  public:
    struct selection_t {
        T item;
        int weight;
    };

    void AddItem(T item, int weight) { entries.Push(selection_t{item, weight}); }
    void Reset() { entries.Empty(); }
    unsigned GetNumEntries() const { return entries.Length(); }

    T &Select(bool useSystemGenerator) {
        if (entries.Length() == 0) {
            return defaultItem;
        }
        if (entries.Length() == 1) {
            return entries[0].item;
        }
        int total = 0;
        for (unsigned i = 0; i < entries.Length(); i++) {
            total += entries[i].weight;
        }
        const float x = useSystemGenerator ? zanRand::SysRange(0.0f, static_cast<float>(total))
                                           : zanRand::Range(0.0f, static_cast<float>(total));
        return entries[PickIndex(static_cast<int>(x))].item;
    }

    // The entry the whole number t picks. With negative weights the running total may never reach
    // t; the last entry is taken then.
    unsigned PickIndex(int t) const {
        int running = 0;
        for (unsigned i = 0; i < entries.Length(); i++) {
            running += entries[i].weight;
            if (running >= t) {
                return i;
            }
        }
        return entries.Length() - 1;
    }

    // The script assignment: the entries, not the default item.
    void AssignEntries(const zanSelectionList &other) {
        if (this != &other) {
            entries = other.entries;
        }
    }

  private:
    zanArray<selection_t> entries;
    T defaultItem = 0;
};

/*
 * Sorts actors by their x and y into a uniform grid, so that a search need only visit the cells
 * near a box. Each cell heads a doubly linked chain of indices into one pool of entries, and
 * actors that reach further than a cell share a separate wide chain. Build has to come before
 * Link, which both adds an actor and refreshes it after a move. An actor's crowdLink names its
 * grid and entry, and Free or Unlink clears it.
 */
#include "game/world/actorBuckets.h"

#include "game/world/worldObject.h"
#include "math/zmath.h"

namespace {

// A huge level gets coarser cells rather than a grid larger than this on a side.
constexpr int maxCellsPerSide = 256;

} // namespace

// Drops all earlier links, so actors must be linked again afterwards.
void zanActorBuckets::Build(const zanBound &bound) {
    Free();
    const float width = bound.max.x - bound.min.x;
    const float depth = bound.max.y - bound.min.y;
    // Written as a negation so that a NaN is refused along with an inverted box. The grid then
    // stays without heads, and Link and CellRange do nothing.
    if (!(width >= 0.0f && depth >= 0.0f)) {
        return;
    }
    float size = cellSize;
    const float longer = zanMath::Max(width, depth);
    // Cells only ever grow: a side of 512 cells gets cells twice as large, still 256 of them.
    if (longer / size > float(maxCellsPerSide)) {
        size = longer / float(maxCellsPerSide);
    }
    invSize = 1.0f / size;
    minX = bound.min.x;
    minY = bound.min.y;
    // The added one covers the remainder: 2.5 cells of width give 3 columns, and zero width gives
    // 1.
    columns = zanMath::Min(int(width * invSize) + 1, maxCellsPerSide);
    rows = zanMath::Min(int(depth * invSize) + 1, maxCellsPerSide);
    heads = new int32_t[size_t(columns) * size_t(rows)];
    for (int i = 0; i < columns * rows; i++) {
        heads[i] = -1;
    }
}

// Writes to every linked object, so each must still be alive.
void zanActorBuckets::Free() {
    for (unsigned i = 0; i < entries.Length(); i++) {
        if (entries[i].object != nullptr) {
            entries[i].object->crowdLink.buckets = nullptr;
            entries[i].object->crowdLink.entry = -1;
        }
    }
    entries.Empty();
    freeEntry = -1;
    wideHead = -1;
    delete[] heads;
    heads = nullptr;
    columns = 0;
    rows = 0;
}

int zanActorBuckets::Column(float x) const {
    const float c = (x - minX) * invSize;
    // Also a NaN: the border cell, never an undefined conversion.
    if (!(c >= 0.0f)) {
        return 0;
    }
    // With 4 columns, 2.9 gives 2 and 7.2 gives 3: places outside the bound fall into the border
    // cells.
    return c < float(columns - 1) ? int(c) : columns - 1;
}

int zanActorBuckets::Row(float y) const {
    const float r = (y - minY) * invSize;
    if (!(r >= 0.0f)) {
        return 0;
    }
    return r < float(rows - 1) ? int(r) : rows - 1;
}

int32_t zanActorBuckets::CellOf(float x, float y) const {
    return Row(y) * columns + Column(x);
}

void zanActorBuckets::Chain(int32_t i, int32_t cell) {
    bucketEntry_t &e = entries[unsigned(i)];
    int32_t &head = HeadOf(cell);
    e.cell = cell;
    e.prev = -1;
    e.next = head;
    if (head >= 0) {
        entries[unsigned(head)].prev = i;
    }
    head = i;
}

// Needs e.cell to be still the old cell, as a first entry has to move that cell's head.
void zanActorBuckets::Unchain(int32_t i) {
    bucketEntry_t &e = entries[unsigned(i)];
    if (e.prev >= 0) {
        entries[unsigned(e.prev)].next = e.next;
    } else {
        HeadOf(e.cell) = e.next;
    }
    if (e.next >= 0) {
        entries[unsigned(e.next)].prev = e.prev;
    }
}

void zanActorBuckets::Link(zanWorldObject &object) {
    if (!object.IsActor() || heads == nullptr) {
        return;
    }
    bucketLink_t &place = object.crowdLink;
    if (place.buckets != this) {
        if (place.buckets != nullptr) {
            // Another world's grid (a test swaps worlds): it lets go of the object first.
            place.buckets->Unlink(object);
        }
        if (freeEntry < 0) {
            // Grows only as a level's crowd grows: later links reuse the entries that left.
            entries.Push(bucketEntry_t{0.0f, 0.0f, 0.0f, wideCell, -1, -1, nullptr, nullptr, nullptr, 0, 0});
            place.entry = int32_t(entries.Length() - 1);
        } else {
            place.entry = freeEntry;
            // The free list runs through next, which Chain will overwrite.
            freeEntry = entries[unsigned(freeEntry)].next;
        }
        place.buckets = this;
        bucketEntry_t &e = entries[unsigned(place.entry)];
        e.object = &object;
        // A reused entry still holds its old cell; if that equalled the new one, the test below
        // would return without chaining it.
        e.cell = -1;
    }
    bucketEntry_t &e = entries[unsigned(place.entry)];
    // A negative, NaN or too large reach goes to the wide chain.
    const bool bucketed = place.reach >= 0.0f && place.reach <= cellSize;
    const int32_t cell = bucketed ? CellOf(object.vOrigin.x, object.vOrigin.y) : wideCell;
    // Refreshed before the early return, so a move within a cell updates the copies too.
    e.x = object.vOrigin.x;
    e.y = object.vOrigin.y;
    e.reach = place.reach;
    e.sector = object.ListedSector();
    e.node = object.areaNode;
    e.sectorOrder = place.sectorOrder;
    e.areaOrder = place.areaOrder;
    if (cell == e.cell) {
        return;
    }
    if (e.cell != -1) {
        Unchain(place.entry);
    }
    Chain(place.entry, cell);
}

void zanActorBuckets::Unlink(zanWorldObject &object) {
    bucketLink_t &place = object.crowdLink;
    if (place.buckets != this || place.entry < 0) {
        return;
    }
    // Has to come before next is reused for the free list.
    Unchain(place.entry);
    bucketEntry_t &e = entries[unsigned(place.entry)];
    e.object = nullptr;
    e.next = freeEntry;
    freeEntry = place.entry;
    place.entry = -1;
    place.buckets = nullptr;
}

// The box is relative to the origin: x from -16 to 32 and y from -24 to 20 give a reach of 32.
// Height is ignored.
void zanActorBuckets::SetReach(zanWorldObject &object, const zanBound &box) {
    const float x = zanMath::Max(zanMath::Fabs(box.min.x), zanMath::Fabs(box.max.x));
    const float y = zanMath::Max(zanMath::Fabs(box.min.y), zanMath::Fabs(box.max.y));
    object.crowdLink.reach = zanMath::Max(x, y);
    if (object.crowdLink.buckets == this) {
        Link(object);
    }
}

// Both ends are inclusive. The wide chain is not covered and needs its own walk.
bool zanActorBuckets::CellRange(const zanBound &box, int &column0, int &row0, int &column1, int &row1) const {
    if (heads == nullptr) {
        return false;
    }
    // A bucketed box reaches a cell at most, and a search allows a hair for rounding.
    const float margin = cellSize + 1.0f;
    column0 = Column(box.min.x - margin);
    row0 = Row(box.min.y - margin);
    column1 = Column(box.max.x + margin);
    row1 = Row(box.max.y + margin);
    return true;
}

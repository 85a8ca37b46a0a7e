#include "game/collision/crowdCandidates.h"

#include "game/world/worldObject.h"

#include <functional>

namespace {

constexpr float searchSlack = 0.01f;

} // namespace

const void *zanCrowdCandidates::ListOf(const zanWorldObject &object) const {
    if (bySector) {
        return object.ListedSector();
    }
    return object.areaNode;
}

uint64_t zanCrowdCandidates::OrderOf(const zanWorldObject &object) const {
    return bySector ? object.crowdLink.sectorOrder : object.crowdLink.areaOrder;
}

// Kept by list and in each list's order as they come: the lists are short, so an insertion does.
bool zanCrowdCandidates::Add(const bucketEntry_t &e) {
    const void *list = bySector ? e.sector : e.node;
    if (list == nullptr) {
        return true;
    }
    if (count == maxCandidates) {
        return false;
    }
    const candidate_t c = {e.object, list, bySector ? e.sectorOrder : e.areaOrder, false};
    const auto after = [&c](const candidate_t &o) {
        return o.list != c.list ? std::less<const void *>()(c.list, o.list) : o.order > c.order;
    };
    unsigned i = count++;
    for (; i > 0 && after(found[i - 1]); i--) {
        found[i] = found[i - 1];
    }
    found[i] = c;
    return true;
}

bool zanCrowdCandidates::Gather(const zanBound &box, bool sectors) {
    const bool within = holding && sectors == heldBySector && box.min.x >= heldBox.min.x &&
                        box.min.y >= heldBox.min.y && box.max.x <= heldBox.max.x &&
                        box.max.y <= heldBox.max.y;
    if (!within) {
        held = false;
        return Search(box, sectors);
    }
    if (held) {
        for (unsigned i = 0; i < count; i++) {
            found[i].met = false;
        }
        left = count;
        return heldNarrows;
    }
    if (!searched) {
        searched = true;
        return Search(box, sectors);
    }
    heldNarrows = Search(heldBox, sectors);
    held = true;
    return heldNarrows;
}

void zanCrowdCandidates::Hold(const zanBound &box, bool sectors) {
    heldBox = box;
    heldBySector = sectors;
    holding = true;
    searched = false;
    held = false;
}

bool zanCrowdCandidates::Search(const zanBound &box, bool sectors) {
    count = 0;
    left = 0;
    bySector = sectors;
    zanActorBuckets &buckets = zanGame::cWorld->actorBuckets;
    int column0 = 0;
    int row0 = 0;
    int column1 = 0;
    int row1 = 0;
    if (!buckets.CellRange(box, column0, row0, column1, row1) ||
        (column1 - column0 + 1) * (row1 - row0 + 1) > maxCells) {
        return false;
    }
    // The buckets hold an actor where it last linked and in the lists it joined then, and so
    // does the test: moves link what they move, and an actor joins a list only by linking.
    // An actor of unknown reach may reach anywhere. The slack covers the rounding of the box
    // tests the walk makes (a segment's test works from midpoints), so that no actor they would
    // let through by a hair is left out here.
    const auto addChain = [this, &buckets, &box](int32_t i) {
        for (; i >= 0; i = buckets.Entry(i).next) {
            const bucketEntry_t &e = buckets.Entry(i);
            const float r = e.reach + searchSlack;
            const bool reaches = e.reach < 0.0f || (e.x + r >= box.min.x && e.x - r <= box.max.x &&
                                                    e.y + r >= box.min.y && e.y - r <= box.max.y);
            if (reaches && !Add(e)) {
                return false;
            }
        }
        return true;
    };
    if (!addChain(buckets.WideHead())) {
        return false;
    }
    for (int row = row0; row <= row1; row++) {
        for (int column = column0; column <= column1; column++) {
            if (!addChain(buckets.Head(column, row))) {
                return false;
            }
        }
    }
    left = count;
    Group();
    return true;
}

void zanCrowdCandidates::Group() {
    numGroups = 0;
    for (unsigned i = 0; i < count; i++) {
        if (numGroups == 0 || groups[numGroups - 1].list != found[i].list) {
            groups[numGroups++] = {found[i].list, i, i};
        }
        groups[numGroups - 1].end = i + 1;
    }
}

zanWorldObject *zanCrowdCandidates::Next(const void *list, unsigned &cursor) {
    if (cursor == 0) {
        unsigned g = 0;
        while (g < numGroups && groups[g].list != list) {
            g++;
        }
        if (g == numGroups) {
            return nullptr;
        }
        cursor = groups[g].begin + 1;
    }
    // cursor is one past the candidate to read, so that 0 can mean the start.
    for (; cursor <= count && found[cursor - 1].list == list; cursor++) {
        candidate_t &c = found[cursor - 1];
        if (c.met) {
            continue;
        }
        c.met = true;
        left--;
        if (ListOf(*c.object) == list && OrderOf(*c.object) == c.order) {
            cursor++;
            return c.object;
        }
    }
    return nullptr;
}

void zanCrowdCandidates::Skip(const void *list) {
    for (unsigned g = 0; g < numGroups; g++) {
        if (groups[g].list != list) {
            continue;
        }
        for (unsigned i = groups[g].begin; i < groups[g].end; i++) {
            if (!found[i].met) {
                found[i].met = true;
                left--;
            }
        }
        return;
    }
}

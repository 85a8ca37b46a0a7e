/*
 * Keeps a set's items in a linked list threaded through the items themselves: constructing one
 * appends it and destroying it unlinks it, so the set must outlive its items.
 */
#include "core/profiler.h"

#include "framework/zstring.h"

constinit zanProfilerSet zan::profiles;

zanProfileItem::zanProfileItem(const char *itemName, zanProfilerSet &owner) : name(itemName), set(owner) {
    set.Add(*this);
}

zanProfileItem::~zanProfileItem() {
    set.Remove(*this);
}

zanProfileItem *zanProfilerSet::Find(const char *name) const {
    // Among items with equal names, the one filed first wins.
    for (zanProfileItem *item = first; item != nullptr; item = item->next) {
        if (!zanStr::Compare(item->name, name)) {
            return item;
        }
    }
    return nullptr;
}

void zanProfilerSet::Add(zanProfileItem &item) {
    zanProfileItem **link = &first;
    // Ends at the null link, which is first itself in an empty set.
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    *link = &item;
}

void zanProfilerSet::Remove(zanProfileItem &item) {
    // Holding the link rather than the item lets the head be unlinked like the rest.
    for (zanProfileItem **link = &first; *link != nullptr; link = &(*link)->next) {
        if (*link == &item) {
            *link = item.next;
            item.next = nullptr;
            return;
        }
    }
}

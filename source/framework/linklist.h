// zanLinklist: an intrusive circular list node. An object that goes into lists holds one node
// per list, built with the object as its owner; a list head is a node without an owner. A new
// node goes right after the head, so walking next from the head meets the newest node first,
// and the walk is over when it comes back to the head.
//
//     class zanFx { zanLinklist<zanFx> fxLink{this}; ... };
//     zanLinklist<zanFx> live;                     // head, owner null
//     fx->fxLink.Add(live);
//     for (zanLinklist<zanFx> *n = live.Next(); n != &live; n = n->Next()) { n->Owner()->Tick(); }
//     fx->fxLink.Remove();
//
// An empty list and an unlinked node point to themselves both ways. Not thread-safe.
#pragma once

template <class T> class zanLinklist {
  public:
    explicit zanLinklist(T *ownerObject = nullptr) : next(this), prev(this), owner(ownerObject) {}
    // Copying a node would copy its neighbours' links without them pointing back at the copy.
    zanLinklist(const zanLinklist &) = delete;
    zanLinklist &operator=(const zanLinklist &) = delete;
    // A node destroyed while linked would leave its neighbours pointing at freed memory.
    ~zanLinklist() { Remove(); }

    // Links this node right after head. A node that is still in a list leaves it first, so
    // that list is not left pointing at a node that has moved on.
    void Add(zanLinklist &head) {
        Remove();
        prev = &head;
        next = head.next;
        head.next->prev = this;
        head.next = this;
    }

    void Remove() {
        next->prev = prev;
        prev->next = next;
        next = this;
        prev = this;
    }

    zanLinklist *Next() const { return next; }
    zanLinklist *Prev() const { return prev; }
    T *Owner() const { return owner; }

  private:
    zanLinklist *next;
    zanLinklist *prev;
    T *owner;
};

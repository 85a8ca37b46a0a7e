/*
 * Checks a doubly linked ring whose nodes sit inside the objects they link. The head is a node
 * without an owner, and a walk ends when it comes back to the head's address. Tests compare the
 * ring read in both directions, so a change that repairs only one of the two links shows up.
 */
#include "framework/linklist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The node receives the address of the item it is part of, which is how a walk gets from node to
// id.
struct Item {
    int id;
    zanLinklist<Item> link{this};
    explicit Item(int i) : id(i) {}
};

// An empty ring gives an empty vector, as the head is then its own neighbour.
std::vector<int> Forward(const zanLinklist<Item> &head) {
    std::vector<int> ids;
    for (const zanLinklist<Item> *n = head.Next(); n != &head; n = n->Next()) {
        ids.push_back(n->Owner()->id);
    }
    return ids;
}

std::vector<int> Backward(const zanLinklist<Item> &head) {
    std::vector<int> ids;
    for (const zanLinklist<Item> *n = head.Prev(); n != &head; n = n->Prev()) {
        ids.push_back(n->Owner()->id);
    }
    return ids;
}

} // namespace

TEST(Linklist, NewestNodeComesFirstFromTheHead) {
    zanLinklist<Item> head;
    EXPECT_EQ(nullptr, head.Owner());
    EXPECT_EQ(&head, head.Next());
    EXPECT_EQ(&head, head.Prev());

    Item a(1), b(2), c(3);
    a.link.Add(head);
    b.link.Add(head);
    c.link.Add(head);
    // Add inserts directly after the head, so the order grows as 1, then 2 1, then 3 2 1.
    EXPECT_EQ((std::vector<int>{3, 2, 1}), Forward(head));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Backward(head));
    EXPECT_EQ(&b, b.link.Owner());
}

TEST(Linklist, RemovedNodesPointToThemselves) {
    zanLinklist<Item> head;
    Item a(1), b(2), c(3);
    a.link.Add(head);
    b.link.Add(head);
    c.link.Add(head);

    b.link.Remove();
    EXPECT_EQ(&b.link, b.link.Next());
    EXPECT_EQ(&b.link, b.link.Prev());
    EXPECT_EQ((std::vector<int>{3, 1}), Forward(head));
    EXPECT_EQ((std::vector<int>{1, 3}), Backward(head));
    b.link.Remove(); // unlinked already: nothing
    EXPECT_EQ((std::vector<int>{3, 1}), Forward(head));

    a.link.Remove();
    c.link.Remove();
    EXPECT_EQ(&head, head.Next());
    EXPECT_EQ(&head, head.Prev());
}

TEST(Linklist, MovingOrDestroyingALinkedNodeLeavesItsListWhole) {
    zanLinklist<Item> first;
    zanLinklist<Item> second;
    Item a(1), b(2);
    a.link.Add(first);
    b.link.Add(first);
    a.link.Add(second); // still in first: it leaves first
    EXPECT_EQ((std::vector<int>{2}), Forward(first));
    EXPECT_EQ((std::vector<int>{2}), Backward(first));
    EXPECT_EQ((std::vector<int>{1}), Forward(second));
    {
        // Leaving the scope destroys the item while linked. Its node must unlink itself, or first
        // would keep pointing at a dead object.
        Item temporary(3);
        temporary.link.Add(first);
        EXPECT_EQ((std::vector<int>{3, 2}), Forward(first));
    }
    EXPECT_EQ((std::vector<int>{2}), Forward(first));
    EXPECT_EQ((std::vector<int>{2}), Backward(first));
}

// zanSDNode: a fixed-capacity subdivision tree over the level's extent, split at the middle of
// its longer axis until a node is small enough or deep enough. The world keeps one over world
// objects (they link into it as they move) and one over sectors (built once per map); an item
// lives in the smallest node whose split it does not straddle, so a walk from the root towards
// a point meets every item whose bound holds that point.
//
//     zanSDNode<sector_t> tree;
//     tree.Init();
//     tree.Build(levelBound, false);
//     zanSDNodeObj<sector_t> *node = tree.Place(sector->bounds);
//     sector->nodeLink.Add(node->items);
#pragma once

#include "framework/linklist.h"
#include "math/bounds.h"
#include "math/plane.h"
#include "math/zmath.h"

template <class T> struct zanSDNodeObj {
    zanBound bound;
    int axis = -1;      // split axis, -1 for a leaf
    float split = 0.0f; // split value on that axis
    zanPlane plane;     // unit axis normal, distance = split
    zanLinklist<T> items;
    // Items that no walk of the tree looks for, linked apart so that the walks never touch them:
    // the world objects that are no actors (effects, emitters' sparks), most of a busy node.
    zanLinklist<T> others;
    int number = 0; // creation order
    float radius = 0.0f;
    zanSDNodeObj *above = nullptr; // the side whose minimum is the split
    zanSDNodeObj *below = nullptr;

    bool IsLeaf() const { return axis < 0; }
};

template <class T> class zanSDNode {
  public:
    static constexpr int maxDepth = 8;
    static constexpr int maxNodes = 512;

    zanSDNode() = default;
    zanSDNode(const zanSDNode &) = delete;
    zanSDNode &operator=(const zanSDNode &) = delete;
    ~zanSDNode() { Free(); }

    // The node array, once per map.
    void Init() {
        if (nodes == nullptr) {
            nodes = new zanSDNodeObj<T>[maxNodes];
        }
        Reset();
    }

    void Free() {
        if (nodes != nullptr) {
            Reset();
            delete[] nodes;
            nodes = nullptr;
        }
        used = 0;
    }

    // Every node a leaf again, its items unlinked.
    void Reset() {
        bound = zanBound();
        used = 0;
        if (nodes == nullptr) {
            return;
        }
        for (int i = 0; i < maxNodes; i++) {
            zanSDNodeObj<T> &n = nodes[i];
            for (zanLinklist<T> *list : {&n.items, &n.others}) {
                while (list->Next() != list) {
                    list->Next()->Remove();
                }
            }
            n.bound = zanBound();
            n.axis = -1;
            n.split = 0.0f;
            n.plane = zanPlane();
            n.number = 0;
            n.radius = 0.0f;
            n.above = nullptr;
            n.below = nullptr;
        }
    }

    void Build(const zanBound &levelBound, bool threeD) {
        bound = levelBound;
        AddNode(0, levelBound, threeD);
    }

    zanSDNodeObj<T> *Root() const { return used > 0 ? &nodes[0] : nullptr; }
    int Used() const { return used; }
    const zanBound &Bound() const { return bound; }

    // The node an item with bound b belongs to: the deepest whose split it does not straddle.
    zanSDNodeObj<T> *Place(const zanBound &b) const {
        zanSDNodeObj<T> *node = Root();
        while (node != nullptr && !node->IsLeaf()) {
            const int axis = node->axis;
            if ((&b.min.x)[axis] > node->split) {
                node = node->above;
            } else if (node->split > (&b.max.x)[axis]) {
                node = node->below;
            } else {
                break;
            }
        }
        return node;
    }

  private:
    zanSDNodeObj<T> *AddNode(int depth, const zanBound &b, bool threeD) {
        if (nodes == nullptr || used >= maxNodes) {
            return nullptr;
        }
        zanSDNodeObj<T> *node = &nodes[used];
        node->number = used;
        used++;
        node->bound = b;
        node->radius = b.Radius();
        const zanVec3 size = b.max - b.min;
        const zanVec3 half = size * 0.5f;
        const float halfDiagonalSq = half.x * half.x + half.y * half.y + (threeD ? half.z * half.z : 0.0f);
        if (depth == maxDepth || zanMath::Sqrt(halfDiagonalSq) <= 512.0f) {
            return node;
        }
        int axis = 1;
        if (threeD) {
            if (size.x > size.y && size.x > size.z) {
                axis = 0;
            } else if (size.y > size.x && size.y > size.z) {
                axis = 1;
            } else {
                axis = 2;
            }
        } else if (size.x > size.y) {
            axis = 0;
        }
        const float split = ((&b.min.x)[axis] + (&b.max.x)[axis]) * 0.5f;
        node->axis = axis;
        node->split = split;
        zanVec3 normal(0.0f, 0.0f, 0.0f);
        (&normal.x)[axis] = 1.0f;
        node->plane = zanPlane(normal.x, normal.y, normal.z, split);
        zanBound upper = b;
        (&upper.min.x)[axis] = split;
        node->above = AddNode(depth + 1, upper, threeD);
        zanBound lower = b;
        (&lower.max.x)[axis] = split;
        node->below = AddNode(depth + 1, lower, threeD);
        if (node->above == nullptr || node->below == nullptr) {
            node->axis = -1; // out of nodes: cannot happen at depth 8, but never leave half a split
            node->above = nullptr;
            node->below = nullptr;
        }
        return node;
    }

    zanSDNodeObj<T> *nodes = nullptr;
    int used = 0;
    zanBound bound;
};

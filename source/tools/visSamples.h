// Sample points of a floor triangle for the visibility baker: the three corners, then the
// corners of ever smaller triangles, split at the midpoints of their edges until no edge is
// longer than the spacing. A point closer than the spacing to one taken already is dropped, so
// the points of a sector lie at least the spacing apart (the three corners are always kept).
//
//     zanVisSampler sampler;
//     sampler.Sample(corners, 30.72f);
//     for (const zanVec3 &p : sampler.Points()) { ...render the views from p... }
//
// A triangle so large for its spacing that it would give more than MAX_POINTS points stops at
// that many (Truncated() tells): a corrupt map's far-flung vertex must not keep the baker
// subdividing for hours. Main thread only; the storage is kept from one sector to the next.
#pragma once

#include "math/vector.h"

#include <vector>

class zanVisSampler {
  public:
    static constexpr size_t MAX_POINTS = 2048;

    // Replaces the points with those of the triangle; spacing is in world units.
    void Sample(const zanVec3 corners[3], float spacing);

    const std::vector<zanVec3> &Points() const { return points; }
    bool Truncated() const { return truncated; }

  private:
    // Adds p unless a point already taken lies closer than the spacing.
    void Offer(const zanVec3 &p, float spacingSquared);
    void Push(const zanVec3 &a, const zanVec3 &b, const zanVec3 &c);

    std::vector<zanVec3> points;
    // Triangles waiting to be looked at, three corners each, the last pushed corner on top.
    std::vector<zanVec3> stack;
    bool truncated = false;
};

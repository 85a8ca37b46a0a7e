// Sample points of a sector's floor: the corners, the midpoints of long edges, the spacing kept
// between points, and the bounds that keep a hostile triangle from subdividing without end.
#include "tools/visSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

float Distance(const zanVec3 &a, const zanVec3 &b) {
    const zanVec3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

TEST(VisSamples, ShortEdgesKeepTheCornersOnly) {
    struct Case {
        const char *what;
        zanVec3 corners[3];
    };
    static const Case cases[] = {
        {"every edge within the spacing", {{0, 0, 0}, {30, 0, 0}, {0, 30, 5}}},
        // The one long edge is split, but its midpoint lies 25 from both its ends.
        {"one edge of 50", {{0, 0, 0}, {50, 0, 0}, {25, 10, 0}}},
    };
    for (const Case &c : cases) {
        zanVisSampler sampler;
        sampler.Sample(c.corners, 30.72f);
        ASSERT_EQ(3u, sampler.Points().size()) << c.what;
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(c.corners[k].x, sampler.Points()[size_t(k)].x) << c.what;
            EXPECT_EQ(c.corners[k].z, sampler.Points()[size_t(k)].z) << c.what;
        }
        EXPECT_FALSE(sampler.Truncated()) << c.what;
    }
}

// A floor square's half at the spacing of two world scales: the points stand at least the
// spacing apart, cover the floor, and follow its slope.
TEST(VisSamples, ALargeTriangleIsCoveredAtTheSpacing) {
    const float spacing = 2 * 10.24f;
    const zanVec3 corners[3] = {{0, 0, 0}, {256, 0, 0}, {256, 256, 128}};
    zanVisSampler sampler;
    sampler.Sample(corners, spacing);
    const std::vector<zanVec3> &points = sampler.Points();
    ASSERT_GT(points.size(), 40u);
    for (size_t i = 3; i < points.size(); i++) {
        for (size_t j = 0; j < i; j++) {
            ASSERT_GE(Distance(points[i], points[j]), spacing) << i << " and " << j;
        }
        EXPECT_NEAR(points[i].y * 0.5f, points[i].z, 0.01f) << "on the floor's plane";
    }
    for (float x = 0; x <= 256; x += 8) {
        for (float y = 0; y <= x; y += 8) {
            const zanVec3 p(x, y, y * 0.5f);
            float nearest = 1e9f;
            for (const zanVec3 &q : points) {
                nearest = std::min(nearest, Distance(p, q));
            }
            EXPECT_LE(nearest, 2 * spacing) << x << ", " << y;
        }
    }
}

TEST(VisSamples, AHostileTriangleEndsItsSubdivision) {
    zanVisSampler sampler;
    const zanVec3 huge[3] = {{0, 0, 0}, {1e7f, 0, 0}, {0, 1e7f, 0}};
    sampler.Sample(huge, 1.0f);
    EXPECT_TRUE(sampler.Truncated());
    EXPECT_LE(sampler.Points().size(), zanVisSampler::MAX_POINTS + 2);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const zanVec3 broken[3] = {{0, 0, 0}, {nan, 0, 0}, {0, 500, 0}};
    sampler.Sample(broken, 30.72f);
    EXPECT_FALSE(sampler.Truncated());
    EXPECT_LE(sampler.Points().size(), zanVisSampler::MAX_POINTS);
}

} // namespace

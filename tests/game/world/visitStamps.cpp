#include "game/world/visitStamps.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(VisitStamps, EachIndexIsNewOncePerPassAndOutsideIndicesNever) {
    zanVisitStamps stamps;
    stamps.BeginPass(4);
    EXPECT_TRUE(stamps.Visit(2));
    EXPECT_FALSE(stamps.Visit(2));
    EXPECT_TRUE(stamps.Visited(2));
    EXPECT_FALSE(stamps.Visited(1));
    for (int outside : {-1, 4, 1000}) {
        EXPECT_FALSE(stamps.Visit(outside)) << outside;
        EXPECT_FALSE(stamps.Visited(outside)) << outside;
    }
    // A new pass forgets the last one without clearing anything.
    stamps.BeginPass(4);
    EXPECT_FALSE(stamps.Visited(2));
    EXPECT_TRUE(stamps.Visit(2));
}

TEST(VisitStamps, ALargerLevelGrowsTheStampsAndASmallerOneLimitsThePass) {
    zanVisitStamps stamps;
    stamps.BeginPass(2);
    EXPECT_TRUE(stamps.Visit(1));
    stamps.BeginPass(300);
    for (int i = 0; i < 300; i++) {
        ASSERT_TRUE(stamps.Visit(i)) << i;
    }
    stamps.BeginPass(3);
    EXPECT_FALSE(stamps.Visit(3));
    EXPECT_TRUE(stamps.Visit(2));
    stamps.Free();
    stamps.BeginPass(1);
    EXPECT_TRUE(stamps.Visit(0));
}

// The pass number wraps to 0, the stamp every untouched entry holds: a wrap left unhandled would
// show every entry visited by the first pass after it.
TEST(VisitStamps, ThePassAfterTheWrapStartsWithNothingVisited) {
    zanVisitStamps stamps(UINT32_MAX - 1);
    stamps.BeginPass(3);
    EXPECT_TRUE(stamps.Visit(0));
    stamps.BeginPass(3);
    for (int i = 0; i < 3; i++) {
        EXPECT_FALSE(stamps.Visited(i)) << i;
        EXPECT_TRUE(stamps.Visit(i)) << i;
    }
    stamps.BeginPass(3);
    EXPECT_TRUE(stamps.Visit(0));
}

} // namespace

// The text forms of the math types.
#include "framework/zstring.h"
#include "math/quat.h"
#include "math/vector.h"

#include <gtest/gtest.h>

TEST(MathText, VectorsWriteEachComponentWithPercentF) {
    EXPECT_STREQ(zanVec3(1, 2.5f, -3).ToString().c_str(), "1.000000 2.500000 -3.000000");
    EXPECT_STREQ(zanVec2(0.25f, -1e6f).ToString().c_str(), "0.250000 -1000000.000000");
    // The widest "%f" values still come back whole.
    EXPECT_EQ(zanVec3(-3e38f, -3e38f, -3e38f).ToString().Length(), 3 * 47 + 2);
}

TEST(MathText, QuaternionListsXYZW) {
    zanQuat q;
    q.x = 1;
    q.y = -2;
    q.z = 0.5f;
    q.w = 0.25f;
    EXPECT_STREQ(q.ToString().c_str(), "1.000000 -2.000000 0.500000 0.250000");
}

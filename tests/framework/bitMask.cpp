/*
 * Tests the bit layout, bounds and copying of zanBitMask by looking at its raw bytes next to the
 * answers of Test. Bytes takes a snapshot of the storage, and WithContinue lets a failing
 * assertion return so that the test can read its message and go on.
 */
#include "framework/bitMask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

template <class Body> std::string WithContinue(Body body) {
    // Any other answer would end the test process at the first failed assertion. The value goes
    // back to "1" afterwards so that later tests get the default again; body therefore has to
    // return normally.
    setenv("ZAN_HEADLESS", "Continue", 1);
    testing::internal::CaptureStderr();
    body();
    std::string boxes = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", "1", 1);
    return boxes;
}

std::vector<unsigned char> Bytes(const zanBitMask &mask) {
    return std::vector<unsigned char>(mask.GetMask(), mask.GetMask() + mask.GetSize());
}

} // namespace

TEST(BitMask, BitCountsRoundUpToWholeWords) {
    struct Case {
        int bits;
        size_t bytes;
    };
    // A word is 64 bits, or 8 bytes: 64 bits fit in one, while 65 need a second and give 16 bytes.
    static const Case cases[] = {{1, 8}, {63, 8}, {64, 8}, {65, 16}, {128, 16}, {129, 24}};
    for (const Case &c : cases) {
        zanBitMask mask;
        mask.Init(c.bits);
        EXPECT_EQ(c.bytes, mask.GetSize()) << c.bits;
        EXPECT_EQ(std::vector<unsigned char>(c.bytes, 0), Bytes(mask)) << c.bits;
    }
}

TEST(BitMask, BitsLiveLeastSignificantFirst) {
    zanBitMask mask;
    mask.Init(64);
    mask.Set(0);
    mask.Set(9);
    mask.Set(63);
    // Bit n is in byte n / 8 with the value 1 << (n % 8): bit 9 gives 0x02 in byte 1, and bit 63
    // gives 0x80 in byte 7.
    EXPECT_EQ((std::vector<unsigned char>{0x01, 0x02, 0, 0, 0, 0, 0, 0x80}), Bytes(mask));
    EXPECT_TRUE(mask.Test(0));
    EXPECT_TRUE(mask.Test(9));
    EXPECT_FALSE(mask.Test(8));
    mask.Clear(9);
    EXPECT_FALSE(mask.Test(9));
    EXPECT_EQ(0x00, mask.GetMask()[1]);

    // Re-initialising clears.
    mask.Init(8);
    EXPECT_FALSE(mask.Test(0));
}

TEST(BitMask, BitsOutsideTheMaskAreNeverTouched) {
    // Indices come from map and save files: past the end (or negative) nothing is set, cleared
    // or read.
    zanBitMask mask;
    // Allocate counts bytes where Init counts bits, so this mask has bits 0 to 63 and 64 is the
    // first index outside. The filled last byte makes a stray Clear near the end visible.
    mask.Allocate(8);
    mask.GetMask()[7] = 0xFF;
    const std::vector<unsigned char> before = Bytes(mask);
    for (int n : {-1, -200, 64, 200, 1 << 30}) {
        mask.Set(n);
        mask.Clear(n);
        EXPECT_FALSE(mask.Test(n)) << n;
    }
    EXPECT_EQ(before, Bytes(mask));
    EXPECT_TRUE(mask.Test(63));
}

TEST(BitMask, AMaskWithoutBytesAssertsAndReadsClear) {
    zanBitMask mask;
    // Starting from true proves that the false below came from Test.
    bool bit = true;
    std::string boxes = WithContinue([&] {
        mask.Set(3);
        bit = mask.Test(3);
    });
    EXPECT_FALSE(bit);
    EXPECT_NE(std::string::npos, boxes.find("Condition: m_pMask")) << boxes;

    boxes = WithContinue([&] {
        mask.Init(0);
        mask.Allocate(0);
    });
    EXPECT_NE(std::string::npos, boxes.find("Condition: count > 0")) << boxes;
    EXPECT_NE(std::string::npos, boxes.find("Condition: size > 0")) << boxes;
    EXPECT_EQ(0u, mask.GetSize());
}

TEST(BitMask, CopiesOwnTheirBytes) {
    zanBitMask a;
    a.Init(16);
    a.Set(5);
    zanBitMask b(a);
    a.Clear(5);
    EXPECT_TRUE(b.Test(5));
    zanBitMask c;
    c = b;
    b.Set(6);
    EXPECT_TRUE(c.Test(5));
    EXPECT_FALSE(c.Test(6));
    const zanBitMask &self = c;
    c = self;
    EXPECT_TRUE(c.Test(5));
}

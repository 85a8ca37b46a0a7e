/*
 * Checks the counter behind NextUniqueID, setting it directly to just below the 32-bit limit so
 * that two calls reach the wrap instead of four billion.
 */
#include "audio/audioSource.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioSource, UniqueIdsCountFromOneAndWrapPastTheTopToOne) {
    zanAudioSource::CurUniqueSndID = 0;
    EXPECT_EQ(1u, zanAudioSource::NextUniqueID());
    EXPECT_EQ(2u, zanAudioSource::NextUniqueID());
    zanAudioSource::CurUniqueSndID = 0xFFFFFFFEu;
    EXPECT_EQ(0xFFFFFFFFu, zanAudioSource::NextUniqueID());
    EXPECT_EQ(1u, zanAudioSource::NextUniqueID()) << "0 means no sound and is never given";
    EXPECT_EQ(2u, zanAudioSource::NextUniqueID());
}

} // namespace

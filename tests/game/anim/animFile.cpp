/*
 * Checks how binary animation files are read and written by zanAnimManager, for sound data, edge
 * cases and damaged input. Some files are put together in memory by a small byte builder and go
 * straight to the parser; others are generated by the build and loaded from disk, so those must
 * exist before the tests run. The round trip joins both ways: parsed bytes are saved, the written
 * bytes are inspected, and the file is loaded again and compared joint by joint. Rejected data
 * must leave no animations in the block and must be named in the printed message.
 */
#include "framework/binFile/binFile.h"
#include "game/anim/anim.h"

#include "game/anim/animManager.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ZAN_BUILD_DIR is joined to the literal at compile time, so the tests look in the build folder
// they were compiled for, whatever the working directory.
const std::string fixtures = ZAN_BUILD_DIR "/fixtures/anims/";

// An animation file byte by byte, as the format lays it out.
class FileBytes {
  public:
    // The lowest byte goes first, whatever the host's byte order: 0x10000 becomes 00 00 01 00.
    // Returning the builder lets calls be chained in file order.
    FileBytes &U32(uint32_t v) {
        for (int i = 0; i < 4; i++) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    FileBytes &I16(int16_t v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xff));
        // Going through uint16_t keeps the sign out of the shift: -4 is stored as fc ff and -1 as
        // ff ff.
        bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xff));
        return *this;
    }
    FileBytes &F(float f) {
        uint32_t v;
        // Copies the float's bits instead of converting its value: 1.0f is written as 0x3f800000.
        memcpy(&v, &f, 4);
        return U32(v);
    }
    FileBytes &Vec(float x, float y, float z) { return F(x).F(y).F(z); }
    FileBytes &Quat(float x, float y, float z, float w) { return F(x).F(y).F(z).F(w); }
    // animID, numFrames, numTrackPairs, numJoints, numTranslations, numRotations, numActions, loop flag.
    FileBytes &Header(uint32_t id, uint32_t frames, uint32_t pairs, uint32_t joints, uint32_t translations,
                      uint32_t rotations, uint32_t actions, uint32_t loop) {
        // Eight words, 32 bytes. The order is the format's, so swapping two calls here would give
        // every test a wrong file.
        return U32(id)
            .U32(frames)
            .U32(pairs)
            .U32(joints)
            .U32(translations)
            .U32(rotations)
            .U32(actions)
            .U32(loop);
    }

    std::vector<uint8_t> bytes;
};

// The default name is what the parser prints on failure, and the last test searches for it.
bool Parse(animBlock_s &block, const std::vector<uint8_t> &bytes, const char *name = "anims/test.bin") {
    return zanAnimManager::ParseBinaryAnim(&block, bytes.data(), bytes.size(), name);
}

// One animation of 3 frames and 2 joints. Joint 0 has a translation track whose frame 0 differs
// from its base pose; joint 1 has a translation track that never changes and no rotation track.
FileBytes ThreeFrames(uint32_t loopFlag, int16_t restart) {
    FileBytes file;
    // Two words come before the first header; the second one is the number of animations.
    file.U32(1).U32(1);
    file.Header(7, 3, 2, 2, 2, 1, 1, loopFlag);
    // The 4-byte loop record is in the file only when the flag is exactly 1; for another flag the
    // index pairs follow the header directly.
    if (loopFlag == 1) {
        file.I16(11).I16(restart);
    }
    // One pair per joint, translation track and then rotation track, with -1 for none: joint 0
    // uses tracks 0 and 0, joint 1 uses translation track 1 only.
    file.I16(0).I16(0).I16(1).I16(-1);
    // The base poses differ from the tracks on purpose, 9 9 9 against 1 2 3 and z 5 against z 6,
    // so a test can tell which of the two a value came from.
    file.Vec(9, 9, 9).Quat(0, 0, 0, 1).Vec(0, 0, 5).Quat(0, 0, 0, 1);
    // One yaw per frame, then the tracks, each stored whole with its three frames in a row.
    file.F(0.0f).F(0.5f).F(1.0f);
    file.Vec(1, 2, 3).Vec(1, 3, 3).Vec(1, 4, 3);
    file.Vec(0, 0, 6).Vec(0, 0, 6).Vec(0, 0, 6);
    file.Quat(0, 0, 0, 1).Quat(0, 0, 0.5f, 0.8f).Quat(0, 0, 1, 0);
    // An action is its type, its frame and four floats.
    file.U32(4).U32(2).F(1).F(2).F(3).F(4);
    return file;
}

TEST(AnimFile, ReadsTheLayoutAndExpandsTheTracks) {
    animBlock_s block;
    ASSERT_TRUE(Parse(block, ThreeFrames(1, 2).bytes));
    ASSERT_TRUE(block.loaded);
    ASSERT_EQ(1u, block.anims.Length());
    ASSERT_EQ(1u, block.animIDs.Length());
    EXPECT_EQ(7, block.animIDs[0]);
    const anim_s &anim = block.anims[0];
    EXPECT_EQ(3u, anim.numFrames);
    EXPECT_EQ(2u, anim.numJoints);
    EXPECT_EQ(2, anim.restartFrame);
    EXPECT_EQ(11, anim.loopExtra);
    ASSERT_EQ(2u, anim.frameSet.Length());
    // frameSet is indexed by joint and then frame, so this is the last frame of joint 0's track, 1
    // 4 3.
    EXPECT_FLOAT_EQ(4.0f, anim.frameSet[0][2].translation.y);
    EXPECT_FLOAT_EQ(1.0f, anim.frameSet[0][2].rotation.z);
    // No rotation track: the base pose's rotation in every frame.
    EXPECT_FLOAT_EQ(1.0f, anim.frameSet[1][1].rotation.w);
    // The 6 comes from joint 1's own track; its base pose would give 5.
    EXPECT_FLOAT_EQ(6.0f, anim.frameSet[1][1].translation.z);
    EXPECT_FLOAT_EQ(9.0f, anim.initial[0].translation.x);
    EXPECT_FLOAT_EQ(0.5f, anim.frameYaw[1]);
    ASSERT_EQ(1u, anim.actions.Length());
    EXPECT_EQ(2, anim.actions[0].frame);
    EXPECT_EQ(4, anim.actions[0].type);
    EXPECT_FLOAT_EQ(4.0f, anim.actions[0].args[3]);
}

TEST(AnimFile, LoopFlagsOtherThanOneCarryNoRecordAndRestartFramesAreClamped) {
    struct Case {
        uint32_t flag;
        int16_t restart;
        int32_t expected;
    };
    // With 3 frames the valid restarts are 0 to 2, so 50 becomes 2 and -4 becomes 0. Flags 0 and 2
    // have no record, which leaves the restart at 0.
    const Case cases[] = {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 2, 2}, {1, 50, 2}, {1, -4, 0}};
    for (const Case &c : cases) {
        animBlock_s block;
        ASSERT_TRUE(Parse(block, ThreeFrames(c.flag, c.restart).bytes)) << c.flag << " " << c.restart;
        EXPECT_EQ(c.expected, block.anims[0].restartFrame) << c.flag << " " << c.restart;
        // The pairs were read where they are: joint 0's track shows.
        EXPECT_FLOAT_EQ(3.0f, block.anims[0].frameSet[0][1].translation.y) << c.flag;
    }
}

TEST(AnimFile, RoundTripGivesTheWritersTrackChoice) {
    zanTestFolder folder;
    animBlock_s block;
    ASSERT_TRUE(Parse(block, ThreeFrames(1, 2).bytes));
    const std::string path = folder / "round.bin";
    ASSERT_TRUE(zanAnimManager::SaveBinaryAnim(&block, path.c_str()));
    const std::string written = zanTest::ReadFile(path);
    // The still joint 1 lost its translation track: one translation and one rotation track.
    ASSERT_GE(written.size(), 52u);
    auto u32 = [&](size_t at) {
        // Each char goes through uint8_t first; where char is signed, a byte such as 0xff would
        // otherwise spread ones over the upper bits.
        return static_cast<uint32_t>(static_cast<uint8_t>(written[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(written[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(written[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(written[at + 3])) << 24;
    };
    EXPECT_EQ(1u, u32(0));
    EXPECT_EQ(1u, u32(24));                          // translation tracks
    EXPECT_EQ(1u, u32(28));                          // rotation tracks
    EXPECT_EQ(1u, u32(36));                          // the loop record follows
    // The pairs start at 44, after the loop record at 40. Joint 0 takes 4 bytes, which puts joint
    // 1's translation index at 48.
    EXPECT_EQ(static_cast<char>(0xff), written[48]); // joint 1's translation index, -1
    animBlock_s again;
    ASSERT_TRUE(zanAnimManager::LoadBinaryAnim(&again, path.c_str(), true));
    const anim_s &anim = again.anims[0];
    EXPECT_EQ(2, anim.restartFrame);
    // The base pose written is frame 0, not the file's base pose.
    EXPECT_FLOAT_EQ(1.0f, anim.initial[0].translation.x);
    EXPECT_FLOAT_EQ(2.0f, anim.initial[0].translation.y);
    // The file holds fewer tracks than the one first parsed, but the expanded frames must be
    // equal: joint 1 now gets its 0 0 6 from the base pose.
    for (unsigned j = 0; j < 2; j++) {
        for (unsigned f = 0; f < 3; f++) {
            const joint_s &a = block.anims[0].frameSet[j][f];
            const joint_s &b = anim.frameSet[j][f];
            EXPECT_EQ(a.translation.ToString(), b.translation.ToString()) << j << " " << f;
            EXPECT_EQ(a.rotation.ToString(), b.rotation.ToString()) << j << " " << f;
        }
    }
    EXPECT_EQ(1u, anim.actions.Length());
}

TEST(AnimFile, GeneratedSetReadsBackAndAnEmptyFileIsALoadedEmptyBlock) {
    animBlock_s set;
    ASSERT_TRUE(zanAnimManager::LoadBinaryAnim(&set, (fixtures + "set.bin").c_str(), true));
    ASSERT_EQ(5u, set.anims.Length());
    // Both arrays follow the order of the animations in the file, whose ids run from 1 to 5.
    const unsigned frames[] = {2, 10, 10, 10, 0};
    const int restarts[] = {0, 0, 3, 0, 0};
    for (unsigned i = 0; i < 5; i++) {
        EXPECT_EQ(static_cast<int>(i + 1), set.animIDs[i]);
        EXPECT_EQ(frames[i], set.anims[i].numFrames) << i;
        EXPECT_EQ(restarts[i], set.anims[i].restartFrame) << i;
        EXPECT_EQ(frames[i], set.anims[i].frameYaw.Length()) << i;
    }
    // No frames: nothing per frame, the base pose kept.
    EXPECT_EQ(3u, set.anims[4].frameSet.Length());
    // Each joint keeps its entry in frameSet even without frames; only the list inside it is
    // empty.
    EXPECT_EQ(0u, set.anims[4].frameSet[2].Length());
    EXPECT_FLOAT_EQ(16.0f, set.anims[4].initial[2].translation.z);
    // The joint that never moves plays its base pose.
    EXPECT_FLOAT_EQ(16.0f, set.anims[3].frameSet[2][9].translation.z);
    EXPECT_FLOAT_EQ(36.0f, set.anims[3].frameSet[0][9].translation.y);

    animBlock_s empty;
    ASSERT_TRUE(zanAnimManager::LoadBinaryAnim(&empty, (fixtures + "empty.bin").c_str(), true));
    EXPECT_TRUE(empty.loaded);
    EXPECT_EQ(0u, empty.anims.Length());
}

TEST(AnimFile, TheCreatureHasRestWalkAndRunFirstOnTwelveNodes) {
    animBlock_s creature;
    ASSERT_TRUE(zanAnimManager::LoadBinaryAnim(
        &creature, ZAN_BUILD_DIR "/content/staging/anims/creature_anim.bin", true));
    // The travel checks below use animations 0 to 2, so fewer than three must stop the test here.
    ASSERT_LE(3u, creature.anims.Length());
    for (unsigned i = 0; i < creature.anims.Length(); i++) {
        if (i < 3) {
            EXPECT_EQ(static_cast<int>(i), creature.animIDs[i]);
        } else {
            // Strictly rising ids also rule out duplicates. The index i - 1 is valid, as this
            // branch starts at i = 3.
            EXPECT_LT(creature.animIDs[i - 1], creature.animIDs[i]) << i;
        }
        EXPECT_EQ(12u, creature.anims[i].numJoints);
    }
    // The run travels farther per frame than the walk; the rest stays in place.
    auto travel = [&](unsigned i) {
        const anim_s &anim = creature.anims[i];
        // Average step of joint 0 along y: n frames have n - 1 steps between them, so an animation
        // needs at least two frames to be measured.
        return (anim.frameSet[0][anim.numFrames - 1].translation.y - anim.frameSet[0][0].translation.y) /
               static_cast<float>(anim.numFrames - 1);
    };
    EXPECT_FLOAT_EQ(0.0f, travel(0));
    // Movement is towards -y, so the faster run has the smaller value: run below walk, walk below
    // 0.
    EXPECT_LT(travel(2), travel(1));
    EXPECT_LT(travel(1), 0.0f);
}

TEST(AnimFile, WriterHandlesNoFramesAndNoJoints) {
    zanTestFolder folder;
    animBlock_s block;
    block.anims.Push(anim_s());
    anim_s &still = block.anims[0];
    still.animID = 1;
    still.numJoints = 2;
    joint_s pose;
    pose.translation = zanVec3(1, 2, 3);
    still.initial.Push(pose);
    still.initial.Push(pose);
    // numFrames is left untouched, yet there is one empty frame list for each of the two joints,
    // the same shape the reader gives an animation without frames.
    still.frameSet.Push(zanArray<joint_s>());
    still.frameSet.Push(zanArray<joint_s>());
    // The first animation is finished before this push; an array that grows may move its elements,
    // so its reference should not be used afterwards.
    block.anims.Push(anim_s());
    anim_s &jointless = block.anims[1];
    jointless.animID = 2;
    jointless.numFrames = 2;
    // The yaws are per frame, not per joint, so two are needed even though there are no joints.
    jointless.frameYaw.Push(0.25f);
    jointless.frameYaw.Push(0.5f);
    const std::string path = folder / "edges.bin";
    ASSERT_TRUE(zanAnimManager::SaveBinaryAnim(&block, path.c_str()));
    animBlock_s again;
    ASSERT_TRUE(zanAnimManager::LoadBinaryAnim(&again, path.c_str(), true));
    ASSERT_EQ(2u, again.anims.Length());
    EXPECT_EQ(0u, again.anims[0].numFrames);
    EXPECT_FLOAT_EQ(3.0f, again.anims[0].initial[1].translation.z);
    EXPECT_EQ(0u, again.anims[1].numJoints);
    EXPECT_FLOAT_EQ(0.5f, again.anims[1].frameYaw[1]);
    // A null block has to be refused with false, not written as an empty file.
    EXPECT_FALSE(zanAnimManager::SaveBinaryAnim(nullptr, path.c_str()));
}

TEST(AnimFile, DamagedFilesLoadNothingAndNameTheFile) {
    const char *const names[] = {"truncated", "counts", "trackindex", "fewpairs"};
    for (const char *name : names) {
        const std::string path = fixtures + name + ".bin";
        animBlock_s block;
        PrintCapture printed;
        EXPECT_FALSE(zanAnimManager::LoadBinaryAnim(&block, path.c_str(), true)) << name;
        // A failure must not leave a half-filled block: not marked as loaded, and neither
        // animations nor ids kept from the part that could be read.
        EXPECT_FALSE(block.loaded) << name;
        EXPECT_EQ(0u, block.anims.Length()) << name;
        EXPECT_EQ(0u, block.animIDs.Length()) << name;
        EXPECT_NE(std::string::npos, printed.Text().find(path)) << printed.Text();
    }
    // The file they were made from reads.
    animBlock_s small;
    // Loading the undamaged source shows that the failures above come from the damage and not from
    // something the files share.
    EXPECT_TRUE(zanAnimManager::LoadBinaryAnim(&small, (fixtures + "small.bin").c_str(), true));
}

TEST(AnimFile, CountsAreCheckedAgainstTheBytesLeft) {
    struct Case {
        const char *what;
        FileBytes file;
    };
    std::vector<Case> cases;
    // The count promises over four billion animations with no bytes behind it.
    cases.push_back({"animation count", FileBytes().U32(1).U32(0xffffffffu)});
    // A pair takes 4 bytes, so 0x40000000 of them need 2^32 bytes, which wraps to 0 in 32-bit
    // arithmetic and would then seem to fit.
    cases.push_back({"pairs", FileBytes().U32(1).U32(1).Header(1, 1, 0x40000000u, 1, 1, 1, 0, 0)});
    // The pair, base pose and two yaws are all there, so reading gets as far as the tracks.
    // 0x10000 translation tracks of 2 frames at 12 bytes need 1572864 bytes, and none are left.
    cases.push_back({"tracks", FileBytes()
                                   .U32(1)
                                   .U32(1)
                                   .Header(1, 2, 1, 1, 0x10000u, 1, 0, 0)
                                   .I16(0)
                                   .I16(0)
                                   .Vec(0, 0, 0)
                                   .Quat(0, 0, 0, 1)
                                   .F(0)
                                   .F(0)});
    // With no frames, joints or tracks, the actions come right after the header, so their count is
    // the only thing wrong.
    cases.push_back({"actions", FileBytes().U32(1).U32(1).Header(1, 0, 0, 0, 0, 0, 0x7fffffffu, 0)});
    // Pairs and joints are given the same huge count, so the two agree with each other and only
    // the bytes left can show them to be wrong.
    cases.push_back(
        {"joint count", FileBytes().U32(1).U32(1).Header(1, 0, 0xffffffffu, 0xffffffffu, 0, 0, 0, 0)});
    // Flag 1 announces a loop record, but the data ends with the header.
    cases.push_back({"loop record", FileBytes().U32(1).U32(1).Header(1, 0, 0, 0, 0, 0, 0, 1)});
    for (const Case &c : cases) {
        animBlock_s block;
        PrintCapture printed;
        EXPECT_FALSE(Parse(block, c.file.bytes)) << c.what;
        EXPECT_EQ(0u, block.anims.Length()) << c.what;
        EXPECT_NE(std::string::npos, printed.Text().find("anims/test.bin")) << c.what;
    }
    // A file that cannot be opened leaves the block as it was and says nothing.
    animBlock_s block;
    // The name serves as a marker: a load that cleared or renamed the block before opening the
    // file would change it.
    block.name = "kept";
    EXPECT_FALSE(zanAnimManager::LoadBinaryAnim(&block, (fixtures + "missing.bin").c_str(), true));
    EXPECT_EQ(zanStr("kept"), block.name);
}

} // namespace

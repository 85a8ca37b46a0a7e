// Writes animation files through the engine's own writer (zanAnimManager::SaveBinaryAnim): the
// package's creature animations (every ID the enemies' sets name, on a 12-node creature) and a
// second creature that lacks some of them (no run, no teleport out, no knockback), and the
// first-person weapon's (idle, walk, run, raise, lower, idle under water) into the staging
// folder, and the test files into the fixtures folder: a set of animations by ID (2 and 10
// frames, loops restarting at 0 and 3, root travel with frame yaw, one without frames), a joint
// that never moves, damaged copies of a small file (cut short, counts beyond its bytes, a
// track index out of range, fewer index pairs than joints), and a set whose frames carry
// actions (sounds numbered by their frame, a passage closed and opened, a footstep, a removal).
//
//     animcontent <staging folder> <fixtures folder>
#include "framework/binFile/binFile.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char *const tool = "animcontent";

// Joint 0 travels 4 units along y per frame and bobs; joint 1 turns; joint 2 never moves.
anim_s Make(int id, unsigned frames, int restart, bool travel, bool yaw) {
    anim_s anim;
    anim.animID = id;
    anim.numFrames = frames;
    anim.numJoints = 3;
    anim.restartFrame = restart;
    for (unsigned j = 0; j < anim.numJoints; j++) {
        joint_s base;
        base.translation = zanVec3(0.0f, 0.0f, 8.0f * static_cast<float>(j));
        anim.initial.Push(base);
        anim.frameSet.Push(zanArray<joint_s>());
        for (unsigned f = 0; f < frames; f++) {
            joint_s pose = base;
            if (j == 0 && travel) {
                pose.translation = zanVec3(0.0f, 4.0f * static_cast<float>(f), static_cast<float>(f % 2));
            }
            if (j == 1) {
                pose.rotation = zanQuat(0.1f * static_cast<float>(f), 0.0f, 0.0f, 1.0f);
            }
            anim.frameSet[j].Push(pose);
        }
    }
    for (unsigned f = 0; f < frames; f++) {
        anim.frameYaw.Push(yaw ? 0.05f * static_cast<float>(f) : 0.0f);
    }
    if (frames > 0) {
        anim.actions.Push(frameAction_t{static_cast<int32_t>(frames), 7, {1.0f, 2.0f, 3.0f, 4.0f}});
    }
    anim.numActions = anim.actions.Length();
    return anim;
}

// The creature's 12 nodes: 0 the pelvis (the root), 1 the body, 2 the head, 3 to 6 the arms
// (upper and lower, left and right), 7 to 10 the legs, 11 the tail. IDs as the enemies' tables
// give them: 0 rest, 1 walk, 2 run. The legs swing against each other, the arms against the
// legs; the root bobs, and travels forward (along -y, the creature's front) while moving. The
// other IDs are short clips of the same motions.
constexpr unsigned creatureNodes = 12;

anim_s Creature(int id, unsigned frames, float swing, float travel, float bob) {
    anim_s anim;
    anim.animID = id;
    anim.numFrames = frames;
    anim.numJoints = creatureNodes;
    for (unsigned j = 0; j < creatureNodes; j++) {
        anim.initial.Push(joint_s());
        anim.frameSet.Push(zanArray<joint_s>());
        for (unsigned f = 0; f < frames; f++) {
            const float phase = 6.2831855f * static_cast<float>(f) / static_cast<float>(frames);
            joint_s pose;
            if (j == 0) {
                pose.translation =
                    zanVec3(0.0f, -travel * static_cast<float>(f), bob * std::sin(2.0f * phase));
            } else if (j >= 3 && j <= 10) {
                const float side = (j % 2 == 0) ? 1.0f : -1.0f;
                const float limb = j <= 6 ? -1.0f : 1.0f;
                pose.rotation = zanQuat(swing * side * limb * std::sin(phase), 1.0f, 0.0f, 0.0f);
            } else if (j == 11) {
                pose.rotation = zanQuat(0.2f * swing * std::sin(phase), 0.0f, 0.0f, 1.0f);
            }
            anim.frameSet[j].Push(pose);
        }
    }
    for (unsigned f = 0; f < frames; f++) {
        anim.frameYaw.Push(0.0f);
    }
    return anim;
}

// Frame action codes: a footstep, a passage opened and closed, a sound, the owner's removal, an
// effect.
constexpr int32_t actionFootstep = 55;
constexpr int32_t actionOpen = 232;
constexpr int32_t actionClose = 233;
constexpr int32_t actionSound = 248;
constexpr int32_t actionRemove = 407;
constexpr int32_t actionFx = 900;
// Codes the engine leaves to the owner's script.
constexpr int32_t actionDustPuff = 100;
constexpr int32_t actionBreathSound = 101;

// The creature's clips by ID, ascending. An attack strikes at frame 3: a sound of the Sounds
// lookup and an effect of the Fx lookup at the creature's front.
enum clipKind_e { CLIP_STILL, CLIP_MOVE, CLIP_ATTACK, CLIP_FALL };
struct clip_t {
    int first;
    int last;
    clipKind_e kind;
};
constexpr clip_t creatureClips[] = {
    {3, 17, CLIP_MOVE},        // turns, the attention call, idle extras, dodges
    {18, 27, CLIP_ATTACK},     // melee, and the range attack 24
    {30, 33, CLIP_STILL},      // knockback
    {34, 35, CLIP_FALL},       // deaths
    {37, 37, CLIP_FALL},       // death
    {38, 38, CLIP_STILL},      // attention call
    {54, 59, CLIP_ATTACK},     // melee, and the range attack 59
    {60, 60, CLIP_STILL},      // knockback without a blast push
    {121, 124, CLIP_ATTACK},   // range attacks
    {125, 128, CLIP_STILL},    // landings after a knockback
    {129, 140, CLIP_MOVE},     // the alternate stance
    {141, 142, CLIP_ATTACK},   // range attacks
    {143, 145, CLIP_FALL},     // the alternate stance's deaths
    {150, 151, CLIP_ATTACK},   // range attacks
    {2500, 2504, CLIP_MOVE},   // swimming, under-water strikes, the swimming death
    {2507, 2509, CLIP_STILL},  // sinking corpses, rest in water
    {2511, 2513, CLIP_MOVE},   // swimming, floating corpses
    {2550, 2553, CLIP_MOVE},   // teleport in, out, and the slow move
    {2700, 2713, CLIP_ATTACK}, // the alternate melee set
};

anim_s Clip(int id, clipKind_e kind) {
    switch (kind) {
    case CLIP_MOVE:
        return Creature(id, 6, 0.6f, 1.5f, 0.5f);
    case CLIP_ATTACK: {
        anim_s anim = Creature(id, 6, 0.9f, 0.0f, 0.4f);
        anim.actions.Push(frameAction_t{3, actionSound, {0.0f, 0.0f, -20.0f, 30.0f}});
        anim.actions.Push(frameAction_t{3, actionFx, {0.0f, 0.0f, -20.0f, 30.0f}});
        anim.numActions = anim.actions.Length();
        return anim;
    }
    case CLIP_FALL: {
        // The whole creature tips over backwards about its feet and lies on the floor: every
        // node turns about the model's origin, so the root's turn carries the rest.
        anim_s anim = Creature(id, 8, 0.1f, 0.0f, 0.0f);
        for (unsigned f = 0; f < anim.numFrames; f++) {
            const float t = static_cast<float>(f) / static_cast<float>(anim.numFrames - 1);
            anim.frameSet[0][f].rotation = zanQuat(-1.5708f * t * t, 1.0f, 0.0f, 0.0f);
        }
        return anim;
    }
    case CLIP_STILL:
    default:
        return Creature(id, 4, 0.1f, 0.0f, 0.2f);
    }
}

anim_s WithActions(anim_s anim, const std::vector<frameAction_t> &actions) {
    anim.actions.Empty();
    for (const frameAction_t &action : actions) {
        anim.actions.Push(action);
    }
    anim.numActions = anim.actions.Length();
    return anim;
}

// The first-person weapon's block on the weapon model's three nodes, which keep their places:
// idle, walk and run loops where the whole weapon bobs, the shot (42, which the demo weapon's
// script plays) where it kicks back once, the raise and the lower, and the idle under water.
// They carry no frame actions.
anim_s WeaponClip(int id, unsigned frames, float bob, float kick) {
    anim_s anim;
    anim.animID = id;
    anim.numFrames = frames;
    anim.numJoints = 3;
    for (unsigned j = 0; j < anim.numJoints; j++) {
        anim.initial.Push(joint_s());
        anim.frameSet.Push(zanArray<joint_s>());
        for (unsigned f = 0; f < frames; f++) {
            joint_s pose;
            if (j == 0) {
                const float phase = 6.2831855f * static_cast<float>(f) / static_cast<float>(frames);
                pose.translation = zanVec3(0.0f, -kick * std::sin(0.5f * phase), bob * std::sin(phase));
            }
            anim.frameSet[j].Push(pose);
        }
    }
    for (unsigned f = 0; f < frames; f++) {
        anim.frameYaw.Push(0.0f);
    }
    return anim;
}

animBlock_s WeaponBlock() {
    animBlock_s block;
    const struct {
        int id;
        unsigned frames;
        float bob;
        float kick;
    } clips[] = {{39, 8, 0.2f, 0.0f}, {40, 8, 0.6f, 0.0f}, {41, 6, 1.0f, 0.0f}, {42, 4, 0.0f, 3.0f},
                 {47, 4, 0.0f, 0.0f}, {48, 4, 0.0f, 0.0f}, {251, 8, 0.3f, 0.0f}};
    for (const auto &clip : clips) {
        block.anims.Push(WeaponClip(clip.id, clip.frames, clip.bob, clip.kick));
    }
    return block;
}

// The creature's block; with lacking, the second creature's: no run, no teleport out and no
// knockback.
animBlock_s CreatureBlock(bool lacking) {
    animBlock_s block;
    // The idle breath raises a puff of dust and is heard: frame actions its script
    // class carries out (defs/animActions.txt).
    block.anims.Push(
        WithActions(Creature(0, 32, 0.05f, 0.0f, 0.3f), {{8, actionDustPuff, {0.0f, -24.0f, 0.0f, 0.0f}},
                                                         {24, actionBreathSound, {0.0f, 0.0f, 0.0f, 0.0f}}}));
    block.anims.Push(Creature(1, 24, 0.5f, 1.0f, 0.6f));
    if (!lacking) {
        block.anims.Push(Creature(2, 12, 0.9f, 4.0f, 1.2f));
    }
    for (const clip_t &clip : creatureClips) {
        for (int id = clip.first; id <= clip.last; id++) {
            const bool knockback = (id >= 30 && id <= 33) || id == 60;
            if (lacking && (knockback || id == 131 || id == 2551 || id == 2552)) {
                continue;
            }
            block.anims.Push(Clip(id, clip.kind));
        }
    }
    return block;
}

// Sound n at every frame number n from 0 to the frame count, so that the sounds played tell which
// numbers fired and in which order.
anim_s Counting(int id, unsigned frames, int restart) {
    std::vector<frameAction_t> actions;
    for (unsigned f = 0; f <= frames; f++) {
        const float n = static_cast<float>(f);
        actions.push_back(frameAction_t{static_cast<int32_t>(f), actionSound, {n, 0.0f, 0.0f, 0.0f}});
    }
    return WithActions(Make(id, frames, restart, false, false), actions);
}

// IDs 1 and 2: 10 frames counted, restarting at 0 and 3. ID 3, a passage
// at (-128, 0, 0) in the owner's frame: closed at frame 1, a footstep at 2, opened at 3.
// ID 4 removes its owner at frame 1. ID 5 plays sounds by the lookup indices 2.9, -0.5, 3 and -1.
animBlock_s ActionSet() {
    animBlock_s block;
    block.anims.Push(Counting(1, 10, 0));
    block.anims.Push(Counting(2, 10, 3));
    block.anims.Push(
        WithActions(Make(3, 4, 0, false, false), {{1, actionClose, {0.0f, -128.0f, 0.0f, 0.0f}},
                                                  {2, actionFootstep, {0.0f, 0.0f, 0.0f, 0.0f}},
                                                  {3, actionOpen, {0.0f, -128.0f, 0.0f, 0.0f}}}));
    block.anims.Push(WithActions(Make(4, 3, 0, false, false), {{1, actionRemove, {0.0f, 0.0f, 0.0f, 0.0f}}}));
    block.anims.Push(WithActions(Make(5, 3, 0, false, false), {{1, actionSound, {2.9f, 0.0f, 0.0f, 0.0f}},
                                                               {1, actionSound, {-0.5f, 0.0f, 0.0f, 0.0f}},
                                                               {1, actionSound, {3.0f, 0.0f, 0.0f, 0.0f}},
                                                               {1, actionSound, {-1.0f, 0.0f, 0.0f, 0.0f}}}));
    return block;
}

bool Save(animBlock_s &block, const std::string &path) {
    if (!zanAnimManager::SaveBinaryAnim(&block, path.c_str())) {
        fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> Bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Write(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    return true;
}

void Put32(std::vector<uint8_t> &bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <staging folder> <fixtures folder>\n", tool);
        return 1;
    }
    const std::string anims = std::string(argv[1]) + "/anims";
    const std::string folder = argv[2];
    for (const std::string &made : {anims, folder}) {
        std::error_code error;
        std::filesystem::create_directories(made, error);
        if (error) {
            fprintf(stderr, "%s: cannot create %s\n", tool, made.c_str());
            return 1;
        }
    }
    animBlock_s creature = CreatureBlock(false);
    animBlock_s lacking = CreatureBlock(true);
    animBlock_s weapon = WeaponBlock();
    if (!Save(creature, anims + "/creature_anim.bin") || !Save(lacking, anims + "/creature2_anim.bin") ||
        !Save(weapon, anims + "/weapon_anim.bin")) {
        return 1;
    }
    // IDs ascending, as lookups by ID expect.
    animBlock_s set;
    set.anims.Push(Make(1, 2, 0, false, false));
    set.anims.Push(Make(2, 10, 0, false, false));
    set.anims.Push(Make(3, 10, 3, false, false));
    set.anims.Push(Make(4, 10, 0, true, true));
    set.anims.Push(Make(5, 0, 0, false, false));
    animBlock_s empty;
    // A file of one animation, 2 frames, no loop record, that the damaged copies start from.
    animBlock_s small;
    small.anims.Push(Make(1, 2, 0, true, false));
    animBlock_s actions = ActionSet();
    if (!Save(set, folder + "/set.bin") || !Save(empty, folder + "/empty.bin") ||
        !Save(small, folder + "/small.bin") || !Save(actions, folder + "/actions.bin")) {
        return 1;
    }
    const std::vector<uint8_t> good = Bytes(folder + "/small.bin");
    // Header 8 bytes, then numFrames at 12, numTrackPairs at 16, numJoints at 20, the loop flag
    // at 36 and the index pairs from 40.
    if (good.size() < 64) {
        fprintf(stderr, "%s: %s is shorter than expected\n", tool, (folder + "/small.bin").c_str());
        return 1;
    }
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> counts = good;
    Put32(counts, 12, 0x7fffffffu);
    std::vector<uint8_t> track = good;
    track[42] = 9; // joint 0's rotation track: the file has 2
    std::vector<uint8_t> pairs = good;
    Put32(pairs, 16, 2); // 3 joints
    if (!Write(folder + "/truncated.bin", truncated) || !Write(folder + "/counts.bin", counts) ||
        !Write(folder + "/trackindex.bin", track) || !Write(folder + "/fewpairs.bin", pairs)) {
        return 1;
    }
    return 0;
}

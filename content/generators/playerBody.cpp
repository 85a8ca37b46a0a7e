// Writes the player's body into the staging folder: the jointed figure models/player.bin and its
// animations anims/player_anim.bin (through the engine's own writer, zanAnimManager::SaveBinaryAnim),
// the poses its sequences and deaths play: the rest stance (0), the fall to the floor (34), the
// flailing drop (36), the sinking body under water (2507, and 2508 for a death without a
// sequence), the rise at a checkpoint (2550) and the key held up (2810).
//
//     playerbody <staging folder>
//
// Every node's mesh is built where its part stands in the rest pose, and a joint turns about its
// own pivot: a frame's translation for the node is the pivot less the pivot turned, so the figure
// stands in its rest pose even before an animation poses it.
#include "framework/binFile/binFile.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"
#include "math/matrix.h"
#include "modelFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char *const tool = "playerbody";

// The nodes in their order; the root is the pelvis, whose pivot is the floor under the feet, so a
// turn of the root tips the whole figure about its feet.
enum node_e {
    PELVIS,
    TORSO,
    HEAD,
    UPPER_ARM_L,
    UPPER_ARM_R,
    LOWER_ARM_L,
    LOWER_ARM_R,
    UPPER_LEG_L,
    UPPER_LEG_R,
    LOWER_LEG_L,
    LOWER_LEG_R,
    NUM_NODES
};

struct box_t {
    float lo[3];
    float hi[3];
};

// The figure faces -y with its left towards +x, 62 units from its feet on the origin's floor to
// the top of its head, the eye about 51 units up (the definition's view height).
struct part_t {
    zanVec3 pivot;
    std::vector<box_t> boxes;
    std::vector<int16_t> children;
};

const part_t parts[NUM_NODES] = {
    {zanVec3(0, 0, 0), {{{-9, -5, 28}, {9, 5, 34}}}, {TORSO, UPPER_LEG_L, UPPER_LEG_R}},
    {zanVec3(0, 0, 34), {{{-9, -5, 34}, {9, 5, 50}}}, {HEAD, UPPER_ARM_L, UPPER_ARM_R}},
    {zanVec3(0, 0, 50), {{{-4.5f, -5.5f, 51}, {4.5f, 4.5f, 62}}}, {}},
    {zanVec3(11.5f, 0, 48), {{{9.5f, -2.5f, 37}, {13.5f, 2.5f, 49}}}, {LOWER_ARM_L}},
    {zanVec3(-11.5f, 0, 48), {{{-13.5f, -2.5f, 37}, {-9.5f, 2.5f, 49}}}, {LOWER_ARM_R}},
    {zanVec3(11.5f, 0, 37), {{{10, -2, 25}, {13, 2, 37}}}, {}},
    {zanVec3(-11.5f, 0, 37), {{{-13, -2, 25}, {-10, 2, 37}}}, {}},
    {zanVec3(5, 0, 28), {{{2, -3, 14}, {8, 3, 29}}}, {LOWER_LEG_L}},
    {zanVec3(-5, 0, 28), {{{-8, -3, 14}, {-2, 3, 29}}}, {LOWER_LEG_R}},
    {zanVec3(5, 0, 14), {{{2.5f, -2.5f, 2}, {7.5f, 2.5f, 14}}, {{2.5f, -7, 0}, {7.5f, 3, 2}}}, {}},
    {zanVec3(-5, 0, 14), {{{-7.5f, -2.5f, 2}, {-2.5f, 2.5f, 14}}, {{-7.5f, -7, 0}, {-2.5f, 3, 2}}}, {}},
};

const char *const bodyMaterial = "materials/player/body";
// The key the right hand holds up: model variation 3 for a key of type 0, 4 for type 1, 5 for
// type 2 (the key sequence chooses them); every other variation shows the bare hand.
const char *const keyMaterials[3] = {"materials/player/key0", "materials/player/key1",
                                     "materials/player/key2"};
const box_t heldKey[2] = {{{-12.5f, -3, 17}, {-10.5f, 3, 25}}, {{-13.5f, -4, 14}, {-9.5f, 4, 17}}};

// The box from lo to hi, its faces as the cube's.
genSurface_t BoxSurface(const box_t &box, const std::string &material) {
    genSurface_t surface = MakeCubeSurface(1.0f, material);
    for (genVertex_t &v : surface.vertices) {
        for (int i = 0; i < 3; i++) {
            v.position[i] = box.lo[i] + (v.position[i] + 1.0f) * 0.5f * (box.hi[i] - box.lo[i]);
        }
    }
    return surface;
}

genModel_t Figure() {
    genModel_t model;
    for (const part_t &part : parts) {
        genNode_t node;
        node.children = part.children;
        node.variations = {0};
        genMeshObject_t mesh;
        for (const box_t &box : part.boxes) {
            mesh.surfaces.push_back(BoxSurface(box, bodyMaterial));
        }
        node.meshObjects.push_back(mesh);
        model.nodes.push_back(node);
    }
    genNode_t &hand = model.nodes[LOWER_ARM_R];
    hand.variations = {0, 0, 0, 1, 2, 3};
    for (const char *material : keyMaterials) {
        genMeshObject_t withKey = hand.meshObjects[0];
        for (const box_t &box : heldKey) {
            withKey.surfaces.push_back(BoxSurface(box, material));
        }
        hand.meshObjects.push_back(withKey);
    }
    return model;
}

// The turns of the joints in one frame, about the x axis (a limb swinging forward or back, the
// figure tipping) and the z axis (the head turning); the root also rises or sinks.
struct pose_t {
    float pitch[NUM_NODES] = {};
    float roll[NUM_NODES] = {}; // about the y axis: a limb raised sideways
    float rise = 0.0f;
};

// Where the renderer puts a point of the node's rest pose under the rotation: it applies the
// quaternion's matrix transposed.
zanVec3 Turned(const zanQuat &q, const zanVec3 &p) {
    zanMatrix r(q);
    std::swap(r.rows[0].y, r.rows[1].x);
    std::swap(r.rows[0].z, r.rows[2].x);
    std::swap(r.rows[1].z, r.rows[2].y);
    return r.TransformDirection(p);
}

anim_s Animation(int id, const std::vector<pose_t> &frames, int restart = 0) {
    anim_s anim;
    anim.animID = id;
    anim.numFrames = static_cast<uint32_t>(frames.size());
    anim.numJoints = NUM_NODES;
    anim.restartFrame = restart;
    for (int j = 0; j < NUM_NODES; j++) {
        anim.initial.Push(joint_s());
        anim.frameSet.Push(zanArray<joint_s>());
        for (const pose_t &pose : frames) {
            joint_s joint;
            joint.rotation =
                zanQuat(pose.pitch[j], 1.0f, 0.0f, 0.0f) * zanQuat(pose.roll[j], 0.0f, 1.0f, 0.0f);
            joint.translation = parts[j].pivot - Turned(joint.rotation, parts[j].pivot);
            if (j == PELVIS) {
                joint.translation.z += pose.rise;
            }
            anim.frameSet[static_cast<unsigned>(j)].Push(joint);
        }
    }
    for (size_t f = 0; f < frames.size(); f++) {
        anim.frameYaw.Push(0.0f);
    }
    return anim;
}

constexpr float TWO_PI = 6.2831855f;
constexpr float HALF_PI = 1.5707964f;

// t from 0 at the first frame to 1 at the last.
float Progress(int f, int frames) {
    return frames > 1 ? static_cast<float>(f) / static_cast<float>(frames - 1) : 1.0f;
}

// Standing at rest, breathing: the chest and arms rise and fall a little, a loop.
anim_s Rest() {
    std::vector<pose_t> frames(16);
    for (int f = 0; f < 16; f++) {
        const float s = std::sin(TWO_PI * static_cast<float>(f) / 16.0f);
        pose_t &p = frames[static_cast<size_t>(f)];
        p.pitch[TORSO] = 0.03f * s;
        p.roll[UPPER_ARM_L] = -0.08f - 0.03f * s;
        p.roll[UPPER_ARM_R] = 0.08f + 0.03f * s;
        p.pitch[LOWER_ARM_L] = p.pitch[LOWER_ARM_R] = -0.15f;
    }
    return Animation(0, frames);
}

// Struck down: the knees give, the arms fly out and the figure falls on its back, to lie still.
anim_s FallToTheFloor(int id) {
    std::vector<pose_t> frames(10);
    for (int f = 0; f < 10; f++) {
        const float t = Progress(f, 10);
        pose_t &p = frames[static_cast<size_t>(f)];
        p.pitch[PELVIS] = -HALF_PI * t * t;
        p.pitch[TORSO] = -0.25f * std::sin(3.1415927f * t);
        p.pitch[HEAD] = 0.4f * t;
        p.pitch[UPPER_ARM_L] = p.pitch[UPPER_ARM_R] = 0.2f * t;
        p.roll[UPPER_ARM_L] = -1.1f * t;
        p.roll[UPPER_ARM_R] = 1.1f * t;
        p.pitch[UPPER_LEG_L] = -0.5f * std::sin(3.1415927f * t);
        p.pitch[LOWER_LEG_L] = 0.9f * std::sin(3.1415927f * t);
        p.pitch[UPPER_LEG_R] = -0.3f * std::sin(3.1415927f * t);
        p.pitch[LOWER_LEG_R] = 0.6f * std::sin(3.1415927f * t);
        p.rise = 4.0f * t;
    }
    return Animation(id, frames);
}

// Falling into the depths: the figure lies back and flails, the arms windmilling and the legs
// kicking against each other, a loop.
anim_s Flail() {
    std::vector<pose_t> frames(8);
    for (int f = 0; f < 8; f++) {
        const float phase = TWO_PI * static_cast<float>(f) / 8.0f;
        pose_t &p = frames[static_cast<size_t>(f)];
        p.pitch[PELVIS] = -0.5f;
        p.pitch[UPPER_ARM_L] = -2.5f + 1.2f * std::sin(phase);
        p.pitch[UPPER_ARM_R] = -2.5f - 1.2f * std::sin(phase);
        p.roll[UPPER_ARM_L] = -0.6f;
        p.roll[UPPER_ARM_R] = 0.6f;
        p.pitch[UPPER_LEG_L] = 0.6f * std::sin(phase);
        p.pitch[UPPER_LEG_R] = -0.6f * std::sin(phase);
        p.pitch[LOWER_LEG_L] = p.pitch[LOWER_LEG_R] = 0.7f;
    }
    return Animation(36, frames);
}

// Out of air: the body slumps forward and goes limp, the arms drifting up as it sinks.
anim_s Sink(int id) {
    std::vector<pose_t> frames(12);
    for (int f = 0; f < 12; f++) {
        const float t = Progress(f, 12);
        pose_t &p = frames[static_cast<size_t>(f)];
        p.pitch[PELVIS] = 0.7f * t;
        p.pitch[TORSO] = 0.3f * t;
        p.pitch[HEAD] = 0.5f * t;
        p.pitch[UPPER_ARM_L] = p.pitch[UPPER_ARM_R] = -1.8f * t;
        p.roll[UPPER_ARM_L] = -0.7f * t;
        p.roll[UPPER_ARM_R] = 0.7f * t;
        p.pitch[LOWER_ARM_L] = p.pitch[LOWER_ARM_R] = -0.6f * t;
        p.pitch[LOWER_LEG_L] = 0.5f * t;
        p.pitch[LOWER_LEG_R] = 0.8f * t;
    }
    return Animation(id, frames);
}

// Back at the checkpoint: from a crouch the figure rises and spreads its arms wide.
anim_s Rise() {
    std::vector<pose_t> frames(16);
    for (int f = 0; f < 16; f++) {
        const float t = Progress(f, 16);
        const float crouch = 1.0f - t;
        pose_t &p = frames[static_cast<size_t>(f)];
        p.pitch[TORSO] = 0.6f * crouch;
        p.pitch[HEAD] = -0.3f * crouch;
        p.pitch[UPPER_LEG_L] = p.pitch[UPPER_LEG_R] = -1.1f * crouch;
        p.pitch[LOWER_LEG_L] = p.pitch[LOWER_LEG_R] = 1.9f * crouch;
        p.rise = -14.0f * crouch;
        p.roll[UPPER_ARM_L] = -1.4f * t;
        p.roll[UPPER_ARM_R] = 1.4f * t;
    }
    return Animation(2550, frames);
}

// A key found: the right arm lifts it high over the head and holds it there.
anim_s HoldUpTheKey() {
    std::vector<pose_t> frames(12);
    for (int f = 0; f < 12; f++) {
        const float t = std::fmin(1.0f, Progress(f, 12) * 1.5f);
        pose_t &p = frames[static_cast<size_t>(f)];
        p.pitch[UPPER_ARM_R] = -2.9f * t;
        p.pitch[LOWER_ARM_R] = -0.2f * t;
        p.pitch[HEAD] = -0.3f * t;
        p.roll[UPPER_ARM_L] = -0.1f;
    }
    return Animation(2810, frames);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <staging folder>\n", tool);
        return 2;
    }
    const std::string staging = argv[1];
    if (!WriteModelFile(tool, staging + "/models/player.bin", Figure())) {
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(staging + "/anims", error);
    if (error) {
        fprintf(stderr, "%s: cannot create %s/anims\n", tool, staging.c_str());
        return 1;
    }
    // IDs ascending, as lookups by ID expect.
    animBlock_s block;
    block.anims.Push(Rest());
    block.anims.Push(FallToTheFloor(34));
    block.anims.Push(Flail());
    block.anims.Push(Sink(2507));
    block.anims.Push(Sink(2508));
    block.anims.Push(Rise());
    block.anims.Push(HoldUpTheKey());
    const std::string path = staging + "/anims/player_anim.bin";
    if (!zanAnimManager::SaveBinaryAnim(&block, path.c_str())) {
        fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return 1;
    }
    return 0;
}

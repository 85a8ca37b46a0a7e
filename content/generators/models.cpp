// Writes the package's ".bin" models into the staging folder: the demo level's cube, crate and
// pillar, the jointed creature the creature animations pose, a first-person weapon and knife, and the
// models the tests load (a unit cube, one triangle, a two-node tree, a morph model of five mesh
// objects, a surface without triangles, one without vertices and a root node without mesh
// objects).
//
//     models <staging folder>
#include "modelFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *const tool = "models";

genSurface_t Triangle(const std::string &material, float x, float y) {
    genSurface_t surface;
    surface.material = material;
    // v of 0.25 is 0.75 once loaded: the reader flips v.
    surface.vertices = {{{x, y, 0}, {0.0f, 0.25f}, {0, 0, 1}},
                        {{x + 10, y, 0}, {1.0f, 0.25f}, {0, 0, 1}},
                        {{x, y + 10, 0}, {0.0f, 1.0f}, {0, 0, 1}}};
    surface.indices = {0, 1, 2};
    return surface;
}

genModel_t OneMesh(const genSurface_t &surface) {
    genModel_t model;
    model.nodes.resize(1);
    model.nodes[0].meshObjects.resize(1);
    model.nodes[0].meshObjects[0].surfaces.push_back(surface);
    return model;
}

// Node 0 holds the drawn mesh and four key frames: frame k is the triangle moved 10 x k along x.
genModel_t Morph() {
    genModel_t model;
    model.nodes.resize(1);
    for (int k = 0; k < 5; k++) {
        genMeshObject_t mesh;
        mesh.surfaces.push_back(Triangle("materials/demo/floor", 10.0f * static_cast<float>(k), 0));
        model.nodes[0].meshObjects.push_back(mesh);
    }
    return model;
}

genModel_t Tree() {
    genModel_t model;
    model.nodes.resize(2);
    model.nodes[0].children = {1};
    model.nodes[0].variations = {0};
    model.nodes[0].meshObjects.resize(1);
    model.nodes[0].meshObjects[0].surfaces.push_back(MakeCubeSurface(8.0f, "materials/demo/floor"));
    model.nodes[1].meshObjects.resize(1);
    model.nodes[1].meshObjects[0].surfaces.push_back(Triangle("materials/demo/grate", 0, 16));
    return model;
}

// Node 0 holds no mesh object; its child holds the triangle.
genModel_t NoMeshObjects() {
    genModel_t model;
    model.nodes.resize(2);
    model.nodes[0].children = {1};
    model.nodes[1].meshObjects.resize(1);
    model.nodes[1].meshObjects[0].surfaces.push_back(Triangle("materials/demo/floor", 0, 0));
    return model;
}

// The box from lo to hi, its faces as the cube's.
genSurface_t BoxSurface(const float lo[3], const float hi[3], const std::string &material) {
    genSurface_t surface = MakeCubeSurface(1.0f, material);
    for (genVertex_t &v : surface.vertices) {
        for (int i = 0; i < 3; i++) {
            v.position[i] = lo[i] + (v.position[i] + 1.0f) * 0.5f * (hi[i] - lo[i]);
        }
    }
    return surface;
}

genModel_t Box(const float lo[3], const float hi[3], const std::string &material) {
    return OneMesh(BoxSurface(lo, hi, material));
}

struct boxNode_t {
    float lo[3];
    float hi[3];
    std::vector<int16_t> children;
};

// One box per node, each node drawing mesh object 0 for every actor's variation 0.
genModel_t BoxTree(const std::vector<boxNode_t> &boxes, const std::string &material) {
    genModel_t model;
    for (const boxNode_t &box : boxes) {
        genNode_t node;
        node.children = box.children;
        node.variations = {0};
        node.meshObjects.resize(1);
        node.meshObjects[0].surfaces.push_back(BoxSurface(box.lo, box.hi, material));
        model.nodes.push_back(node);
    }
    return model;
}

// The creature the package's creature animations pose: its nodes in their order (0 the pelvis,
// 1 the body, 2 the head, 3 and 4 the upper arms left and right, 5 and 6 the lower arms, 7 to 10
// the legs likewise, 11 the tail), 80 units from its feet on the origin's floor, facing -y, its
// left towards +x. The animations give the joints no offsets, so every node turns about the
// model's origin on the floor and each box is built where its part of the body stands.
genModel_t Creature() {
    return BoxTree(
        {
            {{-10, -6, 34}, {10, 6, 42}, {1, 7, 8, 11}}, // pelvis
            {{-11, -7, 42}, {11, 7, 64}, {2, 3, 4}},     // body
            {{-6, -9, 66}, {6, 4, 80}, {}},              // head, its snout forward
            {{11, -3, 48}, {16, 3, 64}, {5}},            // upper arms
            {{-16, -3, 48}, {-11, 3, 64}, {6}},
            {{11, -3, 34}, {16, 3, 48}, {}}, // lower arms
            {{-16, -3, 34}, {-11, 3, 48}, {}},
            {{3, -4, 18}, {9, 4, 34}, {9}}, // upper legs
            {{-9, -4, 18}, {-3, 4, 34}, {10}},
            {{3, -6, 0}, {9, 4, 18}, {}}, // lower legs, the feet forward
            {{-9, -6, 0}, {-3, 4, 18}, {}},
            {{-2, 6, 30}, {2, 24, 36}, {}}, // tail
        },
        "materials/demo/crate");
}

// The first-person weapon: a body, the barrel pointing along -y and the grip below.
genModel_t Weapon() {
    return BoxTree(
        {
            {{-2.5f, -10, 0}, {2.5f, 6, 5}, {1, 2}}, // body
            {{-1, -26, 1.5f}, {1, -10, 3.5f}, {}},   // barrel
            {{-1.5f, 0, -8}, {1.5f, 4, 0}, {}},      // grip
        },
        "materials/demo/pillar");
}

// The first-person knife, on the weapon's three nodes so that the weapon's animations pose it too:
// a pale crossguard where the weapon's body is, a pale blade pointing along -y where its barrel is
// and a brown grip behind the guard, so that it is told apart from the blue-grey gun at a glance.
genModel_t Knife() {
    const boxNode_t guard = {{-2.5f, -2, 0.5f}, {2.5f, -1, 3.5f}, {1, 2}};
    const boxNode_t blade = {{-0.3f, -22, 0.8f}, {0.3f, -2, 3.2f}, {}};
    const boxNode_t grip = {{-0.75f, -1, 0.75f}, {0.75f, 6, 3.25f}, {}};
    genModel_t model = BoxTree({guard, blade, grip}, "materials/level/trim");
    model.nodes[2].meshObjects[0].surfaces[0].material = "materials/demo/crate";
    return model;
}

// The demo level's static meshes fill the boxes its map gives them.
const float crateMin[3] = {-32, -32, 0};
const float crateMax[3] = {32, 32, 64};
const float pillarMin[3] = {-24, -24, 0};
const float pillarMax[3] = {24, 24, 256};
// A pickup: a small box floating a little above the floor, which spins as it waits.
const float pickupMin[3] = {-10, -10, 6};
const float pickupMax[3] = {10, 10, 26};
// A standing torch: a slim post whose flame its script tints.
const float torchMin[3] = {-6, -6, 0};
const float torchMax[3] = {6, 6, 56};

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <staging folder>\n", tool);
        return 2;
    }
    const std::string staging = argv[1];
    genSurface_t noTriangles = Triangle("materials/demo/floor", 0, 0);
    noTriangles.indices.clear();
    genSurface_t noVertices = Triangle("materials/demo/floor", 0, 0);
    noVertices.vertices.clear();
    const struct {
        const char *path;
        genModel_t model;
    } models[] = {
        {"models/demo/cube.bin", MakeCubeModel(32.0f, "materials/demo/floor")},
        {"models/test/unitcube.bin", MakeCubeModel(0.5f, "materials/demo/floor")},
        {"models/test/glasscube.bin", MakeCubeModel(0.5f, "materials/demo/glass")},
        {"models/test/gratecube.bin", MakeCubeModel(0.5f, "materials/demo/grate")},
        {"models/crate.bin", Box(crateMin, crateMax, "materials/demo/crate")},
        {"models/pillar.bin", Box(pillarMin, pillarMax, "materials/demo/pillar")},
        {"models/torch.bin", Box(torchMin, torchMax, "materials/demo/pillar")},
        {"models/pickup.bin", Box(pickupMin, pickupMax, "materials/demo/crate")},
        {"models/test/triangle.bin", OneMesh(Triangle("materials/demo/floor", 0, 0))},
        {"models/test/tree.bin", Tree()},
        {"models/test/morph.bin", Morph()},
        {"models/test/notriangles.bin", OneMesh(noTriangles)},
        {"models/test/novertices.bin", OneMesh(noVertices)},
        {"models/test/nomeshobjects.bin", NoMeshObjects()},
        {"models/creature.bin", Creature()},
        {"models/weapon.bin", Weapon()},
        {"models/knife.bin", Knife()},
    };
    for (const auto &entry : models) {
        if (!WriteModelFile(tool, staging + "/" + entry.path, entry.model)) {
            return 1;
        }
    }
    return 0;
}

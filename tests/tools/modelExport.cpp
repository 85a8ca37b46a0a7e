#include "tools/modelExport.h"

#include "../../content/generators/modelFile.h"
#include "core/cmd.h"
#include "framework/binFile/binFile.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"
#include "renderer/image.h"
#include "renderer/model.h"

#include "support/printCapture.h"
#include "tools/toolFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What an exported OBJ says, read back line by line.
struct objText_t {
    std::vector<std::vector<float>> positions, texCoords;
    std::vector<std::vector<int>> faces; // the corners' position indices
    bool cornersRepeatTheirIndex = true; // every corner written n/n/n, as the exporters write them
    std::vector<std::string> objects, materials;
    std::string library;
};

objText_t ParseObj(const std::string &text) {
    objText_t obj;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::vector<float> numbers;
        if (key == "v" || key == "vt" || key == "vn") {
            float f;
            while (words >> f) {
                numbers.push_back(f);
            }
        }
        if (key == "v") {
            obj.positions.push_back(numbers);
        } else if (key == "vt") {
            obj.texCoords.push_back(numbers);
        } else if (key == "f") {
            std::vector<int> face;
            std::string corner;
            while (words >> corner) {
                int p = 0, t = 0, n = 0;
                EXPECT_EQ(3, sscanf(corner.c_str(), "%d/%d/%d", &p, &t, &n)) << line;
                obj.cornersRepeatTheirIndex = obj.cornersRepeatTheirIndex && p == t && t == n;
                face.push_back(p);
            }
            EXPECT_EQ(3u, face.size()) << line;
            obj.faces.push_back(face);
        } else if (key == "o") {
            words >> key;
            obj.objects.push_back(key);
        } else if (key == "usemtl") {
            words >> key;
            obj.materials.push_back(key);
        } else if (key == "mtllib") {
            words >> obj.library;
        }
    }
    return obj;
}

genVertex_t Vertex(float x, float y, float z, float v) {
    return {{x, y, z}, {0.5f, v}, {0.0f, 0.0f, 1.0f}};
}

genSurface_t Triangle(const std::string &material, float x) {
    genSurface_t surface;
    surface.material = material;
    surface.vertices = {Vertex(x, 0, 0, 0.25f), Vertex(x + 256, 0, 0, 0.25f), Vertex(x, 256, 0, 0.25f)};
    surface.indices = {0, 1, 2};
    return surface;
}

class ExportModel : public zanToolTest::ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        // A material with a picture and one without any sampler.
        zanImage picture(4, 4, TCM_RGBA);
        zanBinFile png;
        png.CreateBuffer(256);
        ASSERT_TRUE(picture.WritePNG(png));
        base.MakeFolder("textures/tools");
        ASSERT_TRUE(png.WriteToFile((base / "textures/tools/pic.png").c_str(), false));
        base.Write("materials/tools.zmat",
                   "material textured { shader \"progs/world\" "
                   "color_diffuse \"0.5 0.25 1 1\" "
                   "sampler \"diffuse\" 0 \"textures/tools/pic.png\" { filter linear } }\n"
                   "material plain { shader \"progs/world\" }\n");
    }
    void TearDown() override {
        zanRender::cModels->PurgeUnusedModels();
        zanGame::cAnimManager->Shutdown();
        ToolTest::TearDown();
    }
    void PutModel(const std::string &name, const genModel_t &model) {
        const std::vector<uint8_t> bytes = EncodeModelFile(model);
        base.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // One animation whose first frame gives each joint the pose.
    void PutAnimation(const std::string &name, const std::vector<joint_s> &poses) {
        animBlock_s block;
        block.anims.Push(anim_s());
        anim_s &anim = block.anims.Last();
        anim.numFrames = 1;
        anim.numJoints = static_cast<uint32_t>(poses.size());
        for (const joint_s &pose : poses) {
            anim.initial.Push(pose);
            zanArray<joint_s> frames;
            frames.Push(pose);
            anim.frameSet.Push(frames);
        }
        anim.frameYaw.Push(0.0f);
        base.MakeFolder("anims");
        ASSERT_TRUE(zanAnimManager::SaveBinaryAnim(&block, (base / name).c_str()));
    }
};

// Node 0 holds two surfaces, the first with a vertex no triangle uses; node 1 is a bone without
// mesh objects; node 2 holds one surface.
genModel_t ThreeNodes() {
    genModel_t model;
    model.nodes.resize(3);
    model.nodes[0].children = {1, 2};
    genSurface_t first = Triangle("materials/tools/textured", 0);
    first.vertices.push_back(Vertex(999, 999, 999, 0));
    model.nodes[0].meshObjects.resize(1);
    model.nodes[0].meshObjects[0].surfaces = {first, Triangle("materials/tools/plain", 512)};
    model.nodes[2].meshObjects.resize(1);
    model.nodes[2].meshObjects[0].surfaces = {Triangle("materials/tools/textured", 1024)};
    return model;
}

// The cube converted and exported again: the same faces in the same order, each corner at the
// OBJ's position turned as the converter turns it, (x, y, z) to (z, y, -x), and not turned back.
TEST_F(ExportModel, AConvertedCubeExportsItsFacesAtTheTurnedPositions) {
    base.Write("models/cube.obj", zanToolTest::cubeObj);
    base.Write("models/cube.mtl", zanToolTest::cubeMtl);
    zan::cCommands->Execute("convertobj models/cube.obj");
    zan::cCommands->Execute("exportobj models/cube.bin");
    const objText_t original = ParseObj(zanToolTest::cubeObj);
    const objText_t exported = ParseObj(Read("cube_node00.obj"));
    EXPECT_TRUE(exported.cornersRepeatTheirIndex);
    EXPECT_EQ((std::vector<std::string>{"red", "blue"}), exported.materials);
    ASSERT_EQ(24u, exported.positions.size());
    ASSERT_EQ(original.faces.size(), exported.faces.size());
    for (size_t f = 0; f < original.faces.size(); f++) {
        for (size_t c = 0; c < 3; c++) {
            const std::vector<float> &from =
                original.positions[static_cast<size_t>(original.faces[f][c] - 1)];
            const std::vector<float> &to = exported.positions[static_cast<size_t>(exported.faces[f][c] - 1)];
            EXPECT_NEAR(from[2], to[0], 1e-5f) << f << " " << c;
            EXPECT_NEAR(from[1], to[1], 1e-5f) << f << " " << c;
            EXPECT_NEAR(-from[0], to[2], 1e-5f) << f << " " << c;
        }
    }
}

TEST_F(ExportModel, ExportObjWritesANodeFileForEveryNodeWithAMeshAndOneLibrary) {
    PutModel("models/three.bin", ThreeNodes());
    PrintCapture printed;
    zan::cCommands->Execute("exportobj models/three.bin");
    EXPECT_FALSE(Exists("three_node01.obj")) << printed.Text();
    const objText_t node0 = ParseObj(Read("three_node00.obj"));
    EXPECT_EQ("three.mtl", node0.library);
    EXPECT_TRUE(node0.cornersRepeatTheirIndex);
    EXPECT_EQ((std::vector<std::string>{"section_000", "section_001"}), node0.objects);
    EXPECT_EQ((std::vector<std::string>{"materials/tools/textured", "materials/tools/plain"}),
              node0.materials);
    // Scaled back, not turned; the second surface's face names its own vertices (5 to 7), past
    // the first surface's unused fourth vertex.
    ASSERT_EQ(7u, node0.positions.size());
    EXPECT_EQ((std::vector<float>{1.0f, 0.0f, 0.0f}), node0.positions[1]);
    EXPECT_EQ((std::vector<float>{2.0f, 0.0f, 0.0f}), node0.positions[4]);
    ASSERT_EQ(2u, node0.faces.size());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), node0.faces[0]);
    EXPECT_EQ((std::vector<int>{5, 6, 7}), node0.faces[1]);
    // v as the model holds it: the reader flipped the file's 0.25.
    EXPECT_FLOAT_EQ(0.75f, node0.texCoords[0][1]);
    // Each node file numbers from 1 again.
    const objText_t node2 = ParseObj(Read("three_node02.obj"));
    ASSERT_EQ(3u, node2.positions.size());
    EXPECT_EQ((std::vector<float>{4.0f, 1.0f, 0.0f}), node2.positions[2]);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), node2.faces[0]);
    // No picture to name for the material without a sampler.
    EXPECT_EQ(
        "newmtl materials/tools/textured\nmap_Kd textures/tools/pic.png\nKd 0.500000 0.250000 1.000000\n"
        "Ks 1.000000 1.000000 1.000000\n\n"
        "newmtl materials/tools/plain\nKd 1.000000 1.000000 1.000000\nKs 1.000000 1.000000 1.000000\n\n"
        "newmtl materials/tools/textured\nmap_Kd textures/tools/pic.png\nKd 0.500000 0.250000 1.000000\n"
        "Ks 1.000000 1.000000 1.000000\n\n",
        Read("three.mtl"));
    EXPECT_NE(std::string::npos, printed.Text().find("wrote " + (base / "three.mtl") + "\n"));
}

// Node 0 is moved by 256 along x; node 1, its child, is turned half round about z and moved by
// 512 along y, in node 0's frame. An animation with fewer tracks than nodes leaves the rest where
// the model has them.
TEST_F(ExportModel, ExportAnimObjPosesTheTreeByTheFirstKeyAndNumbersAcrossTheFile) {
    genModel_t model;
    model.nodes.resize(2);
    model.nodes[0].children = {1};
    for (genNode_t &node : model.nodes) {
        node.meshObjects.resize(1);
        node.meshObjects[0].surfaces = {Triangle("materials/tools/plain", 0)};
    }
    PutModel("models/posed.bin", model);
    PutModel("models/short.bin", model);
    joint_s moved;
    moved.translation = zanVec3(256, 0, 0);
    joint_s turned;
    turned.rotation.z = 1.0f; // half a turn about z
    turned.rotation.w = 0.0f;
    turned.translation = zanVec3(0, 512, 0);
    PutAnimation("anims/posed_anim.bin", {moved, turned});
    PutAnimation("anims/short_anim.bin", {moved});

    struct poseCase_t {
        const char *model;
        std::vector<float> node1Second; // node 1's second vertex, (256, 0, 0) in the model
    };
    const poseCase_t cases[] = {{"posed", {0.0f, 2.0f, 0.0f}}, {"short", {2.0f, 0.0f, 0.0f}}};
    for (const poseCase_t &c : cases) {
        zan::cCommands->Execute((std::string("exportanimobj models/") + c.model + ".bin").c_str());
        const objText_t obj = ParseObj(Read(std::string(c.model) + ".obj"));
        EXPECT_EQ(std::string(c.model) + ".mtl", obj.library);
        EXPECT_TRUE(obj.cornersRepeatTheirIndex) << c.model;
        EXPECT_EQ((std::vector<std::string>{"node_000", "node_001"}), obj.objects) << c.model;
        ASSERT_EQ(6u, obj.positions.size()) << c.model;
        EXPECT_EQ((std::vector<float>{2.0f, 0.0f, 0.0f}), obj.positions[1]) << c.model;
        ASSERT_EQ(3u, obj.positions[4].size());
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(c.node1Second[i], obj.positions[4][i], 1e-5f) << c.model << " " << i;
        }
        ASSERT_EQ(2u, obj.faces.size()) << c.model;
        EXPECT_EQ((std::vector<int>{4, 5, 6}), obj.faces[1]) << c.model;
        // v back as the file holds it.
        EXPECT_FLOAT_EQ(0.25f, obj.texCoords[3][1]) << c.model;
        EXPECT_TRUE(Exists(std::string(c.model) + ".mtl")) << c.model;
    }
}

TEST_F(ExportModel, UsageLinesAndModelsTheReaderRefusesExportNothing) {
    struct usage_t {
        const char *line;
        const char *printed;
    };
    const usage_t cases[] = {
        {"exportobj", "exportobj <file.bin>\n"},
        {"exportobj a.bin b.bin", "exportobj <file.bin>\n"},
        {"exportanimobj", "exportanimobj <file.bin>\n"},
        {"exportanimobj a.bin b.bin", "exportanimobj <file.bin>\n"},
        {"exportobj models/missing.bin",
         "zanModelExport::ExportObj: models/missing.bin not found; nothing exported\n"},
        {"exportanimobj models/missing.bin",
         "zanModelExport::ExportAnimObj: models/missing.bin not found; nothing exported\n"},
    };
    for (const usage_t &c : cases) {
        PrintCapture printed;
        zan::cCommands->Execute(c.line);
        EXPECT_EQ(c.printed, printed.Text()) << c.line;
    }
    // A child index past the nodes: the reader refuses it, the first time and the next.
    genModel_t broken = ThreeNodes();
    broken.nodes[0].children = {1, 5};
    PutModel("models/broken.bin", broken);
    for (const char *line :
         {"exportobj models/broken.bin", "exportobj models/broken.bin", "exportanimobj models/broken.bin"}) {
        PrintCapture printed;
        zan::cCommands->Execute(line);
        EXPECT_NE(std::string::npos, printed.Text().find("broken.bin")) << line << ": " << printed.Text();
        EXPECT_EQ(std::string::npos, printed.Text().find("wrote")) << line;
    }
    EXPECT_FALSE(Exists("broken.mtl"));
    EXPECT_FALSE(Exists("broken_node00.obj"));
    // Without its animation, exportanimobj writes nothing and says which file it looked for,
    // the first time and the next (when the manager answers from its cache).
    PutModel("models/still.bin", ThreeNodes());
    for (int attempt = 0; attempt < 2; attempt++) {
        PrintCapture printed;
        zan::cCommands->Execute("exportanimobj models/still.bin");
        EXPECT_EQ("zanModelExport::ExportAnimObj: anims/still_anim.bin holds no animation for "
                  "models/still.bin; nothing exported\n",
                  printed.Text())
            << attempt;
    }
    EXPECT_FALSE(Exists("still.obj"));
}

} // namespace

// The visibility baker end to end, under the GL test window with the demo package: the fixture
// map (tests' fixtures/maps/vis.map: a wall between a near and a far floor square, a cube, a
// glass cube and a small cube in a grate cube behind the wall, a square of steep ground and a
// crawl space) is baked through the console command, its files are read back, and the baked map
// is loaded and drawn by the scene from either side of the wall.
#include "core/archive.h"
#include "core/cmd.h"
#include "core/cvar.h"
#include "core/input.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/view/sceneView.h"
#include "game/world/playerBody.h"
#include "game/world/world.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "renderer/statsText.h"
#include "support/printCapture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixture's sectors: the near square's two (the wall hides the cube), the far square's two,
// the steep square's two and the crawl space's two.
constexpr int SECTORS = 8;
constexpr uint8_t WALL_BIT = 0x1;
constexpr uint8_t CUBE_BIT = 0x2;
constexpr uint8_t GLASS_BIT = 0x4;
constexpr uint8_t GRATE_BIT = 0x8;
// Seen only through the grate's holes.
constexpr uint8_t INNER_CUBE_BIT = 0x10;
constexpr uint8_t ALL_BITS = WALL_BIT | CUBE_BIT | GLASS_BIT | GRATE_BIT | INNER_CUBE_BIT;
const char *const USAGE = "buildvis <file.map> <subdiv samples (default = 3)>\n";

// A data set read from a file image, with the image kept alive beside it.
struct archiveFile_t {
    std::string bytes;
    zanArchive archive;

    explicit archiveFile_t(const std::string &path)
        : bytes(zanTest::ReadFile(path)),
          archive(bytes.empty() ? zanArchive()
                                : zanArchive(reinterpret_cast<unsigned char *>(bytes.data()), bytes.size())) {
    }

    std::string Block(int block) {
        int size = 0;
        const unsigned char *chunk = archive.GetChunk(block, &size);
        return std::string(reinterpret_cast<const char *>(chunk), size_t(size));
    }
    // The records of a data-set block, each as its bytes.
    std::vector<std::string> Records(int block) {
        int size = 0;
        unsigned char *chunk = archive.GetChunk(block, &size);
        zanArchiveDataSet set(chunk, size_t(size));
        std::vector<std::string> records;
        for (int i = 0; set.IsValid() && i < set.GetChunkCount(); i++) {
            records.push_back(std::string(reinterpret_cast<const char *>(set.GetChunk(nullptr)) +
                                              size_t(i) * size_t(set.GetChunkSize()),
                                          size_t(set.GetChunkSize())));
        }
        return records;
    }
};

class BuildVis : public zan2DTest {
  protected:
    BuildVis() {
        windowWidth = 128;
        windowHeight = 96;
    }
    void SetUp() override {
        zan2DTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        base.Write("vis.map", zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/vis.map"));
    }
    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGame::cWorld->UnloadMap();
        zan::cvarDeveloper.Set("0");
        zan::cInput->ClearEvents();
        zan2DTest::TearDown();
    }

    // Runs the command; what it printed.
    static std::string Run(const std::string &command) {
        PrintCapture printed;
        zan::cCommands->Execute(command.c_str(), 0);
        return printed.Text();
    }
    bool Exists(const char *name) const { return access((base / name).c_str(), F_OK) == 0; }
    // The command's report of a file it wrote.
    std::string Wrote(const char *name) const { return "wrote " + (base / name) + "\n"; }

    // The static meshes the scene draws from a point of the level looking along the angle
    // about the up axis (1.5 pi faces +x, 0.5 pi -x), the player's body standing there.
    std::string VisibleMeshes(const zanVec3 &eye, float angle) {
        zanWorldObject *body = zanGame::PlayerBody();
        if (body == nullptr) {
            return "(no body)";
        }
        body->SetPosition(zanVec3(eye.x, eye.y, 0.0f));
        zanRenderView view;
        view.FitToScreen();
        view.SetFOV(74.0f);
        view.origin = eye;
        view.orientation = zanQuat(angle, zanVec3::vecUp);
        view.SetupMatrices();
        view.MakeClipPlanes();
        zanGameSceneView::BeginScene(view);
        zanRenderUtils::ClearStatTexts();
        zanGameSceneView::DrawLevel(view);
        std::string value = "(none)";
        for (unsigned i = 0; i < zanRender::g_cQueuedStatsText.Count(); i++) {
            if (zanRender::g_cQueuedStatsText[i].label == "Visible Meshes") {
                value = zanRender::g_cQueuedStatsText[i].value.c_str();
            }
        }
        zanGameSceneView::StopLevel();
        return value;
    }
};

constexpr float FACE_PLUS_X = zanMath::pi * 1.5f;
constexpr float FACE_MINUS_X = zanMath::pi * 0.5f;

TEST_F(BuildVis, BakesOneRecordPerSectorAndWritesItIntoTheMap) {
    const std::string printed = Run("buildvis vis.map 12");
    EXPECT_NE(std::string::npos, printed.find(Wrote("visibility.bin"))) << printed;
    EXPECT_NE(std::string::npos, printed.find(Wrote("out.map"))) << printed;

    archiveFile_t visibility(base / "visibility.bin");
    ASSERT_TRUE(visibility.archive.IsValid());
    ASSERT_EQ(1, visibility.archive.GetBlockCount());
    const std::vector<std::string> records = visibility.Records(0);
    ASSERT_EQ(size_t(SECTORS), records.size());
    // The glass is seen through the wall; the cubes and the grate are not.
    const uint8_t expected[SECTORS] = {WALL_BIT | GLASS_BIT,
                                       WALL_BIT | GLASS_BIT,
                                       ALL_BITS,
                                       ALL_BITS,
                                       ALL_BITS,
                                       ALL_BITS,
                                       ALL_BITS,
                                       ALL_BITS};
    for (int s = 0; s < SECTORS; s++) {
        ASSERT_EQ(0u, records[size_t(s)].size() % 8) << s;
        ASSERT_GE(records[size_t(s)].size(), 1u) << s;
        EXPECT_EQ(expected[s], uint8_t(records[size_t(s)][0])) << "sector " << s;
    }

    archiveFile_t input(base / "vis.map");
    archiveFile_t out(base / "out.map");
    ASSERT_TRUE(out.archive.IsValid());
    ASSERT_EQ(8, out.archive.GetBlockCount());
    for (int block = 0; block < 7; block++) {
        EXPECT_EQ(input.Block(block), out.Block(block)) << "block " << block;
    }
    EXPECT_EQ(visibility.Block(0), out.Block(7));

    // Baked again, the map keeps one set, the new one in the old one's place.
    EXPECT_NE(std::string::npos, Run("buildvis out.map 12").find(Wrote("out.map")));
    archiveFile_t again(base / "out.map");
    ASSERT_EQ(8, again.archive.GetBlockCount());
    EXPECT_EQ(visibility.Block(0), again.Block(7));
}

// The scene reads the baked set through the world: from the near square the meshes the wall hides
// are skipped, though they lie in the view (without a set they are drawn); from the far square
// all five are drawn.
TEST_F(BuildVis, TheSceneSkipsWhatTheBakedSectorCannotSee) {
    Run("buildvis vis.map 12");
    zan::cvarDeveloper.Set("1");
    zanRenderScene::bShowCollision = false;
    zan::cCommands->Execute("statscene", 0);
    zan::cCvars->Set("r_useocclusionquery", "0");
    struct Case {
        const char *map;
        zanVec3 eye;
        float angle;
        const char *meshes;
    };
    static const Case cases[] = {
        {"out.map", {96, 32, 64}, FACE_PLUS_X, "2"},
        {"out.map", {608, 32, 64}, FACE_MINUS_X, "5"},
        {"vis.map", {96, 32, 64}, FACE_PLUS_X, "5"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(zanGame::cWorld->LoadMap(c.map)) << c.map;
        EXPECT_EQ(c.meshes, VisibleMeshes(c.eye, c.angle)) << c.map << " from x " << c.eye.x;
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGame::cWorld->UnloadMap();
    }
    zan::cCommands->Execute("statscene", 0);
    zan::cCvars->Set("r_useocclusionquery", "1");
}

// Escape is read once a sector: pressed before the bake, the first sector is still baked and
// both files are written with its one record; the loader then keeps no set.
TEST_F(BuildVis, EscapeWritesTheSectorsDoneSoFar) {
    zan::cInput->PostEvent({IE_KEYDOWN, KEY_ESCAPE, 0, 0, 0, -1});
    const std::string printed = Run("buildvis vis.map 12");
    EXPECT_NE(std::string::npos, printed.find("stopped after 1 of 8 sectors")) << printed;
    archiveFile_t visibility(base / "visibility.bin");
    ASSERT_TRUE(visibility.archive.IsValid());
    EXPECT_EQ(1u, visibility.Records(0).size());
    archiveFile_t out(base / "out.map");
    ASSERT_EQ(8, out.archive.GetBlockCount());
    EXPECT_EQ(1u, out.Records(7).size());

    zan::cvarDeveloper.Set("1");
    ASSERT_TRUE(zanGame::cWorld->LoadMap("out.map"));
    zanWorld &world = *zanGame::cWorld;
    EXPECT_TRUE(world.CheckMeshVisibility(&world.sectors[0], &world.gridCells[1].meshes[0]));
}

// Wrong arguments, a spacing under one unit among them, print the usage line and nothing else.
TEST_F(BuildVis, WrongArgumentsPrintTheUsageLine) {
    for (const char *command : {"buildvis", "buildvis vis.map 0", "buildvis vis.map abc",
                                "buildvis vis.map 0.05", "buildvis vis.map -3", "buildvis vis.map 3 4"}) {
        EXPECT_EQ(USAGE, Run(command)) << command;
    }
    EXPECT_FALSE(Exists("visibility.bin"));
    EXPECT_FALSE(Exists("out.map"));
}

// A map the baker cannot read writes nothing and says why, naming the file; one without static
// meshes comes out as a plain copy.
TEST_F(BuildVis, BadOrEmptyMapsWriteNothingOrACopy) {
    const std::string map = zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/vis.map");
    base.Write("cut.map", map.substr(0, map.size() / 2));
    base.Write("text.map", "not a map at all");
    struct Case {
        const char *command;
        const char *warning;
    };
    static const Case cases[] = {
        {"buildvis missing.map", "buildvis: unable to read missing.map\n"},
        {"buildvis cut.map", "buildvis: cut.map is not a map file\n"},
        {"buildvis text.map", "buildvis: text.map is not a map file\n"},
        {"buildvis ../vis.map", "buildvis: unable to read ../vis.map\n"},
    };
    for (const Case &c : cases) {
        const std::string printed = Run(c.command);
        EXPECT_NE(std::string::npos, printed.find(c.warning)) << c.command << ": " << printed;
        EXPECT_EQ(std::string::npos, printed.find("wrote")) << c.command;
        EXPECT_FALSE(Exists("out.map")) << c.command;
    }

    base.Write("room.map", zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/room.map"));
    EXPECT_NE(std::string::npos, Run("buildvis room.map").find(Wrote("out.map")));
    EXPECT_EQ(zanTest::ReadFile(base / "room.map"), zanTest::ReadFile(base / "out.map"));
    EXPECT_FALSE(Exists("visibility.bin"));
}

// A file that cannot be made is reported and never announced as written; the other still is.
TEST_F(BuildVis, AFileThatCannotBeWrittenIsReported) {
    base.MakeFolder("visibility.bin");
    zan::cInput->PostEvent({IE_KEYDOWN, KEY_ESCAPE, 0, 0, 0, -1});
    const std::string printed = Run("buildvis vis.map 12");
    EXPECT_NE(std::string::npos, printed.find("visibility.bin not written")) << printed;
    EXPECT_EQ(std::string::npos, printed.find(Wrote("visibility.bin"))) << printed;
    EXPECT_NE(std::string::npos, printed.find(Wrote("out.map"))) << printed;
}

} // namespace

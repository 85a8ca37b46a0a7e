// The scene renderer drawing a level held in memory into the test window: materials lit and
// fogged at known pixels, the occlusion queries at work, the debug switches, and models that
// are missing or broken.
#include "sceneFixture.h"

#include "core/cmd.h"
#include "framework/heap.h"
#include "renderer/material.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/statsText.h"
#include "rhi/opengl/textureGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr zan2DTest::rgb_t FOG = zanSceneDrawTest::FOG;

class SceneDraw : public zanSceneDrawTest {
  protected:
    void TearDown() override {
        zanRenderSceneLocal::bShowCollision = false;
        zanSceneSwitches::bHideMeshes = false;
        zanSceneSwitches::bPrintStats = false;
        zanSceneDrawTest::TearDown();
    }
    // Eye at origin facing +Y (yaw a quarter turn less for +X).
    void Look(const zanVec3 &origin, float angle) {
        zanSceneDrawTest::Look(origin, zanQuat(angle, zanVec3::vecUp));
    }
    void Frame() {
        zanRenderUtils::ClearStatTexts();
        scene.DrawView(view, world->viewer);
        glFinish();
    }
    std::string StatsValue(const char *label) const {
        for (unsigned i = 0; i < zanRender::g_cQueuedStatsText.Count(); i++) {
            if (zanRender::g_cQueuedStatsText[i].label == label) {
                return zanRender::g_cQueuedStatsText[i].value.c_str();
            }
        }
        return "(none)";
    }
    // The first pixel of the middle row, from the left or the right, that is not fog.
    rgb_t FirstNotFog(bool fromLeft) const {
        const std::vector<rgb_t> row = Row(windowHeight / 2);
        for (int k = 0; k < windowWidth; k++) {
            const rgb_t p = row[static_cast<size_t>(fromLeft ? k + 4 : windowWidth - 5 - k)];
            if (!(p == FOG)) {
                return p;
            }
        }
        return FOG;
    }
};

constexpr float FACE_PLUS_Y = 3.14159265f;
constexpr float FACE_PLUS_X = 3.14159265f * 1.5f;

// The green-to-red and blue-to-red ratios of a pixel against those of a material colour.
void ExpectTint(const zan2DTest::rgb_t &p, float r, float g, float b, const char *what) {
    ASSERT_GT(p.r, 0) << what;
    EXPECT_NEAR(g / r, p.g / static_cast<float>(p.r), 0.05f) << what << " " << p;
    EXPECT_NEAR(b / r, p.b / static_cast<float>(p.r), 0.05f) << what << " " << p;
}

TEST_F(SceneDraw, EachMaterialShowsItsColourAndTheEmptyViewTheFog) {
    world->AddMesh(0, "models/crate.bin", zanVec3(440, 400, 0), zanVec3(1, 1, 4));
    world->AddMesh(0, "models/pillar.bin", zanVec3(590, 400, 0));
    Look(zanVec3(512, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    Frame();
    ExpectTint(FirstNotFog(true), 0.9f, 0.6f, 0.3f, "crate, on the left");
    ExpectTint(FirstNotFog(false), 0.6f, 0.7f, 0.9f, "pillar, on the right");
    // Nothing above the crate's top: the clear colour is the area's fog colour.
    EXPECT_EQ(FOG, PixelFromTop(2, 2));
}

// The level is drawn from its record and the viewer handed with the frame alone: no world
// object behind the overlays' pointer. An entry changed in place between frames (the visibility
// set, the area's mesh mask, a moved floor, the mesh's flags) decides the next frame, as does the
// viewer of that frame.
TEST_F(SceneDraw, TheRecordAndTheFramesViewerAloneDecideWhatIsDrawn) {
    zanTest::ServiceSwap<zanSceneWorld> noObjects(zanRender::cSceneWorld, nullptr);
    world->AddMesh(0, "models/crate.bin", zanVec3(512, 300, 0), zanVec3(4, 1, 4));
    Look(zanVec3(512, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    struct Case {
        const char *what;
        bool inSet;
        uint8_t areaMask;
        bool floorMoved;
        bool hiddenInCinematic;
        bool fromCamera;
        bool cameraShowsHidden;
        bool drawn;
    };
    static const Case cases[] = {
        {"as filled", true, 0xff, false, false, false, false, true},
        {"out of the sector's visibility set", false, 0xff, false, false, false, false, false},
        {"out of the set, the sector's floor moved", false, 0xff, true, false, false, false, true},
        {"outside the area's mesh mask", true, 0x00, false, false, false, false, false},
        {"hidden in cinematics, no camera", true, 0xff, false, true, false, false, true},
        {"hidden in cinematics, seen from the camera", true, 0xff, false, true, true, false, false},
        {"the camera shows what is hidden", true, 0xff, false, true, true, true, true},
    };
    for (const Case &c : cases) {
        sceneMesh_t &crate = world->cells[0].meshes[0];
        world->SetVisible(crate, c.inSet);
        world->areas[0].meshMask = c.areaMask;
        world->sectors[0].noMeshVisibility = c.floorMoved;
        crate.flags = c.hiddenInCinematic ? sceneMesh_t::MESH_HIDDENINCINEMATIC : 0u;
        world->viewer.viewingFromCamera = c.fromCamera;
        world->viewer.cameraShowsHidden = c.cameraShowsHidden;
        Frame();
        const rgb_t p = PixelFromTop(80, 50);
        if (c.drawn) {
            ExpectTint(p, 0.9f, 0.6f, 0.3f, c.what);
        } else {
            EXPECT_EQ(FOG, p) << c.what;
        }
    }
}

// A model of one square in the x-z plane, 200 units wide, in a material of its own: a
// translucent diffuse colour over the white texture (or the texture named).
zanVantorModel *TranslucentSquare(const char *name, const char *colour, const char *texture = "_white") {
    static const modelVertex_t corners[4] = {{{-100, 0, 0}, {0, 0}, {255, 255, 255, 255}, {0, -1, 0}},
                                             {{100, 0, 0}, {1, 0}, {255, 255, 255, 255}, {0, -1, 0}},
                                             {{100, 0, 200}, {1, 1}, {255, 255, 255, 255}, {0, -1, 0}},
                                             {{-100, 0, 200}, {0, 1}, {255, 255, 255, 255}, {0, -1, 0}}};
    static const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    auto *model = new zanVantorModel();
    model->nodes.Push(modelNode_t());
    model->nodes[0].meshObjects.Push(meshObject_t());
    model->nodes[0].meshObjects[0].surfaces.Push(meshSurface_t());
    meshSurface_t &surface = model->nodes[0].meshObjects[0].surfaces[0];
    const std::string text = std::string("material ") + name +
                             " { shader \"progs/world\" sort translucent blend depthtest nodepthmask "
                             "color_diffuse \"" +
                             colour + "\" sampler \"diffuse\" 0 \"" + texture + "\" { } }";
    surface.material = zanRender::cMaterials->InitDefaultMaterialBuffer(zanStr(text.c_str()), name);
    surface.vertexCount = 4;
    surface.indexCount = 6;
    // The CPU copy the loader keeps, freed with the model.
    surface.vertices = static_cast<modelVertex_t *>(zanMalloc(sizeof(corners), zan::hb_model));
    memcpy(surface.vertices, corners, sizeof(corners));
    surface.bounds = zanBound(zanVec3(-100, 0, 0), zanVec3(100, 0, 200));
    surface.vertexBuffer = zanRHI::cState->AllocateVertexBuffer(const_cast<modelVertex_t *>(corners), 4,
                                                                sizeof(modelVertex_t), RBOU_STATIC);
    surface.indexBuffer =
        zanRHI::cState->AllocateIndexBuffer(const_cast<uint32_t *>(indices), 6, 4, RBOU_STATIC);
    model->bounds = surface.bounds;
    return model;
}

// The copies made into the scene's depth texture so far, as the RHI counts them.
int DepthCopies() {
    const zanRHITexture *depth = zanSceneSurfaceLists::SceneDepthTexture();
    return depth != nullptr ? static_cast<const zanRHI2DTextureGL *>(depth)->GetCopyCount() : -1;
}

// The window's depth as the scene's depth texture holds it, row 0 at the bottom.
std::vector<float> DepthTexels(int width, int height) {
    std::vector<float> values(static_cast<size_t>(width * height), -1.0f);
    glBindTexture(GL_TEXTURE_2D, zanSceneSurfaceLists::SceneDepthTexture()->GetName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    zanRHI::cState->ClearTextureState();
    return values;
}

// Materials sample the window's depth as "_depthbuffer"; it is copied after the world only in
// the frames that draw one of them.
TEST_F(SceneDraw, TheWorldsDepthIsCopiedOnlyForAFrameWhoseMaterialsSampleIt) {
    world->AddMesh(0, "models/crate.bin", zanVec3(512, 300, 0), zanVec3(4, 1, 4));
    Look(zanVec3(512, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    ASSERT_NE(nullptr, zanSceneSurfaceLists::SceneDepthTexture());
    EXPECT_EQ(zanSceneSurfaceLists::SceneDepthTexture(), zanMaterial::sceneDepthTexture);
    const int before = DepthCopies();
    Frame();
    Frame();
    EXPECT_EQ(before, DepthCopies()) << "the crate's material samples no depth";
    ExpectTint(PixelFromTop(80, 50), 0.9f, 0.6f, 0.3f, "the crate ahead");
}

// A square whose material samples the depth texture beside the crate: each frame it is drawn in
// copies the depth once, and the texture holds that frame's depth (1 where nothing was drawn,
// less where the crate stands) for the materials that sample it, the later copies too.
TEST_F(SceneDraw, AFrameDrawingAMaterialThatSamplesTheDepthCopiesItOnce) {
    zanVantorModel *square = TranslucentSquare("_testDepth", "1 1 1 1", "_depthbuffer");
    zanMaterial *material = square->nodes[0].meshObjects[0].surfaces[0].material.Get();
    ASSERT_NE(nullptr, material);
    EXPECT_TRUE(zanSceneSurfaceLists::SamplesSceneDepth(*material));
    world->AddMesh(0, square, zanVec3(700, 500, 0));
    world->AddMesh(0, "models/crate.bin", zanVec3(440, 300, 0), zanVec3(2, 1, 4));
    Look(zanVec3(512, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    const int before = DepthCopies();
    ASSERT_LE(0, before);
    Frame();
    EXPECT_EQ(before + 1, DepthCopies());
    const auto depthAt = [&](int x, int yFromTop) {
        return DepthTexels(
            windowWidth, windowHeight)[static_cast<size_t>((windowHeight - 1 - yFromTop) * windowWidth + x)];
    };
    EXPECT_FLOAT_EQ(1.0f, depthAt(2, 2));
    EXPECT_LT(depthAt(40, 50), 0.999f);
    EXPECT_GT(depthAt(40, 50), 0.0f);
    // The crate moves out of the view: the next copy writes the new frame's depth over the last.
    zanFakeSceneWorld::mesh_t &crate = world->cells[0].meshes[1];
    crate.transform[12] += 5000.0f;
    crate.bounds = crate.bounds + zanVec3(5000.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(before + 2, DepthCopies());
    EXPECT_FLOAT_EQ(1.0f, depthAt(40, 50));
    // The square is drawn through the depth texture, on the right.
    const std::vector<rgb_t> row = Row(windowHeight / 2);
    int squarePixels = 0;
    for (int x = windowWidth / 2; x < windowWidth; x++) {
        if (!(row[static_cast<size_t>(x)] == FOG)) {
            squarePixels++;
        }
    }
    EXPECT_GT(squarePixels, 0);
}

TEST_F(SceneDraw, FogEasesTowardsTheAreaAtItsTransitionRate) {
    world->areas[0].fogTransitionTime = 1.0f;
    Look(zanVec3(512, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    scene.SetFogColor(0.0f, 0.0f, 0.0f);
    Frame();
    // One fifteenth of the way per frame.
    EXPECT_NEAR(FOG.r / 255.0f / 15.0f, scene.FogColor()[0], 1e-4f);
    world->areas[0].fogTransitionTime = 0.0f;
    Frame();
    EXPECT_EQ(FOG, PixelFromTop(80, 2));
}

// A wall in the middle cell hides the far cell; once its query is read the far cell's crate
// leaves the count, and without the queries it stays.
TEST_F(SceneDraw, AnOccludedCellDropsOutOfTheVisibleMeshesOnlyWithQueriesOn) {
    if (!zanRHI::cCtx->HasOcclusionQueries()) {
        GTEST_SKIP() << "no occlusion queries on this context";
    }
    world->SetGrid(3, 1, 512.0f);
    world->AddMesh(1, "models/pillar.bin", zanVec3(700, 256, -100), zanVec3(1, 20, 5));
    world->AddMesh(2, "models/crate.bin", zanVec3(1300, 256, 0));
    world->cells[2].bounds.min.z = 0.0f;
    world->cells[2].bounds.max.z = 64.0f;
    world->cells[1].bounds.min.z = -100.0f;
    world->cells[1].bounds.max.z = 1180.0f;
    Look(zanVec3(100, 256, 64), FACE_PLUS_X);
    zanSceneSwitches::bPrintStats = true;
    for (const char *on : {"0", "1"}) {
        zanSceneGridPass::cvarUseOcclusionQuery.Set(on);
        scene.InitScene(view, world->level, world->viewer);
        Frame();
        EXPECT_EQ("2", StatsValue("Visible Meshes")) << "first frame, occlusion " << on;
        Frame();
        EXPECT_EQ(on[0] == '1' ? "1" : "2", StatsValue("Visible Meshes")) << "occlusion " << on;
        EXPECT_EQ(on[0] == '1' ? "2" : "3", StatsValue("Visible Cells")) << "occlusion " << on;
    }
    EXPECT_NE("(none)", StatsValue("Allocated Models"));
    EXPECT_NE("(none)", StatsValue("Draw Mesh Time"));
}

TEST_F(SceneDraw, HiddenMeshesAndTheCollisionViewDrawNoMeshes) {
    world->AddMesh(0, "models/crate.bin", zanVec3(512, 300, 0), zanVec3(4, 1, 4));
    Look(zanVec3(512, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    zanSceneSwitches::bPrintStats = true;
    Frame();
    const rgb_t crate = PixelFromTop(80, 50);
    ExpectTint(crate, 0.9f, 0.6f, 0.3f, "the crate ahead");
    EXPECT_EQ("1", StatsValue("Visible Meshes"));

    zan::cCommands->Execute("hidedrawmeshes");
    Frame();
    EXPECT_EQ("0", StatsValue("Visible Meshes"));
    EXPECT_EQ(FOG, PixelFromTop(80, 50));
    zan::cCommands->Execute("hidedrawmeshes");

    // The floor under the view is the player's sector, in its light grey; no crate.
    zan::cCommands->Execute("showcollision");
    Frame();
    EXPECT_EQ("0", StatsValue("Visible Meshes"));
    EXPECT_EQ(rgb_t({224, 224, 224}), PixelFromTop(80, 115));
    EXPECT_FALSE(PixelFromTop(80, 50) == crate);
    zan::cCommands->Execute("showcollision");
    Frame();
    EXPECT_EQ(crate, PixelFromTop(80, 50));
}

// The collision view from above: each sector's centre shows its colour, the first rule that
// holds deciding (the climb sector is also water).
TEST_F(SceneDraw, TheCollisionViewColoursThePlayersWaterAndClimbSectors) {
    world->sectors.clear();
    world->areas.resize(1);
    const int player = world->AddSector(zanVec3(300, 100, 0), zanVec3(700, 100, 0), zanVec3(500, 400, 0), 0);
    const int water = world->AddSector(zanVec3(250, 450, 0), zanVec3(500, 450, 0), zanVec3(250, 700, 0), 0x1);
    const int climb =
        world->AddSector(zanVec3(520, 450, 0), zanVec3(770, 450, 0), zanVec3(770, 700, 0), 0x10 | 0x1);
    world->viewer.sector = player;
    world->AddMesh(0, "models/crate.bin", zanVec3(500, 250, 0));
    // High above the middle, looking straight down.
    view.width = static_cast<float>(windowWidth);
    view.height = static_cast<float>(windowHeight);
    view.aspect = view.width / view.height;
    view.zNear = 1.0f;
    view.zFar = 8000.0f;
    view.SetFOV(74.0f);
    view.origin = zanVec3(500, 400, 700);
    view.orientation = zanQuat(-3.14159265f * 0.5f, zanVec3::vecRight);
    view.SetupMatrices();
    view.MakeClipPlanes();
    scene.InitScene(view, world->level, world->viewer);
    zan::cCommands->Execute("showcollision");
    Frame();
    zan::cCommands->Execute("showcollision");
    const struct {
        int sector;
        rgb_t colour;
    } cases[] = {{player, {224, 224, 224}}, {water, {64, 64, 255}}, {climb, {255, 0, 255}}};
    for (const auto &c : cases) {
        const sceneSector_t &s = world->sectors[static_cast<size_t>(c.sector)];
        const zanVec3 centre = (s.corners[0] + s.corners[1] + s.corners[2]) * (1.0f / 3.0f);
        const zanVec3 pixel = view.ProjectPoint(centre, nullptr);
        EXPECT_EQ(c.colour, PixelFromTop(static_cast<int>(pixel.x), static_cast<int>(pixel.y))) << c.sector;
    }
    // The crate stands in the player's sector and is not drawn.
    const zanVec3 crate = view.ProjectPoint(zanVec3(500, 250, 64), nullptr);
    EXPECT_EQ(rgb_t({224, 224, 224}), PixelFromTop(static_cast<int>(crate.x), static_cast<int>(crate.y)));
}

// Two meshes name the same missing model (the second gets the empty model the first load left
// cached), a root node holds no mesh object and a surface has no vertices: none is drawn and
// the frame goes on to the good crate.
TEST_F(SceneDraw, MissingAndBrokenModelsAreSkipped) {
    world->AddMesh(0, "models/test/missing.bin", zanVec3(400, 300, 0));
    world->AddMesh(0, "models/test/missing.bin", zanVec3(450, 300, 0));
    world->AddMesh(0, "models/test/nomeshobjects.bin", zanVec3(500, 300, 0));
    world->AddMesh(0, "models/test/novertices.bin", zanVec3(550, 300, 0));
    world->AddMesh(0, "models/test/notriangles.bin", zanVec3(600, 300, 0));
    world->AddMesh(0, "models/crate.bin", zanVec3(512, 300, 0), zanVec3(4, 1, 4));
    EXPECT_EQ(nullptr, world->cells[0].meshes[0].model);
    ASSERT_NE(nullptr, world->cells[0].meshes[1].model);
    EXPECT_FALSE(world->cells[0].meshes[1].model->IsValid());
    Look(zanVec3(512, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    Frame();
    Frame();
    ExpectTint(PixelFromTop(80, 50), 0.9f, 0.6f, 0.3f, "the crate ahead");
}

// Opaque lists by descending material hash; translucent ones far to near from the view.
TEST_F(SceneDraw, SurfaceListsSortByMaterialThenTranslucentsFarToNear) {
    zanRefCountPtr<zanMaterial> materials[3];
    const char *names[3] = {"materials/demo/floor", "materials/demo/crate", "materials/demo/pillar"};
    meshSurface_t surfaces[3];
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(zanRender::cMaterials->LoadMaterial(materials[i], zanStr(names[i])));
        surfaces[i].material = materials[i];
        surfaces[i].bounds = zanBound(zanVec3(-1, -1, -1), zanVec3(1, 1, 1));
    }
    Look(zanVec3(0, 0, 0), FACE_PLUS_Y);
    std::vector<drawSurface_t> lists[zanSceneSurfaceLists::NUM_SURFACE_LISTS];
    const float distances[3] = {100.0f, 300.0f, 200.0f};
    for (int i = 0; i < 3; i++) {
        drawSurface_t s;
        s.surface = &surfaces[i];
        s.view = &view;
        s.matrix[13] = distances[i];
        lists[zanMaterial::SORT_DEFAULT].push_back(s);
        lists[zanMaterial::SORT_TRANSLUCENT].push_back(s);
    }
    scene.Surfaces().ProcessSurfaceList(lists);
    const std::vector<drawSurface_t> &opaque = lists[zanMaterial::SORT_DEFAULT];
    for (size_t i = 1; i < opaque.size(); i++) {
        EXPECT_GE(opaque[i - 1].surface->material->GetSortHash(), opaque[i].surface->material->GetSortHash());
    }
    const std::vector<drawSurface_t> &translucent = lists[zanMaterial::SORT_TRANSLUCENT];
    ASSERT_EQ(3u, translucent.size());
    EXPECT_FLOAT_EQ(300.0f, translucent[0].matrix[13]);
    EXPECT_FLOAT_EQ(200.0f, translucent[1].matrix[13]);
    EXPECT_FLOAT_EQ(100.0f, translucent[2].matrix[13]);
    EXPECT_EQ(-1, zanSceneSurfaceLists::SortTranslucentSurfs(translucent[0], translucent[2]));
    EXPECT_EQ(0, zanSceneSurfaceLists::SortTranslucentSurfs(translucent[1], translucent[1]));
}

// Blue behind red, both half transparent: drawn far to near the centre pixel is red over
// (blue over the fog); the other order would give blue over (red over the fog).
TEST_F(SceneDraw, OverlappingTranslucentSurfacesBlendFarOverNear) {
    // Added near first, so that the list's own order is the wrong one.
    for (const float y : {300.0f, 500.0f}) {
        zanVantorModel *square =
            TranslucentSquare(y < 400.0f ? "_testRed" : "_testBlue", y < 400.0f ? "1 0 0 0.5" : "0 0 1 0.5");
        world->AddMesh(0, square, zanVec3(512, y, 0));
    }
    Look(zanVec3(512, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    Frame();
    const rgb_t p = PixelFromTop(80, 60);
    const float blueOverFog[3] = {0.5f * FOG.r, 0.5f * FOG.g, 0.5f * 255 + 0.5f * FOG.b};
    const float expected[3] = {0.5f * 255 + 0.5f * blueOverFog[0], 0.5f * blueOverFog[1],
                               0.5f * blueOverFog[2]};
    EXPECT_NEAR(expected[0], p.r, 2.0f) << p;
    EXPECT_NEAR(expected[1], p.g, 2.0f) << p;
    EXPECT_NEAR(expected[2], p.b, 2.0f) << p;
}

// The bound overlays walk the cells the queries left visible and their meshes: with the meshes
// hidden, every pixel that is not fog is an overlay's line. Of two crates in one cell only the
// one in the view sector's visibility set gets its box; an empty cell gets no grid box.
TEST_F(SceneDraw, TheBoundOverlaysFollowTheVisibleCellsAndTheirMeshes) {
    world->SetGrid(2, 1, 512.0f);
    world->SetVisible(world->AddMesh(0, "models/crate.bin", zanVec3(150, 500, 0)), false);
    world->AddMesh(0, "models/crate.bin", zanVec3(362, 500, 0));
    Look(zanVec3(256, 100, 64), FACE_PLUS_Y);
    scene.InitScene(view, world->level, world->viewer);
    zanSceneSwitches::bHideMeshes = true;
    auto linesLeftAndRight = [&]() {
        Frame();
        std::pair<int, int> count{0, 0};
        for (int y = 0; y < windowHeight; y++) {
            const std::vector<rgb_t> row = Row(y);
            for (int x = 0; x < windowWidth; x++) {
                if (!(row[static_cast<size_t>(x)] == FOG)) {
                    (x < windowWidth / 2 ? count.first : count.second)++;
                }
            }
        }
        return count;
    };
    const std::pair<int, int> none = linesLeftAndRight();
    EXPECT_EQ(0, none.first + none.second);

    zanSceneSwitches::bShowStaticBounds = true;
    const std::pair<int, int> boxes = linesLeftAndRight();
    zanSceneSwitches::bShowStaticBounds = false;
    EXPECT_EQ(0, boxes.first);
    EXPECT_GT(boxes.second, 0);

    zanSceneSwitches::bShowGridBounds = true;
    EXPECT_GT(linesLeftAndRight().first, 0);
    for (zanFakeSceneWorld::mesh_t &mesh : world->cells[0].meshes) {
        if (mesh.model != nullptr) {
            mesh.model->ReleaseReference();
        }
    }
    world->cells[0].meshes.clear();
    const std::pair<int, int> empty = linesLeftAndRight();
    zanSceneSwitches::bShowGridBounds = false;
    EXPECT_EQ(0, empty.first + empty.second);
}

TEST_F(SceneDraw, NoLevelDrawsNothing) {
    // A frame of the level leaves its count, which a frame without one must not touch.
    world->SetGrid(3, 1, 512.0f);
    Look(zanVec3(100, 256, 64), FACE_PLUS_X);
    scene.InitScene(view, world->level, world->viewer);
    Frame();
    const uint32_t cells = scene.Grid().VisibleCells();
    ASSERT_NE(0u, cells);
    scene.CleanUpData();
    Clear({1, 2, 3});
    Frame();
    EXPECT_EQ(cells, scene.Grid().VisibleCells());
    EXPECT_EQ(rgb_t({1, 2, 3}), PixelFromTop(80, 60));
}

} // namespace

// What the trail pass reads of a trail through zanRender::cSceneTrails: the definition's times
// and cross-section, the remaining life and the edges newest first, as the game holds them; and
// nothing for an entry that is not a trail or has no definition.
#include "game/fx/trailScene.h"

#include "core/parser/parserFixture.h"
#include "core/qar/pakFile.h"
#include "framework/linklist.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "game/fx/fx.h"
#include "game/fx/fxInfo.h"
#include "game/fx/trail.h"
#include "renderer/renderView.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class viewAt_t : public zanPlayView {
  public:
    const zanRenderView &PlayView() const override { return view; }
    int32_t GameTicks() const override { return 0; }
    zanRenderView view;
};

void ExpectVec(const zanVec3 &expected, const zanVec3 &actual, const std::string &what) {
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
    EXPECT_EQ(expected.z, actual.z) << what;
}

class SceneTrails : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        zanGameFx::Trails().Init();
        entry.drawType = 1;
        fx.fxInfo = &entry;
    }
    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanParserTest::TearDown();
    }
    static void Tic() { zanGame::cLocal->Objects().UpdateGameObjects(); }

    viewAt_t view;
    zanTest::ServiceSwap<zanPlayView> viewSwap{zanGame::cPlayView, &view};
    fxinfo_t entry;
    zanFx fx;
};

// The wiring installs the game's implementation; an effect's trail list read the way the pass
// reads it gives each trail's definition and edges as the trail holds them.
TEST_F(SceneTrails, ARecordHoldsTheTrailAsTheGameHasIt) {
    ASSERT_EQ(&zanGameFx::SceneTrails(), zanRender::cSceneTrails);
    fx.vOrigin = zanVec3(10, 20, 30);
    zanTrail *trail = zanGameFx::Trails().SpawnOnFx("testTrail", &fx);
    ASSERT_NE(nullptr, trail);
    // Two emissions, the effect moved between them, and the edges aged by a few tics.
    Tic();
    fx.vOrigin = zanVec3(40, 20, 30);
    for (int tic = 0; tic < 5; tic++) {
        Tic();
    }
    const trailInfo_s *info = trail->trailInfo;
    ASSERT_NE(nullptr, info);

    const zanLinklist<zanGameObject> &list = fx.attachedTrails;
    ASSERT_NE(list.Next(), &list);
    sceneTrail_t record;
    // Left over from an earlier trail: the record is refilled, not appended to.
    record.crossSection.resize(7);
    record.edges.resize(9);
    ASSERT_TRUE(zanRender::cSceneTrails->GetTrail(list.Next()->Owner(), record));
    EXPECT_EQ(trail->life, record.life);
    EXPECT_EQ(0.2f * 14.999999f, record.fadeOutTime);
    EXPECT_EQ(0.25f * 14.999999f, record.edgeLifeTime);
    EXPECT_TRUE(record.closeEdges);
    ASSERT_EQ(info->edges.Length(), record.crossSection.size());
    for (unsigned i = 0; i < info->edges.Length(); i++) {
        const trailEdge_t &e = info->edges[i];
        const sceneTrailVertex_t &v = record.crossSection[i];
        const std::string what = "cross-section vertex " + std::to_string(i);
        ExpectVec(e.startPos, v.startPos, what);
        ExpectVec(e.startColor, v.startColor, what);
        EXPECT_EQ(e.startAlpha, v.startAlpha) << what;
        ExpectVec(e.endPos, v.endPos, what);
        ExpectVec(e.endColor, v.endColor, what);
        EXPECT_EQ(e.endAlpha, v.endAlpha) << what;
    }
    size_t i = 0;
    for (const zanLinklist<zanTrailEdge> *n = trail->edgeList.Next(); n != &trail->edgeList;
         n = n->Next(), i++) {
        ASSERT_LT(i, record.edges.size());
        const zanTrailEdge *edge = n->Owner();
        const std::string what = "edge " + std::to_string(i);
        ExpectVec(edge->vOrigin, record.edges[i].origin, what);
        EXPECT_EQ(edge->life, record.edges[i].life) << what;
        for (int k = 0; k < 16; k++) {
            EXPECT_EQ(edge->matrix[k], record.edges[i].matrix[k]) << what << ", element " << k;
        }
    }
    EXPECT_EQ(i, record.edges.size());
    ASSERT_GE(i, 4u) << "two emissions of two edges";
    // Newest first: the edges left after the effect moved come before the older ones.
    EXPECT_EQ(40.0f, record.edges.front().origin.x);
    EXPECT_EQ(10.0f, record.edges.back().origin.x);
}

TEST_F(SceneTrails, AnEntryThatIsNotADefinedTrailGivesNoRecord) {
    sceneTrail_t record;
    EXPECT_FALSE(zanRender::cSceneTrails->GetTrail(nullptr, record));
    EXPECT_FALSE(zanRender::cSceneTrails->GetTrail(&fx, record)) << "an effect";
    zanTrail undefined;
    EXPECT_FALSE(zanRender::cSceneTrails->GetTrail(&undefined, record)) << "a trail without a definition";
}

} // namespace

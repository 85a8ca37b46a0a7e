// Trails on the demo package's definitions (trails/test.txt): parsing into frames and segments,
// the names refused, the spawn distance, the emission rate at game speed, following an effect or
// a model node, running out after the source has gone, the edge matrices, the pools and the
// statistics rows.
#include "game/fx/trail.h"

#include "core/cmd.h"
#include "core/parser/parserFixture.h"
#include "core/qar/pakFile.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "game/fx/fx.h"
#include "game/fx/fxInfo.h"
#include "renderer/material.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"
#include "renderer/renderView.h"
#include "renderer/statsText.h"
#include "support/playView.h"
#include "support/printCapture.h"
#include "support/realActors.h"
#include "support/serviceSwap.h"
#include "support/slowGame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Runs trails through the real object update, one Tic() at a time, and reads back what the trail
// manager, the trails and their edges have become. A trail hangs in its source's attachedTrails
// list and holds a reference on it; when it emits, it adds one edge per segment of its definition
// to the front of its edgeList. Ages, positions and matrices are checked against numbers worked
// out here from the definition and the source. Definitions are cached and finished objects are
// pooled, so some tests compare addresses or counts from before and after an update.
int CountEdges(const zanTrail *trail) {
    int count = 0;
    // The list is a ring closed by the trail's own head, which holds no edge, so an empty list
    // gives 0 at once.
    for (const zanLinklist<zanTrailEdge> *n = trail->edgeList.Next(); n != &trail->edgeList; n = n->Next()) {
        count++;
    }
    return count;
}

// New edges go in at the front, so the first node is the newest; null when no edge is out.
zanTrailEdge *NewestEdge(const zanTrail *trail) {
    return trail->edgeList.Next() != &trail->edgeList ? trail->edgeList.Next()->Owner() : nullptr;
}

void ExpectVec(const zanVec3 &expected, const zanVec3 &actual, const std::string &what) {
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
}

void ExpectMatrix(const zanMatrix &expected, const zanMatrix &actual, const std::string &what) {
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(expected[i], actual[i]) << what << ", element " << i;
    }
}

// The demo package's trail files loaded into the manager; an effect of a flat-lying entry and an
// actor with a three-node model to follow. Every object spawned goes with the test, before the
// effect and the actor they hold.
class Trails : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        manager.Init();
        entry.drawType = 1;
        fx.fxInfo = &entry;
        actor.SetModel("", "");
        ASSERT_NE(nullptr, actor.renderModel);
        zanVantorModel *threeNodes = new zanVantorModel;
        // Three nodes make 0 to 2 the valid indices; the tests use 3 and -1 as the nearest ones
        // outside.
        for (int i = 0; i < 3; i++) {
            threeNodes->nodes.Push(modelNode_t());
        }
        actor.renderModel->model = threeNodes;
        // A short path keeps the model and gives it its node states.
        actor.renderModel->SetModel("", "");
        ASSERT_EQ(3, actor.renderModel->NumNodes());
    }

    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanParserTest::TearDown();
    }

    // One update is 1/60 s of game time at full speed and takes 0.25 off a life, which is counted
    // in frames of 1/15 s.
    static void Tic() { zanGame::cLocal->Objects().UpdateGameObjects(); }

    // On an empty list Next()->Next() is the head as well, so the check lets no trail or one trail
    // pass, and callers test the result for null. The cast relies on only trails being linked into
    // attachedTrails.
    zanTrail *OnlyTrailOf(zanWorldObject &source) {
        zanLinklist<zanGameObject> &trails = source.attachedTrails;
        EXPECT_EQ(trails.Next()->Next(), &trails) << "one trail";
        return trails.Next() != &trails ? static_cast<zanTrail *>(trails.Next()->Owner()) : nullptr;
    }

    zanTrailManagerLocal &manager = zanGameFx::Trails();
    zanTest::PlayLoopView view;
    zanTest::ServiceSwap<zanPlayView> viewSwap{zanGame::cPlayView, &view};
    // Declared before fx, which points to it, so that it is destroyed after fx.
    fxinfo_t entry;
    zanFx fx;
    zanActor actor;
};

// Lifetimes are compared exactly because the expected value is the same float product: 0.5 s times
// 14.999999 is about 7.4999995 frames, not 7.5.
TEST_F(Trails, DefinitionsParseOnceIntoFramesAndSegmentsUpToTheFirstGap) {
    trailInfo_s *trail = manager.Load("testTrail");
    ASSERT_NE(nullptr, trail);
    EXPECT_EQ(trail, manager.Load("testTrail")) << "cached";
    EXPECT_TRUE(trail->bLoaded);
    EXPECT_STREQ("testTrail", trail->name.c_str());
    // Seconds become frames of 1/15 s, by 14.999999 as stored files expect.
    EXPECT_EQ(0.5f * 14.999999f, trail->lifeTime);
    EXPECT_EQ(0.2f * 14.999999f, trail->fadeOutTime);
    EXPECT_EQ(0.25f * 14.999999f, trail->edgeLifeTime);
    EXPECT_EQ(2.0f, trail->scale);
    EXPECT_TRUE(trail->bCloseEdges);

    // edge_1 and edge_2; edge_4 is past the gap at edge_3.
    ASSERT_EQ(2u, trail->edges.Length());
    const trailEdge_t &first = trail->edges[0];
    ExpectVec(zanVec3(0, 0, 10), first.startPos, "start pos");
    ExpectVec(zanVec3(255, 128, 0), first.startColor, "start colour");
    EXPECT_EQ(255.0f, first.startAlpha);
    ExpectVec(zanVec3(1, -2, 3), first.endPos, "end pos");
    ExpectVec(zanVec3(16, 32, 64), first.endColor, "end colour");
    EXPECT_EQ(100.0f, first.endAlpha);
    // A segment naming a vertex that does not exist stays zero at both ends.
    const trailEdge_t &second = trail->edges[1];
    ExpectVec(zanVec3(), second.startPos, "second start pos");
    ExpectVec(zanVec3(), second.startColor, "second start colour");
    EXPECT_EQ(0.0f, second.startAlpha);
    ExpectVec(zanVec3(), second.endPos, "second end pos");

    // The demo's own trail reads whole from its file beside the tests'.
    const trailInfo_s *spark = manager.Load("spark");
    ASSERT_NE(nullptr, spark);
    EXPECT_EQ(2u, spark->edges.Length());
}

TEST_F(Trails, MissingEdgelessAndOverlongNamesAreRefusedWithAWarning) {
    PrintCapture printed;
    // 512 characters is the first length refused as too long, with only the first 64 printed; 511
    // is still looked up and so gets the not-found warning instead.
    const std::string tooLong(512, 'x');
    const std::string longest(511, 'x');
    struct Case {
        std::string name;
        std::string warning;
    };
    const Case cases[] = {
        {"nowhere", "zanTrailManager::Load: nowhere not found\n"},
        // Not cached: the second request looks again.
        {"nowhere", "zanTrailManager::Load: nowhere not found\n"},
        {tooLong, "zanTrailManager::Load: the name " + std::string(64, 'x') + "... is too long\n"},
        {longest, "zanTrailManager::Load: " + longest + " not found\n"},
        {"testNoEdges", "zanTrailManager::Load: testNoEdges has no edge defs\n"},
    };
    for (const Case &c : cases) {
        printed.Clear();
        EXPECT_EQ(nullptr, manager.SpawnOnFx(c.name.c_str(), &fx)) << c.name.substr(0, 16);
        EXPECT_EQ(c.warning, printed.Text()) << c.name.substr(0, 16);
    }
    EXPECT_EQ(fx.attachedTrails.Next(), &fx.attachedTrails);

    // The edgeless definition stays cached: later uses get a trail that never emits.
    printed.Clear();
    const trailInfo_s *edgeless = manager.Load("testNoEdges");
    ASSERT_NE(nullptr, edgeless);
    EXPECT_FALSE(edgeless->bLoaded);
    EXPECT_EQ(0u, edgeless->edges.Length());
    EXPECT_EQ("", printed.Text());
    zanTrail *trail = manager.SpawnOnFx("testNoEdges", &fx);
    ASSERT_NE(nullptr, trail);
    // Eight tics cover two emission intervals of four, so a trail that could emit would have done
    // so.
    for (int tic = 0; tic < 8; tic++) {
        Tic();
    }
    EXPECT_EQ(0, CountEdges(trail));
    EXPECT_FALSE(trail->IsStale());
}

TEST_F(Trails, EffectTrailsAreMadeOnlyWithin1024UnitsOfTheView) {
    struct Case {
        const char *what;
        zanVec3 viewAt;
        zanVec3 fxAt;
        bool made;
    };
    // The limit itself is included: at exactly 1024 the trail is made. The last two rows move the
    // view, so that measuring from the world's origin would give the wrong answer: from 5000 to
    // 4100 is 900 units, though the effect lies 4100 from the origin.
    const Case cases[] = {
        {"1100 units away", zanVec3(0, 0, 0), zanVec3(1100, 0, 0), false},
        {"1000 units away", zanVec3(0, 0, 0), zanVec3(1000, 0, 0), true},
        {"exactly 1024 units", zanVec3(0, 0, 0), zanVec3(0, 0, 1024), true},
        {"the view moved away", zanVec3(0, 1100, 0), zanVec3(0, 0, 0), false},
        {"the view moved near", zanVec3(5000, 0, 0), zanVec3(4100, 0, 0), true},
    };
    for (const Case &c : cases) {
        view.view.origin = c.viewAt;
        fx.vOrigin = c.fxAt;
        zanTrail *trail = manager.SpawnOnFx("testTrail", &fx);
        EXPECT_EQ(c.made, trail != nullptr) << c.what;
        if (trail != nullptr) {
            ExpectVec(c.fxAt, trail->vOrigin, c.what);
            EXPECT_EQ(trail, OnlyTrailOf(fx)) << c.what;
            EXPECT_EQ(&fx, trail->Owner()) << c.what;
            EXPECT_EQ(1, fx.refCount) << c.what;
            EXPECT_TRUE(trail->bFollowFx) << c.what;
            EXPECT_EQ(-1, trail->node) << c.what;
            trail->Remove();
            Tic();
            EXPECT_EQ(0, fx.refCount) << c.what;
            EXPECT_EQ(fx.attachedTrails.Next(), &fx.attachedTrails) << c.what;
        }
    }
    // No play view (a tool, the menu): distances count from the origin.
    {
        zanTest::ServiceSwap<zanPlayView> noView(zanGame::cPlayView, nullptr);
        // With no view the same limit is measured from zero: 1000 is within it, 1100 is not.
        fx.vOrigin = zanVec3(0, 1000, 0);
        EXPECT_NE(nullptr, manager.SpawnOnFx("testTrail", &fx));
        fx.vOrigin = zanVec3(0, 1100, 0);
        EXPECT_EQ(nullptr, manager.SpawnOnFx("testTrail", &fx));
    }
    EXPECT_EQ(nullptr, manager.SpawnOnFx("testTrail", nullptr));
    fx.vOrigin = zanVec3();
    fx.Remove();
    EXPECT_EQ(nullptr, manager.SpawnOnFx("testTrail", &fx)) << "a stale effect";
}

// Life starts at about 7.4999995 frames and loses 0.25 a tic: after 29 tics about 0.2499995 is
// left, and tic 30 takes it below zero. The trail goes stale within that update, and its edges
// with it.
TEST_F(Trails, HalfASecondLasts30TicsAndTheTrailAndItsEdgesAreReused) {
    zanTrail *trail = manager.SpawnOnFx("testTrail", &fx);
    ASSERT_NE(nullptr, trail);
    // A set of addresses, so an edge that is handed out again counts once.
    std::set<zanTrailEdge *> edges;
    for (int tic = 1; tic <= 29; tic++) {
        Tic();
        ASSERT_FALSE(trail->IsStale()) << "tic " << tic;
        // Emissions fall on tics 1, 5, 9 and so on to 29, two edges each. An edge lives about 3.75
        // frames, or 15 tics, counted from the tic after it was made: the pair of tic 1 ends on
        // tic 16 and is free for tic 17, so no more than four pairs are out together.
        for (zanLinklist<zanTrailEdge> *n = trail->edgeList.Next(); n != &trail->edgeList; n = n->Next()) {
            edges.insert(n->Owner());
        }
    }
    // Copied before tic 30, because the trail's end empties its list and the edges could no longer
    // be found through it.
    std::vector<zanTrailEdge *> lastOut;
    for (zanLinklist<zanTrailEdge> *n = trail->edgeList.Next(); n != &trail->edgeList; n = n->Next()) {
        lastOut.push_back(n->Owner());
    }
    ASSERT_FALSE(lastOut.empty());
    Tic();
    EXPECT_TRUE(trail->IsStale()) << "7.4999995 frames are gone on tic 30";
    EXPECT_EQ(0, CountEdges(trail));
    for (zanTrailEdge *edge : lastOut) {
        EXPECT_TRUE(edge->IsStale()) << "the edges go with their trail";
    }
    EXPECT_EQ(0, fx.refCount);
    EXPECT_EQ(fx.attachedTrails.Next(), &fx.attachedTrails);
    // Sixteen edges in eight emissions, made of the eight that were out at once: an edge that
    // ran out served the next emission.
    EXPECT_EQ(8u, edges.size());

    // The pools hand the same objects out again, fresh. The last edges went stale after the
    // update had passed them: the next one takes them in.
    Tic();
    zanTrail *again = manager.SpawnOnFx("testTrail", &fx);
    EXPECT_EQ(trail, again);
    ASSERT_NE(nullptr, again);
    EXPECT_FALSE(again->IsStale());
    EXPECT_EQ(0.5f * 14.999999f, again->life);
    Tic();
    ASSERT_EQ(2, CountEdges(again));
    for (zanLinklist<zanTrailEdge> *n = again->edgeList.Next(); n != &again->edgeList; n = n->Next()) {
        EXPECT_EQ(1u, edges.count(n->Owner())) << "an edge from the pool";
        EXPECT_FALSE(n->Owner()->IsStale());
        // An edge does not age in the update that emits it, so its life is still the full value
        // here.
        EXPECT_EQ(0.25f * 14.999999f, n->Owner()->life);
    }
}

// An edge of testLongTrail lives 60 tics at full speed, longer than the 41 run here, so none runs
// out and a higher count means an emission.
TEST_F(Trails, EffectTrailsEmitEveryFourthGameTimeAndModelTrailsEveryTic) {
    struct Case {
        const char *what;
        bool onModel;
        float speed;
        std::vector<int> emissions;
    };
    // At a fifth of the speed, four tics' worth of game time takes 20 updates, hence 1, 21 and 41.
    // Model trails emit on each of the 41 tics at either speed, so their lists stay empty and only
    // the number of emissions is checked.
    const Case cases[] = {
        {"effect, full speed", false, 1.0f, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41}},
        {"effect, a fifth of the speed", false, 0.2f, {1, 21, 41}},
        {"model, full speed", true, 1.0f, {}},
        {"model, a fifth of the speed", true, 0.2f, {}},
    };
    for (const Case &c : cases) {
        // The slowed game is given the one in cLocal, so it is built before the swap puts it
        // there; at the end of the case the swap goes first.
        zanTest::SlowGame game(zanGame::cLocal, c.speed);
        zanTest::ServiceSwap<zanGameInterface> swap(zanGame::cLocal, &game);
        zanTrail *trail = nullptr;
        if (c.onModel) {
            actor.renderModel->AddTrailEffect("testLongTrail", 2);
            trail = OnlyTrailOf(actor);
        } else {
            trail = manager.SpawnOnFx("testLongTrail", &fx);
        }
        ASSERT_NE(nullptr, trail) << c.what;
        std::vector<int> emissions;
        int before = 0;
        for (int tic = 1; tic <= 41; tic++) {
            Tic();
            const int now = CountEdges(trail);
            if (now > before) {
                emissions.push_back(tic);
            }
            ASSERT_LE(now - before, 1) << c.what << ", one segment";
            before = now;
        }
        if (c.onModel) {
            EXPECT_EQ(41u, emissions.size()) << c.what;
        } else {
            EXPECT_EQ(c.emissions, emissions) << c.what;
        }
        // Clears the source for the next case, since OnlyTrailOf() expects no more than one trail
        // on the actor.
        trail->Remove();
        Tic();
    }
}

TEST_F(Trails, ModelTrailsFollowTheirNodeAndKeepItsFrameScaled) {
    zanRenderModel &model = *actor.renderModel;
    // Nodes the model lacks are refused, through the model and at the manager.
    model.AddTrailEffect("testLongTrail", 3);
    model.AddTrailEffect("testLongTrail", -1);
    manager.SpawnOnModel("testLongTrail", &actor, &model, 3);
    manager.SpawnOnModel("testLongTrail", &actor, &model, -1);
    manager.SpawnOnModel("testLongTrail", &actor, nullptr, 0);
    EXPECT_EQ(0, model.GetNumAttachedTrails());
    // A stopped animation attaches nothing.
    actor.animState->Stop();
    model.AddTrailEffect("testLongTrail", 1);
    EXPECT_EQ(0, model.GetNumAttachedTrails());
    // Clears the stopped flag by hand, since the next attachment has to succeed.
    actor.animState->flags &= ~ANF_STOPPED;

    // A reference into the model's node state: writing to it moves the node, so the test needs no
    // real animation to do so.
    zanMatrix &node = model.nodeStates[1].matrix;
    node = zanMatrix(0.5f, 2);
    node.rows[0].w = 0.25f; // a fourth column the edge keeps unscaled
    node.rows[3] = zanVec4(5.0f, 6.0f, 7.0f, 1.0f);
    model.AddTrailEffect("testLongTrail", 1);
    ASSERT_EQ(1, model.GetNumAttachedTrails());
    zanTrail *trail = OnlyTrailOf(actor);
    ASSERT_NE(nullptr, trail);
    EXPECT_FALSE(trail->bFollowFx);
    EXPECT_EQ(1, trail->node);
    EXPECT_EQ(&actor, trail->Owner());
    EXPECT_EQ(1, actor.refCount);
    ExpectVec(zanVec3(5, 6, 7), trail->vOrigin, "at the node");

    node.rows[3] = zanVec4(8.0f, 9.0f, 10.0f, 1.0f);
    // Attaching placed the trail at (5, 6, 7); the update has to read the node again and arrive at
    // (8, 9, 10) before it emits the edge.
    Tic();
    zanTrailEdge *edge = NewestEdge(trail);
    ASSERT_NE(nullptr, edge);
    ExpectVec(zanVec3(8, 9, 10), trail->vOrigin, "the node moved");
    ExpectVec(zanVec3(8, 9, 10), edge->vOrigin, "the edge starts where the trail is");
    EXPECT_EQ(&manager.Load("testLongTrail")->edges[0], edge->edgeDef);
    EXPECT_EQ(14.999999f, edge->life);
    // The node's rotation rows scaled by scale 1 x 10.24, the translation cleared.
    zanMatrix expected = zanMatrix(0.5f, 2);
    for (int row = 0; row < 3; row++) {
        expected.rows[row].x *= 10.24f;
        expected.rows[row].y *= 10.24f;
        expected.rows[row].z *= 10.24f;
    }
    // Scaling stops at the third column: 0.25 stays 0.25 and does not become 2.56.
    expected.rows[0].w = 0.25f;
    ExpectMatrix(expected, edge->matrix, "model edge");

    // The model's removal of its trails takes the edges along.
    model.RemoveTrailEffect();
    // There is no Tic() in between: the trail and its edge are stale, and the reference on the
    // actor is let go, by the time the call returns.
    EXPECT_EQ(0, model.GetNumAttachedTrails());
    EXPECT_TRUE(trail->IsStale());
    EXPECT_TRUE(edge->IsStale());
    EXPECT_EQ(0, actor.refCount);
}

TEST_F(Trails, EffectEdgesTakeTheOrientationScaledInTheUpperThreeByThreeOnly) {
    entry.rotationPivotX = 3.0f; // gives the orientation a translation
    fx.angle = 0.3f;
    fx.vOrigin = zanVec3(10, 20, 30);
    zanTrail *trail = manager.SpawnOnFx("testTrail", &fx);
    ASSERT_NE(nullptr, trail);
    Tic();
    ASSERT_EQ(2, CountEdges(trail));
    zanMatrix expected = fx.GetOrientationMatrix();
    // Without a translation the test could not tell whether the last row is left unscaled, so this
    // guards the set-up.
    ASSERT_NE(0.0f, expected.rows[3].x);
    for (int row = 0; row < 3; row++) {
        // Scale 2 times 10.24 is 20.48. Unlike a model edge, an effect edge keeps the
        // orientation's translation row as it is.
        expected.rows[row].x *= 20.48f; // scale 2
        expected.rows[row].y *= 20.48f;
        expected.rows[row].z *= 20.48f;
    }
    const trailInfo_s *info = manager.Load("testTrail");
    // Emitted in segment order, so the newest edge is the last segment.
    zanTrailEdge *newest = NewestEdge(trail);
    EXPECT_EQ(&info->edges[1], newest->edgeDef);
    EXPECT_EQ(&info->edges[0], newest->trailLink.Next()->Owner()->edgeDef);
    ExpectMatrix(expected, newest->matrix, "effect edge");
    ExpectVec(zanVec3(10, 20, 30), newest->vOrigin, "at the effect");
}

TEST_F(Trails, AfterTheSourceGoesTheEdgesRunOutAndTheTrailGoesWithTheLast) {
    for (bool onModel : {false, true}) {
        const char *what = onModel ? "model trail" : "effect trail";
        zanGameObject *source = onModel ? static_cast<zanGameObject *>(&actor) : &fx;
        zanTrail *trail = nullptr;
        if (onModel) {
            actor.renderModel->AddTrailEffect("testLongTrail", 0);
            trail = OnlyTrailOf(actor);
        } else {
            trail = manager.SpawnOnFx("testLongTrail", &fx);
        }
        ASSERT_NE(nullptr, trail) << what;
        for (int tic = 1; tic <= 5; tic++) {
            Tic();
        }
        const int out = CountEdges(trail);
        // A model trail has emitted on all five tics, an effect trail on tics 1 and 5. Both have
        // their last edge from tic 5, which is why the same end is expected for both.
        EXPECT_EQ(onModel ? 5 : 2, out) << what;
        // An actor's removal also frees its render model: the trail must not read it any more.
        source->Remove();
        int tic = 5;
        int lastEdgeGone = 0;
        while (!trail->IsStale() && tic < 200) {
            tic++;
            Tic();
            ASSERT_LE(CountEdges(trail), out) << what << ": no emission after the source went";
            if (lastEdgeGone == 0 && CountEdges(trail) == 0) {
                lastEdgeGone = tic;
            }
        }
        // The edge of tic 5 ticks from tic 6 and lives 60 tics.
        EXPECT_EQ(65, lastEdgeGone) << what;
        EXPECT_EQ(65, tic) << what << ": the trail goes with its last edge";
        EXPECT_EQ(0, source->refCount) << what;
    }
}

TEST_F(Trails, StattrailTogglesThePoolRows) {
    const bool was = zanTrailManagerLocal::bPrintStats;
    zan::cCommands->Execute("stattrail");
    EXPECT_NE(was, zanTrailManagerLocal::bPrintStats);
    // Set directly, so the checks that follow do not depend on how the flag stood before the test.
    zanTrailManagerLocal::bPrintStats = false;
    zanRenderUtils::ClearStatTexts();
    manager.PrintStats();
    EXPECT_EQ(0u, zanRender::g_cQueuedStatsText.Count()) << "off";

    // One trail and its two edges go to the pools.
    zanTrail *trail = manager.SpawnOnFx("testTrail", &fx);
    ASSERT_NE(nullptr, trail);
    Tic();
    // The removed trail and its edges reach the pools in the next update, which is why the rows
    // are read once before and once after a Tic().
    trail->Remove();
    auto rows = [&] {
        zanRenderUtils::ClearStatTexts();
        manager.PrintStats();
        std::vector<std::string> printed;
        for (unsigned i = 0; i < zanRender::g_cQueuedStatsText.Count(); i++) {
            const queuedStatsText_t &row = zanRender::g_cQueuedStatsText[i];
            printed.push_back(row.bLineSpacing ? "-" : std::string(row.label.c_str()) + row.value.c_str());
        }
        return printed;
    };
    zanTrailManagerLocal::bPrintStats = true;
    const std::vector<std::string> before = rows();
    Tic();
    const std::vector<std::string> after = rows();
    // Restored before the assertions, because a failed ASSERT leaves the test at once.
    zanTrailManagerLocal::bPrintStats = was;
    ASSERT_EQ(5u, after.size());
    const char *const labels[] = {
        "Trail Pool Size:", "Edge Trail Pool Size:", "Free Trail In Pool:", "Free Edge Trail In Pool:"};
    int counts[2][4] = {};
    for (int i = 0; i < 4; i++) {
        for (int which = 0; which < 2; which++) {
            const std::string &row = (which == 0 ? before : after)[static_cast<unsigned>(i)];
            const std::string label = labels[i];
            ASSERT_EQ(label, row.substr(0, label.size()));
            ASSERT_EQ(": ", row.substr(label.size(), 2)) << row;
            // The label already ends in a colon and a second colon and a space follow it, so the
            // number starts two characters after the label: "Trail Pool Size:: 128" gives 128.
            counts[which][i] = std::stoi(row.substr(label.size() + 2));
        }
    }
    EXPECT_EQ("-", after[4]);
    EXPECT_EQ(counts[0][2] + 1, counts[1][2]) << "the trail";
    EXPECT_EQ(counts[0][3] + 2, counts[1][3]) << "its edges";
    EXPECT_EQ(0, counts[1][0] % 128) << "pools grow in steps of 128";
    // Free objects are part of their pool, so their number cannot exceed its size.
    EXPECT_LE(counts[1][2], counts[1][0]);
    EXPECT_LE(counts[1][3], counts[1][1]);
}

} // namespace

// The effect manager: which entries a request spawns (blood, distance, the random gate, one
// instance per actor, the live limit), the order of the live list, the pool, the statistics rows
// and the console commands.
#include "game/fx/fxManager.h"
#include "core/cmd.h"
#include "core/cvar.h"
#include "core/parser/parserFixture.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "game/fx/fx.h"
#include "math/random.h"
#include "math/zmath.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/statsText.h"
#include "support/playView.h"
#include "support/printCapture.h"
#include "support/realActors.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Sends spawn requests for small fixture definitions to the one effect manager and judges them by
// what changes: an entry's liveCount, the order of the live list, the free count of the pool, and
// the text queued or printed by the console commands. Entry() hands out references into the
// manager's own loaded definitions, so a count read before and after Spawn() shows which entries
// took part. The fixture sets the manager up before each test and afterwards removes the objects
// before it calls FreeAll().
zanFXManagerLocal &Manager() {
    return zanGameFx::Manager();
}

// Holds g_violencelevel at one level for a scope; the destructor puts the earlier text back, also
// when a failed assertion leaves the test early.
class ViolenceLevel {
  public:
    explicit ViolenceLevel(int level) : cvar(zan::cCvars->Get("g_violencelevel")) {
        previous = cvar->GetValue();
        cvar->Set(std::to_string(level).c_str());
    }
    ~ViolenceLevel() { cvar->Set(previous.c_str()); }

  private:
    zanCvar *cvar;
    std::string previous;
};

class testActor_t : public zanActor {
  public:
    void Tick() override {}
};

// The demo package with its fixtures under fx/test/, a view at the origin and a fixed seed.
class FxManager : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        zanRand::SetSeed(7);
        Manager().Init();
    }
    void TearDown() override {
        // Removed effects go to the manager's pool, so the object list is emptied before
        // FreeAll(), not after it.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        Manager().FreeAll();
        zanParserTest::TearDown();
    }

    static zanFx *Spawn(const char *path, zanWorldObject *source = nullptr, const zanVec3 &at = zanVec3(),
                        bool blood = true) {
        return Manager().SpawnFX(path, source, zanVec3(), at, zanQuat(), nullptr, nullptr, blood);
    }
    static fxinfo_t &Entry(const char *path, unsigned index) { return (*Manager().Load(path))[index]; }

    // Declared before the swap that takes its address: members are destroyed in reverse order, so
    // the view outlives its use as the service.
    zanTest::PlayLoopView play;
    zanTest::ServiceSwap<zanPlayView> viewSwap{zanGame::cPlayView, &play};
};

// Each request goes to two files that hold a blood and a plain entry in opposite order. With blood
// first, exactly one of the two spawns; with plain first, the plain one spawns in all six cases
// and blood is added only where it is allowed.
TEST_F(FxManager, BloodEntriesAndTheirPlainAlternative) {
    enum source_e { NONE, ACTOR, NOBLOOD_ACTOR };
    struct Case {
        int violence;
        bool blood;
        source_e source;
        int bloodFirst[2]; // effects of [blood, plain]
        int plainFirst[2]; // effects of [plain, blood]
    };
    // Blood needs three things at once: a level below 2, the caller's blood flag, and no
    // AF_NOBLOOD on the source. Level 2 with the flag set therefore gives {0, 1} for blood first.
    const Case cases[] = {
        {0, true, NONE, {1, 0}, {1, 1}},          {1, true, ACTOR, {1, 0}, {1, 1}},
        {2, true, NONE, {0, 1}, {1, 0}},          {0, false, NONE, {0, 1}, {1, 0}},
        {1, true, NOBLOOD_ACTOR, {0, 1}, {1, 0}}, {2, false, ACTOR, {0, 1}, {1, 0}},
    };
    for (const Case &c : cases) {
        ViolenceLevel level(c.violence);
        testActor_t actor;
        actor.flags = c.source == NOBLOOD_ACTOR ? static_cast<uint32_t>(AF_NOBLOOD) : 0u;
        zanWorldObject *source = c.source == NONE ? nullptr : &actor;
        const std::string name = "violence " + std::to_string(c.violence) +
                                 (c.blood ? " blood" : " no blood") + " source " + std::to_string(c.source);
        for (const char *path : {"fx/test/bloodFirst.zfx", "fx/test/plainFirst.zfx"}) {
            const int before[2] = {Entry(path, 0).liveCount, Entry(path, 1).liveCount};
            Spawn(path, source, zanVec3(), c.blood);
            // "fx/test/" has eight characters, so index 8 is the first letter of the file name:
            // 'b' for bloodFirst, 'p' for plainFirst.
            const int *expected = path[8] == 'b' ? c.bloodFirst : c.plainFirst;
            EXPECT_EQ(expected[0], Entry(path, 0).liveCount - before[0]) << name << " " << path;
            EXPECT_EQ(expected[1], Entry(path, 1).liveCount - before[1]) << name << " " << path;
        }
        zanGame::cLocal->Objects().RemoveAllGameObjects();
    }
}

// One call runs through all five entries; the table counts, for each entry, how many calls gave it
// 0, 1, 2, 3 or 4 effects.
TEST_F(FxManager, TheRandomGateDecidesWhetherAnEntrySpawnsNotHowMany) {
    const char *path = "fx/test/instances.zfx";
    constexpr int CALLS = 3000;
    int spawned[5][5] = {}; // [entry][effects in one call, 0 to 4]
    for (int call = 0; call < CALLS; call++) {
        int before[5];
        for (unsigned i = 0; i < 5; i++) {
            before[i] = Entry(path, i).liveCount;
        }
        Spawn(path);
        for (unsigned i = 0; i < 5; i++) {
            const int n = Entry(path, i).liveCount - before[i];
            // n indexes the table below, so a count outside 0 to 4 must end the test before it
            // writes past the row.
            ASSERT_TRUE(n >= 0 && n <= 4) << n;
            spawned[i][n]++;
        }
        // Entries 2 and 3 gain at most one effect a call, so clearing after every 100 calls keeps
        // them under the 200 live effects at which an entry stops spawning.
        if (call % 100 == 99) {
            zanGame::cLocal->Objects().RemoveAllGameObjects();
        }
    }
    EXPECT_EQ(CALLS, spawned[0][0]) << "an empty entry never spawns";
    EXPECT_EQ(CALLS, spawned[1][0]) << "0 + 0 is not above 0";
    // One effect in two calls out of three, or none.
    EXPECT_EQ(CALLS, spawned[2][0] + spawned[2][1]);
    // 3000 * 2 / 3 is 2000. The standard deviation of such a count is about 26, so 150 leaves more
    // than five of them on either side.
    EXPECT_NEAR(CALLS * 2 / 3, spawned[2][1], 150);
    // One effect in one call out of four, or none.
    EXPECT_EQ(CALLS, spawned[3][0] + spawned[3][1]);
    EXPECT_NEAR(CALLS / 4, spawned[3][1], 120);
    EXPECT_EQ(CALLS, spawned[4][3]) << "three whenever instancesRandom is -2 or more";
}

TEST_F(FxManager, AnEntryKeepsAtMost200LiveEffectsUnlessItIsABullet) {
    for (int i = 0; i < 200; i++) {
        ASSERT_NE(nullptr, Spawn("fx/test/plain.zfx")) << i;
        ASSERT_NE(nullptr, Spawn("fx/test/bullet.zfx")) << i;
    }
    EXPECT_EQ(nullptr, Spawn("fx/test/plain.zfx")) << "the 201st";
    EXPECT_EQ(200, Entry("fx/test/plain.zfx", 0).liveCount);
    EXPECT_NE(nullptr, Spawn("fx/test/bullet.zfx"));
    EXPECT_EQ(201, Entry("fx/test/bullet.zfx", 0).liveCount);
}

// Both entries compare the squared distance with one threshold, and equality refuses both: at
// 204.79999 neither spawns, at 204.7 only the bNoSpawnFar entry does, at 204.8 only the
// bNoSpawnNear one.
TEST_F(FxManager, NearAndFarEntriesShareTheBoundaryAsARefusal) {
    struct Case {
        float x;
        int near; // effects of the bNoSpawnNear entry
        int far;  // effects of the bNoSpawnFar entry
    };
    // 204.79999 squared is the threshold itself; 204.8 squared lies just above it.
    const Case cases[] = {{204.79999f, 0, 0}, {204.8f, 1, 0}, {204.7f, 0, 1}, {1000.0f, 1, 0}, {0.0f, 0, 1}};
    const char *path = "fx/test/distance.zfx";
    for (const Case &c : cases) {
        const int near = Entry(path, 0).liveCount;
        const int far = Entry(path, 1).liveCount;
        // The view, not the origin of the world, is what the distance is measured from.
        play.view.origin = zanVec3(10.0f, -20.0f, 5.0f);
        // Neighbouring floats decide the first two rows. Adding 10 to 204.79999 gives a sum still
        // between 128 and 256, where floats are equally far apart, so subtracting the view again
        // yields the same x exactly. A view farther out could round the two values together.
        Spawn(path, nullptr, play.view.origin + zanVec3(c.x, 0.0f, 0.0f));
        EXPECT_EQ(c.near, Entry(path, 0).liveCount - near) << c.x;
        EXPECT_EQ(c.far, Entry(path, 1).liveCount - far) << c.x;
    }
}

// The check is per entry and per source: a second request from the same actor returns null and
// sets bRenew on the live effect, while another actor, no source, or a stale first effect leads to
// a new one.
TEST_F(FxManager, AnActorInstanceRenewsTheLiveEffectInsteadOfSpawning) {
    testActor_t actor;
    testActor_t other;
    const char *path = "fx/test/actorInstance.zfx";
    zanFx *first = Spawn(path, &actor);
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(first->bRenew);
    EXPECT_EQ(nullptr, Spawn(path, &actor));
    EXPECT_TRUE(first->bRenew);
    EXPECT_EQ(1, Entry(path, 0).liveCount);
    EXPECT_NE(nullptr, Spawn(path, &other)) << "another actor has its own";
    EXPECT_NE(nullptr, Spawn(path)) << "no source, no test";
    first->Remove();
    EXPECT_NE(nullptr, Spawn(path, &actor)) << "a stale effect does not count";
    // Both actors are locals and are gone before TearDown() runs, so their effects are removed
    // here.
    zanGame::cLocal->Objects().RemoveAllGameObjects();
}

// Runs of one entry stay together, farthest from the view first; a new entry's first effect
// goes to the front, or to the back with bDrawOnBottom; removing one keeps its run's head.
TEST_F(FxManager, TheLiveListKeepsRunsTogetherFarthestFirst) {
    fxinfo_t a;
    fxinfo_t b;
    fxinfo_t bottom;
    bottom.bDrawOnBottom = true;
    struct Link {
        fxinfo_t *entry;
        float distance;
        const char *name;
    };
    const Link links[] = {{&a, 10, "a10"},  {&b, 5, "b5"},      {&a, 30, "a30"},
                          {&a, 10, "a10'"}, {&bottom, 1, "z1"}, {&b, 50, "b50"},
                          {&a, 1, "a1"},    {&bottom, 9, "z9"}, {&a, 20, "a20"}};
    // Sized once and not grown afterwards: the live list, the runHead pointers and the map keys
    // all hold addresses of its elements.
    std::vector<zanFx> fx(std::size(links));
    std::map<const zanFx *, std::string> names;
    for (unsigned i = 0; i < std::size(links); i++) {
        fx[i].fxInfo = links[i].entry;
        fx[i].vOrigin = zanVec3(links[i].distance, 0.0f, 0.0f);
        names[&fx[i]] = links[i].name;
        // Links in table order: b5 goes in front of a10 as the first of a new entry, a30 goes
        // ahead of a10 within its run, the second a10 lands behind the first, z1 goes to the back,
        // and a20 ends up between a30 and the two tens.
        Manager().LinkLive(&fx[i]);
    }
    auto Order = [&] {
        std::string order;
        zanLinklist<zanFx> &live = Manager().LiveList();
        for (zanLinklist<zanFx> *node = live.Next(); node != &live; node = node->Next()) {
            order += (order.empty() ? "" : " ") + names[node->Owner()];
        }
        return order;
    };
    EXPECT_EQ("b50 b5 a30 a20 a10 a10' a1 z9 z1", Order());
    EXPECT_EQ(&fx[5], b.runHead);
    EXPECT_EQ(&fx[2], a.runHead);
    EXPECT_EQ(&fx[7], bottom.runHead);
    EXPECT_EQ(100.0f, fx[3].viewDistSq);

    Manager().UnlinkLive(&fx[2]); // a30, the head of its run
    Manager().UnlinkLive(&fx[5]); // b50
    Manager().UnlinkLive(&fx[1]); // b5, the last of its run
    EXPECT_EQ("a20 a10 a10' a1 z9 z1", Order());
    EXPECT_EQ(&fx[8], a.runHead);
    EXPECT_EQ(nullptr, b.runHead);
    // b has no run left, so b5 counts as the first of a new entry and goes to the front, although
    // at 3 it is nearer than a20.
    fx[1].vOrigin = zanVec3(3.0f, 0.0f, 0.0f);
    Manager().LinkLive(&fx[1]);
    fx[2].vOrigin = zanVec3(15.0f, 0.0f, 0.0f);
    Manager().LinkLive(&fx[2]);
    EXPECT_EQ("b5 a20 a30 a10 a10' a1 z9 z1", Order()) << "a30 is at 15 now";
    // b50 has been out of the list since its removal above, so this loop also unlinks an effect
    // that is not linked. The manager outlives these locals, so none of them may stay in its list.
    for (zanFx &f : fx) {
        Manager().UnlinkLive(&f);
    }
    EXPECT_EQ("", Order());
    EXPECT_EQ(nullptr, a.runHead);
    EXPECT_EQ(nullptr, bottom.runHead);
}

// RemoveGameObject() hands the object to the pool instead of deleting it, so the next spawn can
// return the same address and the free count falls back to 0.
TEST_F(FxManager, ARemovedEffectGoesToThePoolAndComesBackFromIt) {
    zanFx *fx = Spawn("fx/test/plain.zfx");
    ASSERT_NE(nullptr, fx);
    EXPECT_EQ(1, Entry("fx/test/plain.zfx", 0).liveCount);
    fx->Remove();
    zanGame::cLocal->Objects().RemoveGameObject(fx);
    EXPECT_EQ(1u, Manager().FreeCount());
    EXPECT_EQ(0, Entry("fx/test/plain.zfx", 0).liveCount) << "its removal let go of its place";
    EXPECT_EQ(Manager().LiveList().Next(), &Manager().LiveList());
    EXPECT_EQ(fx, Spawn("fx/test/plain.zfx")) << "the pooled object, not a new one";
    EXPECT_EQ(0u, Manager().FreeCount());
    EXPECT_EQ(fx, Manager().LiveList().Next()->Owner());

    // A new game forgets the live list; the pooled objects are freed.
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    EXPECT_EQ(1u, Manager().FreeCount());
    Manager().Init();
    EXPECT_EQ(0u, Manager().FreeCount());
    EXPECT_EQ(nullptr, Entry("fx/test/plain.zfx", 0).runHead);
    EXPECT_NE(nullptr, Spawn("fx/test/plain.zfx"));
}

TEST_F(FxManager, KillAllRemovesEveryLiveEffect) {
    zanFx *a = Spawn("fx/test/plain.zfx");
    zanFx *b = Spawn("fx/test/bullet.zfx");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    Manager().KillAll();
    EXPECT_TRUE(a->IsStale());
    EXPECT_TRUE(b->IsStale());
}

TEST_F(FxManager, StatfxTogglesThePoolRows) {
    zanFx *fx = Spawn("fx/test/plain.zfx");
    ASSERT_NE(nullptr, fx);
    fx->Remove();
    zanGame::cLocal->Objects().RemoveGameObject(fx);
    auto Rows = [] {
        zanRenderUtils::ClearStatTexts();
        Manager().PrintStats();
        std::vector<std::string> rows;
        for (unsigned i = 0; i < zanRender::g_cQueuedStatsText.Count(); i++) {
            const queuedStatsText_t &row = zanRender::g_cQueuedStatsText[i];
            rows.push_back(row.bLineSpacing ? "-" : std::string(row.label.c_str()) + row.value.c_str());
        }
        return rows;
    };
    EXPECT_TRUE(Rows().empty());
    zan::cCommands->Execute("statfx");
    // The pool's storage grows by 128 objects at a time and is kept.
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(3u, rows.size());
    ASSERT_EQ(0u, rows[0].find("Fx Pool Size:: ")) << rows[0];
    // "Fx Pool Size:: " has 15 characters, so the number starts at index 15.
    const int capacity = std::stoi(rows[0].substr(15));
    EXPECT_TRUE(capacity >= 128 && capacity % 128 == 0) << rows[0];
    EXPECT_EQ("Free Fx In Pool:: 1", rows[1]);
    EXPECT_EQ("-", rows[2]);
    zan::cCommands->Execute("statfx");
    EXPECT_TRUE(Rows().empty());
    zanRenderUtils::ClearStatTexts();
}

TEST_F(FxManager, SpawnfxSpawnsAheadOfTheBodyOrPrintsItsUsage) {
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
    const char *path = "fx/test/plain.zfx";
    for (const char *command : {"spawnfx", "spawnfx fx/test/plain.zfx extra"}) {
        PrintCapture printed;
        zan::cCommands->Execute(command);
        EXPECT_EQ("spawnfx <file>\n", printed.Text()) << command;
    }
    EXPECT_EQ(0, Entry(path, 0).liveCount);

    player.hasBody = false;
    zan::cCommands->Execute("spawnfx fx/test/plain.zfx");
    EXPECT_EQ(0, Entry(path, 0).liveCount) << "no body, as in the menu";

    player.hasBody = true;
    play.view.origin = zanVec3(100.0f, 50.0f, 20.0f);
    // A quarter turn about z carries the forward direction, +y, onto the x axis, so the spawn
    // point differs from the view in x and hardly in y.
    player.body.qRotation = zanQuat(zanMath::pi * 0.5f, 0.0f, 0.0f, 1.0f);
    zan::cCommands->Execute("spawnfx fx/test/plain.zfx");
    ASSERT_EQ(1, Entry(path, 0).liveCount);
    zanFx *fx = Manager().LiveList().Next()->Owner();
    // The x and y checks below want equal floats, not near ones, so the order of the arithmetic
    // matters: rotate the unit vector, scale it by 409.59998, then add the view's origin.
    const zanVec3 expected =
        play.view.origin + zanVec3(0.0f, 1.0f, 0.0f) * player.body.qRotation * 409.59998f;
    EXPECT_EQ(expected.x, fx->vOrigin.x);
    EXPECT_EQ(expected.y, fx->vOrigin.y);
    EXPECT_NEAR(409.6f, std::sqrt(expected.DistanceSq(play.view.origin)), 0.01f);
    EXPECT_NEAR(0.0f, expected.y - play.view.origin.y, 0.01f) << "a quarter turn about up";
    EXPECT_EQ(player.body.sector, fx->sector);
    zanGame::cLocal->Objects().RemoveAllGameObjects();
}

} // namespace

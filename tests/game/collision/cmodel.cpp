#include "game/collision/cmodel.h"

#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "game/collision/probeRestore.h"
#include "math/zmath.h"
#include "renderer/model.h"

#include "testBody.h"

#include "support/looseBase.h"
#include "support/testFolder.h"
#include "support/text.h"

#include "support/generatedMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The walking object of most rows: only sector edges, no wall radius.
constexpr uint32_t WALK = CF_CLIPEDGES;
constexpr uint32_t TRACE = CF_CLIPEDGES | CF_HITSCAN;

// The test's objects leave the level's lists when they go, before the map is unloaded.
template <class T> class unlinking_t : public T {
  public:
    ~unlinking_t() override {
        this->UnlinkArea();
        this->sectorLink.Remove();
    }
};

// Remembers the first hit of each move as the model saw it then (later passes reset it).
class moverBase_t : public zanWorldObject {
  public:
    bool OnCollide(zanCModel *model) override {
        if (collisions++ == 0) {
            firstFraction = model->Fraction();
            firstNormal = model->ContactNormal();
            firstActor = model->ContactActor();
        }
        if (nested) {
            nestedResult = zanGame::cCModel->MoveObject(this, WALK);
        }
        return true;
    }
    void Reset() {
        collisions = 0;
        firstFraction = 1.0f;
        firstNormal = zanVec3(0, 0, 0);
        firstActor = nullptr;
    }
    int collisions = 0;
    float firstFraction = 1.0f;
    zanVec3 firstNormal{0, 0, 0};
    zanWorldObject *firstActor = nullptr;
    bool nested = false;
    bool nestedResult = true;
};
using mover_t = unlinking_t<moverBase_t>;

class touchRecorder_t : public zanTest::BodyObject {
  public:
    void OnTouch(zanWorldObject *other) override {
        touches++;
        toucher = other;
    }
    int touches = 0;
    zanWorldObject *toucher = nullptr;
};
using testActor_t = unlinking_t<touchRecorder_t>;

using testPuppet_t = unlinking_t<zanTest::PlayerBodyObject>;
// Only the collision model's rules about effects are under test.
using testFx_t = unlinking_t<zanTest::EffectObject>;

// In its sector's triangle, or on an edge to within rounding: an object put back onto an edge
// may lie a hair outside it.
bool InsideOwnSector(const zanWorldObject &o) {
    for (const zanLine &e : o.sector->edge) {
        if ((o.vOrigin.x - e.a.x) * e.unitNormal.x + (o.vOrigin.y - e.a.y) * e.unitNormal.y < -0.01f) {
            return false;
        }
    }
    return true;
}

bool Finite(const zanVec3 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class CModelTest : public zanTest::GeneratedMapTest {
  protected:
    void Place(zanWorldObject &o, const zanVec3 &p, float r = 16.0f, float h = 64.0f) {
        o.radius = r;
        o.height = h;
        o.wallRadius = 0.0f;
        o.SetPosition(p);
        o.floorHeight = o.GetFloorHeight();
    }

    // A 16-unit actor, 64 high, with those flags and its box.
    void PlaceActor(zanTest::BodyObject &a, uint32_t flags, const zanVec3 &p) {
        a.flags = flags;
        a.bound = zanBound(zanVec3(-16, -16, 0), zanVec3(16, 16, 64));
        Place(a, p);
    }

    // The object's area number, -1 without a sector.
    static int Area(const zanWorldObject &o) { return o.AreaID(); }

    bool Move(zanWorldObject &o, const zanVec3 &movement, uint32_t flags) {
        o.vMovement = movement;
        const bool moved = zanGame::cCModel->MoveObject(&o, flags);
        EXPECT_TRUE(Finite(o.vOrigin)) << o.vOrigin.x << " " << o.vOrigin.y << " " << o.vOrigin.z;
        EXPECT_TRUE(Finite(o.vMovement));
        return moved;
    }
};

// One row: where the object starts, how it moves and with which flags, and what it ends with.
struct moveCase_t {
    const char *name;
    zanVec3 start;
    zanVec3 movement;
    uint32_t flags;
    int area;          // the end sector's area
    uint32_t clipBits; // set in ClipResult
    uint32_t clearBits;
    float fraction; // of the first hit; 1 = nothing hit
    float height = 64.0f;
    float yaw = 0.0f;
};

} // namespace

// The rows run on one object that each row places again.
class CModelRows : public CModelTest {
  public:
    void Run(const std::vector<moveCase_t> &rows,
             const std::function<void(mover_t &, const moveCase_t &)> &extra = {}) {
        for (const moveCase_t &c : rows) {
            SCOPED_TRACE(c.name);
            mover_t o;
            o.yaw = c.yaw;
            Place(o, c.start, 16.0f, c.height);
            ASSERT_NE(nullptr, o.sector);
            Move(o, c.movement, c.flags);
            EXPECT_EQ(c.area, Area(o));
            EXPECT_EQ(c.clipBits, zanGame::cCModel->ClipResult() & c.clipBits);
            EXPECT_EQ(0u, zanGame::cCModel->ClipResult() & c.clearBits);
            const float fraction = (c.flags & CF_HITSCAN) ? zanGame::cCModel->Fraction() : o.firstFraction;
            EXPECT_NEAR(c.fraction, fraction, 0.01f);
            EXPECT_TRUE(InsideOwnSector(o)) << o.vOrigin.x << " " << o.vOrigin.y;
            if (extra) {
                extra(o, c);
            }
        }
    }
};

TEST_F(CModelRows, WallsStopAMoveInsideAndLetItRunAlong) {
    Load("room.map");
    Run(
        {
            {"into the wall", {900, 300, 0}, {200, 0, 0}, WALK, 0, CR_WALL, 0, 0.62f},
            {"along the wall", {1000, 300, 0}, {0, 200, 0}, WALK, 0, 0, CR_WALL, 1.0f},
            {"trace into the wall", {900, 300, 10}, {200, 0, 0}, TRACE, 0, CR_WALL, 0, 0.62f},
            {"without edges nothing stops it", {900, 300, 0}, {50, 0, 0}, 0, 0, 0, CR_WALL, 1.0f},
        },
        [](mover_t &o, const moveCase_t &c) {
            if (std::string(c.name) == "along the wall") {
                EXPECT_NEAR(500.0f, o.vOrigin.y, 0.01f);
                EXPECT_NEAR(1000.0f, o.vOrigin.x, 0.01f);
            } else if (std::string(c.name) == "trace into the wall") {
                EXPECT_NEAR(1024.0f, zanGame::cCModel->InterceptVector().x, 0.1f);
                EXPECT_NEAR(1024.0f, o.vOrigin.x, 0.1f); // a trace is left at its intercept
                EXPECT_FLOAT_EQ(200.0f, o.vMovement.x);  // and keeps its movement
            } else if (std::string(c.name) == "into the wall") {
                EXPECT_GT(o.vOrigin.x, 1000.0f);
                EXPECT_LE(o.vOrigin.x, 1024.0f);
                EXPECT_NEAR(-1.0f, o.firstNormal.x, 0.01f);
            }
        });
}

TEST_F(CModelTest, TheWallRadiusKeepsTheObjectThatFarFromTheWall) {
    Load("room.map");
    mover_t o;
    Place(o, zanVec3(900, 300, 0));
    o.wallRadius = 30.72f;
    Move(o, zanVec3(200, 0, 0), WALK | CF_USEWALLRADIUS);
    EXPECT_EQ(CR_WALL | CR_WALLRADIUS, zanGame::cCModel->ClipResult() & (CR_WALL | CR_WALLRADIUS));
    EXPECT_LE(o.vOrigin.x, 1024.0f - 30.72f + 0.5f);
    EXPECT_GT(o.vOrigin.x, 950.0f);
    // Pressing on into the wall gets it no nearer than that; a move away is free.
    for (int i = 0; i < 10; i++) {
        Move(o, zanVec3(20, 0, 0), WALK | CF_USEWALLRADIUS);
        EXPECT_LE(o.vOrigin.x, 1024.0f - 30.72f + 0.5f);
    }
    const float x = o.vOrigin.x;
    Move(o, zanVec3(-20, 0, 0), WALK | CF_USEWALLRADIUS);
    EXPECT_NEAR(x - 20.0f, o.vOrigin.x, 0.01f);
}

// On open floor far from every wall the wall radius stops nothing, however the move crosses the
// floor's triangles: an edge between two sectors of the walk is never taken for a wall.
TEST_F(CModelTest, TheWallRadiusStopsNothingOnOpenFloor) {
    Load("meshes.map"); // a 512 square of 32 triangles; its meshes are not clipped here
    std::mt19937 random(7);
    std::uniform_real_distribution<float> inner(120.0f, 392.0f);
    mover_t o;
    for (int i = 0; i < 400; i++) {
        SCOPED_TRACE(i);
        Place(o, zanVec3(inner(random), inner(random), 0.0f));
        o.wallRadius = 20.0f;
        const zanVec3 end(inner(random), inner(random), 0.0f);
        Move(o, end - o.vOrigin, WALK | CF_USEWALLRADIUS | CF_NOCLIPSTATICS);
        EXPECT_EQ(0u, zanGame::cCModel->ClipResult() & (CR_WALL | CR_WALLRADIUS));
        EXPECT_NEAR(end.x, o.vOrigin.x, 0.01f);
        EXPECT_NEAR(end.y, o.vOrigin.y, 0.01f);
    }
}

// The wall radius meets a post (the end of a wall edge) wherever the movement passes within its
// reach. A steep movement is judged along its whole length, so one that rises far while it
// barely approaches a post, seen from above, still meets it; one that rises away does not.
TEST_F(CModelTest, TheWallRadiusMeetsAWallsPostWithinItsReach) {
    Load("lcorner.map"); // the missing square's corner, a post of two walls, stands at (256, 256)
    struct postCase_t {
        const char *name;
        zanVec3 start;
        zanVec3 movement;
        bool met;
    };
    const postCase_t cases[] = {
        {"passing the post within the radius", {150, 240, 10}, {200, 0, 0}, true},
        {"passing it beyond the radius", {150, 230, 10}, {200, 0, 0}, false},
        {"stopping short of it", {150, 240, 10}, {60, 0, 0}, false},
        {"rising steeply a little way towards it", {150, 240, 10}, {10, 0, 300}, true},
        {"rising as steeply away from it", {150, 240, 10}, {0, -10, 300}, false},
    };
    const uint32_t WALLS = CR_WALL | CR_WALLRADIUS;
    for (const postCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        mover_t o;
        Place(o, c.start, 1.0f, 1.0f);
        o.vOrigin.z = c.start.z;
        o.wallRadius = 20.0f;
        Move(o, c.movement, TRACE | CF_USEWALLRADIUS);
        EXPECT_EQ(c.met ? WALLS : 0u, zanGame::cCModel->ClipResult() & WALLS);
        EXPECT_EQ(c.met, zanGame::cCModel->Fraction() < 1.0f);
    }
}

// A wall-radius walk whose box holds no edge that could touch the move is left out; every move
// must come out the same, bit for bit, as when each walk is walked: over maps of walls, posts,
// water, gated areas, cliffs and bridges, for walks, traces and test moves of many clip flags.
TEST_F(CModelTest, LeavingOutAWallRadiusWalkThatTouchesNothingChangesNoMove) {
    const uint32_t flagSets[] = {
        WALK | CF_USEWALLRADIUS,
        WALK | CF_USEWALLRADIUS | CF_NOENTERWATER | CF_COLLIDETRIGGERS,
        WALK | CF_USEWALLRADIUS | CF_ALLOWRESTRICTEDAREAS | CF_ALLOWCRAWL | CF_IGNOREBLOCKERS | CF_USEBRIDGES,
        WALK | CF_USEWALLRADIUS | CF_DROPOFF | CF_NOEXITWATER,
        TRACE | CF_USEWALLRADIUS | CF_NOCOLLIDEFUNC,
        WALK | CF_USEWALLRADIUS | CF_NOEXITWALLS | CF_WALKWALLS,
    };
    const auto run = [&](const char *map, bool leaveOut) {
        Load(map);
        zanGame::cCModel->UseWallCandidates(leaveOut);
        std::vector<float> log;
        std::mt19937 random(11);
        const zanBound extent = zanGame::cWorld->areaTree.Bound();
        std::uniform_real_distribution<float> x(extent.min.x - 16.0f, extent.max.x + 16.0f);
        std::uniform_real_distribution<float> y(extent.min.y - 16.0f, extent.max.y + 16.0f);
        std::uniform_real_distribution<float> step(-160.0f, 160.0f);
        for (int i = 0; i < 600; i++) {
            mover_t o;
            Place(o, zanVec3(x(random), y(random), 0.0f));
            if (o.sector == nullptr) {
                continue;
            }
            o.wallRadius = i % 3 == 0 ? 30.72f : 12.0f;
            const uint32_t flags = flagSets[static_cast<size_t>(i) % std::size(flagSets)];
            o.vMovement = zanVec3(step(random), step(random), i % 5 == 0 ? step(random) * 0.25f : 0.0f);
            const bool answer = i % 4 == 1 ? zanGame::cCModel->TestMove(&o, flags | CF_HITSCAN, i % 8 != 1)
                                           : zanGame::cCModel->MoveObject(&o, flags);
            for (const float v : {answer ? 1.0f : 0.0f, static_cast<float>(zanGame::cCModel->ClipResult()),
                                  zanGame::cCModel->Fraction(), o.vOrigin.x, o.vOrigin.y, o.vOrigin.z,
                                  o.vMovement.x, o.vMovement.y, o.vMovement.z}) {
                log.push_back(v);
            }
        }
        zanGame::cCModel->UseWallCandidates(true);
        zanGame::cWorld->UnloadMap();
        return log;
    };
    for (const char *map :
         {"room.map", "lcorner.map", "collisionareas.map", "cliffs.map", "bridge.map", "watermoves.map"}) {
        SCOPED_TRACE(map);
        const std::vector<float> walked = run(map, false);
        const std::vector<float> leftOut = run(map, true);
        ASSERT_EQ(walked.size(), leftOut.size());
        ASSERT_GT(walked.size(), 0u);
        for (size_t i = 0; i < walked.size(); i++) {
            ASSERT_EQ(0, memcmp(&walked[i], &leftOut[i], sizeof(float))) << "entry " << i;
        }
    }
}

// The edges left out are those the flags let every move across, so a change of flags through
// the world reaches the next walk: once an area is made restricted, the moves across its floor
// meet the edges between its sectors as walls, as the walks that are walked meet them.
TEST_F(CModelTest, AWallRadiusWalkSeesTheFlagsTheWorldChanged) {
    Load("room.map");
    const auto moves = [&](bool leaveOut) {
        zanGame::cCModel->UseWallCandidates(leaveOut);
        std::vector<uint32_t> results;
        for (int i = 0; i < 40; i++) {
            mover_t o;
            Place(o, zanVec3(300.0f + 9.0f * float(i), 250.0f + 7.0f * float(i % 9), 0));
            o.wallRadius = 30.72f;
            Move(o, zanVec3(60.0f - 3.0f * float(i), 25.0f + float(i % 5) * 10.0f, 0),
                 WALK | CF_USEWALLRADIUS);
            results.push_back(zanGame::cCModel->ClipResult());
        }
        zanGame::cCModel->UseWallCandidates(true);
        return results;
    };
    const auto walled = [](const std::vector<uint32_t> &results) {
        return std::count_if(results.begin(), results.end(),
                             [](uint32_t r) { return (r & CR_WALLRADIUS) != 0; });
    };
    EXPECT_EQ(0, walled(moves(true)));
    mover_t probe;
    Place(probe, zanVec3(400, 300, 0));
    const int area = Area(probe);
    ASSERT_GE(area, 0);
    zanGame::cWorld->ChangeAreaFlag(area, AAF_RESTRICTED, true);
    const std::vector<uint32_t> leftOut = moves(true);
    EXPECT_EQ(moves(false), leftOut);
    EXPECT_GT(walled(leftOut), 0);
    zanGame::cWorld->ChangeAreaFlag(area, AAF_RESTRICTED, false);
    EXPECT_EQ(0, walled(moves(true)));
}

TEST_F(CModelTest, ZeroMovementOnlyClampsAndChecksThePosition) {
    Load("room.map");
    mover_t o;
    Place(o, zanVec3(500, 300, 0));
    o.vOrigin.z = -5.0f;
    EXPECT_TRUE(Move(o, zanVec3(0, 0, 0), WALK));
    EXPECT_FLOAT_EQ(0.0f, o.vOrigin.z);
    EXPECT_FLOAT_EQ(1.0f, zanGame::cCModel->Fraction());
    EXPECT_EQ(CR_FLOOR | CR_CLAMPED, zanGame::cCModel->ClipResult());

    mover_t none; // no sector: nothing happens
    none.vMovement = zanVec3(5, 0, 0);
    EXPECT_FALSE(zanGame::cCModel->MoveObject(&none, WALK));
    EXPECT_FLOAT_EQ(0.0f, none.vOrigin.x);
}

TEST_F(CModelTest, AnObjectFarOutsideItsSectorGoesBackTowardsItsCentre) {
    Load("room.map");
    mover_t o;
    Place(o, zanVec3(500, 300, 0));
    sector_t *s = o.sector;
    // Moved out by hand, with its previous place outside too: only the centroid pull is left.
    o.vOrigin = zanVec3(1400, -300, 30);
    o.vPrevOrigin = o.vOrigin;
    o.floorHeight = 0.0f;
    EXPECT_FALSE(Move(o, zanVec3(0, 0, 0), WALK | CF_NOFLOORADJUST));
    EXPECT_EQ(s, o.sector);
    EXPECT_TRUE(Finite(o.vOrigin));
    EXPECT_LT(o.vOrigin.x, 1400.0f);
    EXPECT_FLOAT_EQ(0.0f, o.vOrigin.z);
    EXPECT_EQ(o.vOrigin.x, o.vPrevOrigin.x);
}

TEST_F(CModelTest, CornersSlideAlongTheCreaseAndStayFinite) {
    Load("lcorner.map");
    struct cornerCase_t {
        const char *name;
        zanVec3 start;
        zanVec3 movement;
        uint32_t flags;
        float wallRadius;
    };
    const cornerCase_t cases[] = {
        {"diagonal into the outer corner", {400, 100, 0}, {300, -300, 0}, WALK, 0.0f},
        {"the same with a wall radius", {400, 100, 0}, {300, -300, 0}, WALK | CF_USEWALLRADIUS, 30.72f},
        {"into the wall by the missing square", {400, 150, 0}, {0, 300, 0}, WALK, 0.0f},
        {"far into one wall, hit again in later passes", {400, 100, 0}, {1000, 10, 0}, WALK, 0.0f},
        {"head-on into the corner the other way",
         {100, 400, 0},
         {-300, 300, 0},
         WALK | CF_USEWALLRADIUS,
         30.72f},
    };
    for (const cornerCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        mover_t o;
        Place(o, c.start);
        o.wallRadius = c.wallRadius;
        Move(o, c.movement, c.flags);
        EXPECT_NE(0u, zanGame::cCModel->ClipResult() & CR_WALL);
        EXPECT_TRUE(InsideOwnSector(o));
        // Never into the missing square (1, 1), never out of the room.
        EXPECT_FALSE(o.vOrigin.x > 256.5f && o.vOrigin.y > 256.5f);
        EXPECT_GE(o.vOrigin.x, -0.01f);
        EXPECT_GE(o.vOrigin.y, -0.01f);
        EXPECT_LE(o.vOrigin.x, 512.01f);
        EXPECT_LE(o.vOrigin.y, 512.01f);
    }
}

TEST_F(CModelRows, AreaGatesAndWaterFollowTheirFlags) {
    Load("collisionareas.map");
    // Square k's middle is x = 128 k + 64; odd squares hold the special areas.
    auto at = [](int k) { return zanVec3(128.0f * k + 64.0f, 40.0f, 0.0f); };
    const zanVec3 east(128, 0, 0);
    Run({
        {"into water", at(0), east, WALK, 1, 0, CR_WALL, 1.0f},
        {"into water refused", at(0), east, WALK | CF_NOENTERWATER, 0, CR_WALL, 0, 0.5f},
        {"into shallow water allowed", at(2), east, WALK | CF_NOENTERWATER, 2, 0, CR_WALL, 1.0f},
        {"out of water", at(1), east, WALK, 0, 0, CR_WALL, 1.0f},
        {"out of water refused", at(1), east, WALK | CF_NOEXITWATER, 1, CR_WALL, 0, 0.5f},
        {"out of shallow water refused", at(3), {-128, 0, 0}, WALK | CF_NOEXITWATER, 2, CR_WALL, 0, 0.5f},
        {"event area", at(4), east, WALK, 3, 0, CR_WALL, 1.0f},
        {"event area with triggers", at(4), east, WALK | CF_COLLIDETRIGGERS, 0, CR_WALL, 0, 0.5f},
        {"restricted area", at(6), east, WALK, 0, CR_WALL, 0, 0.5f},
        {"restricted area allowed", at(6), east, WALK | CF_ALLOWRESTRICTEDAREAS, 4, 0, CR_WALL, 1.0f},
        {"crawl space", at(8), east, WALK, 0, CR_WALL, 0, 0.5f},
        {"crawl space allowed", at(8), east, WALK | CF_ALLOWCRAWL, 5, 0, CR_WALL, 1.0f},
        {"under the low ceiling", at(10), east, WALK, 6, 0, CR_WALL, 1.0f},
        {"too tall for the ceiling", at(10), east, WALK, 0, CR_WALL, 0, 0.5f, 100.0f},
        {"blocking square", at(14), east, WALK, 0, CR_WALL, 0, 0.5f},
        {"blocking square ignored", at(14), east, WALK | CF_IGNOREBLOCKERS, 8, 0, CR_WALL, 1.0f},
        // A wall walker leaves its walls for no level ground, water or not.
        {"no level ground for a wall walker", at(0), east, WALK | CF_NOEXITWALLS, 0, CR_WALL, 0, 0.5f},
        {"no shallow water for a wall walker", at(2), east, WALK | CF_NOEXITWALLS, 0, CR_WALL, 0, 0.5f},
    });
}

TEST_F(CModelTest, CeilingsStopRisingObjectsAndLetFallingOnesLand) {
    Load("collisionareas.map");
    const zanVec3 under(128.0f * 11 + 64.0f, 40.0f, 0.0f); // ceiling at 96
    struct ceilingCase_t {
        const char *name;
        float z;
        float dz;
        uint32_t flags;
        uint32_t clipBits;
        uint32_t clearBits;
        float maxTop; // the highest the object's top may end at
    };
    const ceilingCase_t cases[] = {
        {"jumping into the ceiling", 0, 200, WALK, CR_CEILING, 0, 96.0f + 64.0f},
        {"jumping with its height", 0, 200, WALK | CF_COLLIDEHEIGHT, CR_CEILING, 0, 96.01f},
        {"falling lands on the floor", 20, -100, WALK, CR_FLOOR | CR_CLAMPED, CR_CEILING, 64.0f},
        {"falling with its height", 20, -100, WALK | CF_COLLIDEHEIGHT, CR_FLOOR | CR_CLAMPED, CR_CEILING,
         64.0f},
    };
    for (const ceilingCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        mover_t o;
        Place(o, zanVec3(under.x, under.y, c.z));
        ASSERT_EQ(6, Area(o));
        o.vVelocity = zanVec3(0, 0, c.dz);
        Move(o, zanVec3(0, 0, c.dz), c.flags);
        EXPECT_EQ(c.clipBits, zanGame::cCModel->ClipResult() & c.clipBits);
        EXPECT_EQ(0u, zanGame::cCModel->ClipResult() & c.clearBits);
        EXPECT_LE(o.vOrigin.z + o.height, c.maxTop);
        EXPECT_GE(o.vOrigin.z, 0.0f);
        EXPECT_LE(o.vOrigin.z, 96.0f);
        if (c.dz < 0) {
            EXPECT_FLOAT_EQ(0.0f, o.vOrigin.z);
        }
    }
}

TEST_F(CModelTest, ADeathPitNeitherCollidesNorClampsTheFloor) {
    Load("collisionareas.map");
    mover_t pit;
    Place(pit, zanVec3(128.0f * 13 + 64.0f, 40.0f, 0.0f));
    ASSERT_EQ(7, Area(pit));
    Move(pit, zanVec3(0, 0, -50), WALK | CF_COLLIDEFLOORS);
    EXPECT_FLOAT_EQ(-50.0f, pit.vOrigin.z);
    EXPECT_EQ(0u, zanGame::cCModel->ClipResult());

    mover_t dry;
    Place(dry, zanVec3(128.0f * 12 + 64.0f, 40.0f, 0.0f));
    Move(dry, zanVec3(0, 0, -50), WALK | CF_COLLIDEFLOORS);
    EXPECT_FLOAT_EQ(0.0f, dry.vOrigin.z);
}

TEST_F(CModelRows, CliffsNeedTheirFlagsToBeEnteredUpOrDown) {
    Load("cliffs.map");
    auto at = [](int k, float z) { return zanVec3(128.0f * k + 64.0f, 40.0f, z); };
    const zanVec3 east(128, 0, 0);
    const float faceEast = zanMath::pi * 0.5f;
    Run(
        {
            {"up a cliff refused", at(1, 0), east, WALK, 0, CR_WALL, 0, 0.5f},
            {"up a cliff with drop-off alone", at(1, 0), east, WALK | CF_DROPOFF, 0, CR_WALL, 0, 0.5f},
            {"up a cliff walking walls", at(1, 0), east, WALK | CF_WALKWALLS, 2, 0, CR_WALL, 1.0f},
            // An actor's move collides with the cliff's floor and slides up it.
            {"up a cliff as an actor", at(1, 0), east, WALK | CF_DROPOFF | CF_ACTORMOVE, 2, CR_FLOOR, CR_WALL,
             0.5f},
            {"a trace stops at a rising cliff", at(1, 10), east, TRACE, 0, CR_WALL, 0, 0.5f},
            {"climbing, facing it", at(1, 0), east, WALK | CF_DROPOFF | CF_ALLOWCLIMB, 2, 0, CR_WALL, 1.0f,
             64.0f, faceEast},
            {"climbing, facing 30 degrees off", at(1, 0), east, WALK | CF_DROPOFF | CF_ALLOWCLIMB, 2, 0,
             CR_WALL, 1.0f, 64.0f, faceEast + 30.0f * zanMath::rad},
            {"climbing, looking along it", at(1, 0), east, WALK | CF_DROPOFF | CF_ALLOWCLIMB, 0, CR_WALL, 0,
             0.5f, 64.0f, 0.0f},
            {"down a cliff refused", at(4, 128), east, WALK, 0, CR_WALL, 0, 0.5f},
            {"down a cliff with drop-off", at(4, 128), east, WALK | CF_DROPOFF, 1, 0, CR_WALL, 1.0f},
            {"off a cliff onto level ground", at(5, 64), east, WALK, 0, 0, CR_WALL, 1.0f},
            {"a low cliff step with drop-off", at(7, 0), east, WALK | CF_DROPOFF, 1, 0, CR_WALL, 1.0f},
            {"a low cliff step without", at(7, 0), east, WALK, 0, CR_WALL, 0, 0.5f},
        },
        [](mover_t &o, const moveCase_t &) {
            // Whatever it did, it is not under the floor (falling is the caller's gravity).
            EXPECT_GE(o.vOrigin.z, o.GetFloorHeight() - 0.01f);
        });
}

TEST_F(CModelTest, BridgesLiftOnlyWhatComesCloseAndTracesTakeThemFromAbove) {
    Load("bridge.map");
    struct bridgeCase_t {
        const char *name;
        zanVec3 start;
        zanVec3 movement;
        uint32_t flags;
        int area; // 1 is the bridge
        float z;  // where it ends, NAN for a trace's intercept
    };
    const uint32_t walk = WALK | CF_USEBRIDGES;
    const bridgeCase_t cases[] = {
        {"on the floor under the bridge", {256, 250, 0}, {10, 0, 0}, walk, 0, 0.0f},
        {"rising to just under the bridge", {256, 250, 40}, {0, 0, 1}, walk, 1, 64.0f},
        {"rising, still far under it", {256, 250, 20}, {0, 0, 1}, walk | CF_NOFLOORADJUST, 0, 21.0f},
        {"without bridges nothing lifts", {256, 250, 40}, {0, 0, 1}, WALK | CF_NOFLOORADJUST, 0, 41.0f},
        {"a trace over the bridge", {100, 250, 100}, {200, 0, 0}, TRACE | CF_USEBRIDGES, 1, 100.0f},
        {"a trace under the bridge", {100, 250, 40}, {200, 0, 0}, TRACE | CF_USEBRIDGES, 0, 40.0f},
    };
    for (const bridgeCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        mover_t o;
        Place(o, c.start);
        ASSERT_EQ(0, Area(o));
        o.vOrigin.z = c.start.z;
        Move(o, c.movement, c.flags);
        EXPECT_EQ(c.area, Area(o));
        EXPECT_NEAR(c.z, o.vOrigin.z, 0.01f);
    }
}

TEST_F(CModelTest, ActorsAreLandedOnTouchedAndBlockedByTheirFlags) {
    Load("room.map");
    struct actorCase_t {
        const char *name;
        uint32_t actorFlags;
        int mover; // 0 plain object, 1 player's body, 2 effect fired by the actor, 3 effect of another
        zanVec3 start;
        zanVec3 movement;
        uint32_t flags;
        bool blocked;
        int touches;
    };
    const zanVec3 walkIn(100, 0, 0);
    const zanVec3 from(400, 500, 0);
    const actorCase_t cases[] = {
        {"a solid actor blocks", AF_SOLID, 0, from, walkIn, WALK, true, 0},
        {"a hidden one does not", AF_SOLID | AF_HIDDEN, 0, from, walkIn, WALK, false, 0},
        {"nor without actors", AF_SOLID, 0, from, walkIn, WALK | CF_NOCLIPACTORS, false, 0},
        {"a corpse does not", AF_DEAD, 0, from, walkIn, WALK, false, 0},
        {"a corpse does with the flag", AF_DEAD, 0, from, walkIn, WALK | CF_COLLIDECORPSES, true, 0},
        {"touchable: the body touches once", AF_CANBETOUCHED, 1, from, walkIn, WALK, false, 1},
        {"touchable and solid still never blocks", AF_CANBETOUCHED | AF_SOLID, 1, from, walkIn, WALK, false,
         1},
        {"touchable: other objects pass", AF_CANBETOUCHED, 0, from, walkIn, WALK, false, 0},
        {"the launcher is not hit by its effect", AF_SOLID, 2, from, walkIn, WALK, false, 0},
        {"another actor is", AF_SOLID, 3, from, walkIn, WALK, true, 0},
        {"an effect ignores touchable actors", AF_CANBETOUCHED, 3, from, walkIn, WALK, false, 0},
    };
    for (const actorCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        testActor_t actor;
        PlaceActor(actor, c.actorFlags, zanVec3(500, 500, 0));
        testActor_t stranger;
        testPuppet_t body;
        testFx_t fx;
        mover_t plain;
        zanWorldObject *o = &plain;
        if (c.mover == 1) {
            o = &body;
        } else if (c.mover >= 2) {
            fx.SetOwner(c.mover == 2 ? static_cast<zanWorldObject *>(&actor) : &stranger);
            o = &fx;
        }
        Place(*o, c.start);
        Move(*o, c.movement, c.flags);
        if (c.blocked) {
            EXPECT_NE(0u, zanGame::cCModel->ClipResult() & CR_ACTOR);
            EXPECT_LT(o->vOrigin.x, 500.0f - 32.0f);
        } else {
            EXPECT_EQ(0u, zanGame::cCModel->ClipResult() & CR_ACTOR);
            EXPECT_NEAR(500.0f, o->vOrigin.x, 0.01f);
        }
        EXPECT_EQ(c.touches, actor.touches);
        if (c.touches > 0) {
            EXPECT_EQ(o, actor.toucher);
        }
    }
}

TEST_F(CModelTest, TouchingHappensOncePerMoveEvenOverSeveralPasses) {
    Load("room.map");
    testActor_t actor;
    PlaceActor(actor, AF_CANBETOUCHED, zanVec3(1004, 500, 0));
    testPuppet_t body;
    Place(body, zanVec3(950, 500, 0));
    // Into the wall behind the actor: the wall makes the model slide and pass again.
    Move(body, zanVec3(100, 10, 0), WALK);
    EXPECT_NE(0u, zanGame::cCModel->ClipResult() & CR_WALL);
    EXPECT_EQ(1, actor.touches);
    body.dead = true;
    Move(body, zanVec3(0, 5, 0), WALK);
    EXPECT_EQ(1, actor.touches);
}

TEST_F(CModelTest, StandingOnActorsAndBumpingThemFromBelow) {
    Load("room.map");
    testActor_t actor;
    PlaceActor(actor, AF_SOLID, zanVec3(500, 500, 0));

    mover_t faller;
    Place(faller, zanVec3(500, 500, 100));
    faller.vOrigin.z = 100;
    Move(faller, zanVec3(0, 0, -60), WALK | CF_STANDONOBJECTS);
    EXPECT_NE(0u, zanGame::cCModel->ClipResult() & CR_ACTOR);
    EXPECT_EQ(&actor, faller.firstActor);
    EXPECT_FLOAT_EQ(1.0f, faller.firstNormal.z);
    EXPECT_GE(faller.vOrigin.z, 64.0f);
    EXPECT_LE(faller.vOrigin.z, 70.01f); // short of the top by a tenth of the fall, as every slide

    // A purely vertical move without the flag meets no cylinder: it has a defined answer.
    mover_t through;
    Place(through, zanVec3(500, 500, 100));
    through.vOrigin.z = 100;
    Move(through, zanVec3(0, 0, -60), WALK);
    EXPECT_EQ(0u, zanGame::cCModel->ClipResult() & CR_ACTOR);
    EXPECT_FLOAT_EQ(40.0f, through.vOrigin.z);

    // From below, the top of the mover bumps the actor's base.
    testActor_t high;
    PlaceActor(high, AF_SOLID, zanVec3(200, 200, 300));
    high.vOrigin.z = 300;
    mover_t jumper;
    Place(jumper, zanVec3(200, 200, 200));
    jumper.vOrigin.z = 200;
    Move(jumper, zanVec3(0, 0, 80), WALK | CF_STANDONOBJECTS | CF_NOFLOORADJUST);
    EXPECT_EQ(&high, jumper.firstActor);
    EXPECT_FLOAT_EQ(-1.0f, jumper.firstNormal.z);
    EXPECT_LE(jumper.vOrigin.z + jumper.height, 300.0f);
}

TEST_F(CModelTest, ATraceThroughAnActorReportsItOnceAfterThePass) {
    Load("room.map");
    testActor_t actor;
    PlaceActor(actor, AF_SOLID, zanVec3(500, 500, 0));
    mover_t probe;
    Place(probe, zanVec3(300, 500, 0), 1.0f, 1.0f);
    probe.vOrigin.z = 10;
    Move(probe, zanVec3(400, 0, 0), TRACE);
    EXPECT_EQ(1, probe.collisions);
    EXPECT_EQ(&actor, zanGame::cCModel->ContactActor());
    EXPECT_LT(zanGame::cCModel->Fraction(), 0.5f);
    EXPECT_NEAR(zanGame::cCModel->InterceptVector().x, probe.vOrigin.x, 0.01f);

    probe.Reset();
    probe.vOrigin = zanVec3(300, 500, 10);
    Move(probe, zanVec3(400, 0, 0), TRACE | CF_NOCOLLIDEFUNC);
    EXPECT_EQ(0, probe.collisions);
    EXPECT_NE(0u, zanGame::cCModel->ClipResult() & CR_ACTOR);
}

// A test move gives the whole move's answer and wall bits, whatever it skips once blocked; one
// that wants only the answer gives that.
// room.map's sector 0 lies below the diagonal (x > y); both actors stand in it.
TEST_F(CModelTest, ATestMoveAnswersAsTheWholeMoveWithItsWallBits) {
    Load("room.map");
    testActor_t nearActor;
    testActor_t farActor;
    PlaceActor(nearActor, AF_SOLID, zanVec3(500, 250, 0));
    PlaceActor(farActor, AF_SOLID, zanVec3(700, 250, 0));
    struct testCase_t {
        const char *name;
        zanVec3 start;
        zanVec3 movement;
        uint32_t flags;
        bool free;
        uint32_t wallBits;
    };
    const uint32_t WALLS = CR_WALL | CR_WALLRADIUS;
    const uint32_t RADIUS = TRACE | CF_USEWALLRADIUS;
    const testCase_t cases[] = {
        {"free", {300, 150, 10}, {300, 0, 0}, TRACE, true, 0},
        {"short of the actors", {300, 250, 10}, {150, 0, 0}, TRACE, true, 0},
        {"into both actors", {300, 250, 10}, {600, 0, 0}, TRACE, false, 0},
        {"into the wall", {300, 150, 10}, {800, 0, 0}, TRACE, false, CR_WALL},
        {"through both actors into the wall", {300, 250, 10}, {800, 0, 0}, TRACE, false, CR_WALL},
        {"the wall radius first", {300, 250, 10}, {800, 0, 0}, RADIUS, false, WALLS},
        // A walk slides to a stop at the near actor: its answer is its last, empty pass.
        {"a move that is no trace", {300, 250, 0}, {600, 0, 0}, WALK, true, 0},
    };
    for (const testCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        mover_t whole;
        mover_t test;
        mover_t answer;
        for (mover_t *m : {&whole, &test, &answer}) {
            Place(*m, c.start, 1.0f, 1.0f);
            m->vOrigin.z = c.start.z;
            m->wallRadius = (c.flags & CF_USEWALLRADIUS) ? 8.0f : 0.0f;
            m->vMovement = c.movement;
        }
        ASSERT_TRUE(zanGame::cCModel->MoveObject(&whole, c.flags));
        const bool wholeFree = zanGame::cCModel->Fraction() >= 1.0f;
        const uint32_t wholeWalls = zanGame::cCModel->ClipResult() & WALLS;
        const bool testFree = zanGame::cCModel->TestMove(&test, c.flags);
        EXPECT_EQ(c.free, wholeFree);
        EXPECT_EQ(c.free, testFree);
        EXPECT_EQ(c.wallBits, wholeWalls);
        EXPECT_EQ(c.wallBits, zanGame::cCModel->ClipResult() & WALLS);
        EXPECT_EQ(c.free, zanGame::cCModel->TestMove(&answer, c.flags, false));
        if ((c.flags & CF_HITSCAN) == 0) {
            // No early stop outside a trace: the walk slides on exactly as the whole move does.
            EXPECT_EQ(whole.vOrigin.x, test.vOrigin.x);
            EXPECT_EQ(whole.vOrigin.y, test.vOrigin.y);
        }
    }

    // The player's body passes the solid actor on to the touchable one behind it, as in any move.
    testActor_t pickup;
    PlaceActor(pickup, AF_CANBETOUCHED, zanVec3(900, 250, 0));
    testPuppet_t body;
    Place(body, zanVec3(300, 250, 0));
    body.vMovement = zanVec3(600, 0, 0);
    EXPECT_FALSE(zanGame::cCModel->TestMove(&body, TRACE));
    EXPECT_EQ(1, pickup.touches);
    EXPECT_EQ(&body, pickup.toucher);
}

// The actor's box is tested before its height and cylinder: a wide actor whose origin lies
// beside the move, outside the move's bound, is still met through its box.
TEST_F(CModelTest, AWideActorBesideTheMoveIsMetThroughItsBox) {
    Load("room.map");
    struct wideCase_t {
        const char *name;
        float actorY; // the move runs along y = 500
        uint32_t flags;
        bool hit;
    };
    const wideCase_t cases[] = {
        {"a trace meets the box's near side", 540.0f, TRACE, true},
        {"a walk meets it through the mover's radius", 560.0f, WALK, true},
        {"a trace past the box", 560.0f, TRACE, false},
        {"a walk past the box", 620.0f, WALK, false},
    };
    for (const wideCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        testActor_t actor;
        actor.flags = AF_SOLID;
        actor.bound = zanBound(zanVec3(-48, -48, 0), zanVec3(48, 48, 64));
        Place(actor, zanVec3(500, c.actorY, 0), 48.0f);
        mover_t mover;
        const bool trace = (c.flags & CF_HITSCAN) != 0;
        Place(mover, zanVec3(300, 500, 0), trace ? 1.0f : 16.0f, trace ? 1.0f : 64.0f);
        mover.vOrigin.z = 10;
        Move(mover, zanVec3(400, 0, 0), c.flags);
        EXPECT_EQ(c.hit, (zanGame::cCModel->ClipResult() & CR_ACTOR) != 0);
        EXPECT_EQ(c.hit ? &actor : nullptr, mover.firstActor);
    }
}

namespace {

// What the crowd's moves heard, in order: every OnCollide and OnTouch with the actor and the
// fraction of the moment, and every move's answer and end.
struct crowdLog_t {
    std::vector<float> entries;
    std::map<const zanWorldObject *, int> ids; // the crowd's numbers; the body is -1
    void push_back(float v) { entries.push_back(v); }
    float Id(const zanWorldObject *o) const {
        const auto found = ids.find(o);
        return found != ids.end() ? static_cast<float>(found->second) : -2.0f;
    }
};

class crowdActorBase_t : public zanTest::BodyObject {
  public:
    bool OnCollide(zanCModel *model) override {
        log->push_back(1000.0f + static_cast<float>(id));
        log->push_back(model->Fraction());
        log->push_back(log->Id(model->ContactActor()));
        // Now and then an answer of false ends the list the walk was reading.
        return ++collisions % 5 != 0;
    }
    void OnTouch(zanWorldObject *) override { log->push_back(2000.0f + static_cast<float>(id)); }
    crowdLog_t *log = nullptr;
    int id = 0;
    int collisions = 0;
};
using crowdActor_t = unlinking_t<crowdActorBase_t>;

class crowdBodyBase_t : public zanTest::PlayerBodyObject {
  public:
    bool OnCollide(zanCModel *) override { return true; }
};
using crowdBody_t = unlinking_t<crowdBodyBase_t>;

void LogMove(crowdLog_t &log, const zanWorldObject &o, bool answer) {
    const zanCModel &model = *zanGame::cCModel;
    log.push_back(answer ? 1.0f : 0.0f);
    log.push_back(static_cast<float>(model.ClipResult()));
    log.push_back(o.vOrigin.x);
    log.push_back(o.vOrigin.y);
    log.push_back(o.vOrigin.z);
}

} // namespace

// A crowd pressing through one room: each actor probes a fan ahead (test traces, as the
// avoidance turns make them) and walks, one long sight trace crosses the room, and the player's
// body walks through the crowd touching the touchable ones. Through the crowd's buckets and
// through the whole sector and tree lists, every callback and every result is the same, bit
// for bit, tic after tic.
TEST_F(CModelTest, ACrowdMeetsTheSameActorsInTheSameOrderThroughTheBuckets) {
    constexpr int side = 8;
    constexpr int tics = 40;
    const auto run = [this](const char *map, bool buckets) {
        Load(map);
        zanGame::cCModel->UseCrowdBuckets(buckets);
        crowdLog_t log;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> turn(-0.6f, 0.6f);
        std::vector<std::unique_ptr<crowdActor_t>> crowd;
        const zanBound extent = zanGame::cWorld->areaTree.Bound();
        const float spacing = (extent.max.x - extent.min.x) / float(side + 4);
        for (int i = 0; i < side * side; i++) {
            auto a = std::make_unique<crowdActor_t>();
            a->log = &log;
            a->id = i;
            log.ids[a.get()] = i;
            // Solid, some touchable, a few corpses; the larger ones go to the wide list.
            const uint32_t flags = i % 7 == 3 ? AF_CANBETOUCHED : (i % 11 == 5 ? AF_DEAD : AF_SOLID);
            PlaceActor(*a, flags,
                       zanVec3(extent.min.x + spacing * float(2 + i % side),
                               extent.min.y + spacing * float(2 + i / side), 0));
            const float half = i % 9 == 0 ? 80.0f : 14.0f + float(i % 4) * 4.0f;
            zanGame::cWorld->actorBuckets.SetReach(
                *a, zanBound(zanVec3(-half, -half, 0), zanVec3(half, half, 64)));
            a->bound = zanBound(zanVec3(-half, -half, 0), zanVec3(half, half, 64));
            a->radius = half * 0.8f;
            a->yaw = turn(random) * 5.0f;
            crowd.push_back(std::move(a));
        }
        crowdBody_t body;
        log.ids[&body] = -1;
        PlaceActor(body, AF_SOLID, zanVec3(extent.min.x + spacing, extent.min.y + spacing, 0));
        for (int tic = 0; tic < tics; tic++) {
            for (auto &a : crowd) {
                {
                    const zanCrowdFan fan(*a, 48.0f);
                    for (int k = -2; k <= 2; k++) {
                        const float yaw = a->yaw + float(k) * 0.4f;
                        zanProbeRestore restore(*a);
                        a->vMovement = zanVec3(zanMath::Sin(yaw) * 48.0f, zanMath::Cos(yaw) * 48.0f, 0.0f);
                        const bool free =
                            zanGame::cCModel->TestMove(a.get(), TRACE | CF_NOCOLLIDEFUNC, k != 0);
                        LogMove(log, *a, free);
                    }
                }
                a->yaw += turn(random);
                a->vMovement = zanVec3(zanMath::Sin(a->yaw) * 6.0f, zanMath::Cos(a->yaw) * 6.0f, 0.0f);
                LogMove(log, *a, zanGame::cCModel->MoveObject(a.get(), WALK | CF_GREASESLIDEOBJECTS));
            }
            {
                crowdActor_t &from = *crowd[tic % crowd.size()];
                const crowdActor_t &to = *crowd[(tic * 37 + 11) % crowd.size()];
                zanProbeRestore restore(from);
                from.vMovement = to.vOrigin - from.vOrigin;
                LogMove(log, from, zanGame::cCModel->MoveObject(&from, TRACE));
            }
            const float heading = static_cast<float>(tic) * 0.15f;
            body.vMovement =
                zanVec3(zanMath::Sin(heading) * 24.0f + 12.0f, zanMath::Cos(heading) * 8.0f + 12.0f, 0);
            LogMove(log, body, zanGame::cCModel->MoveObject(&body, WALK));
        }
        zanGame::cCModel->UseCrowdBuckets(true);
        crowd.clear();
        body.UnlinkArea();
        body.sectorLink.Remove();
        zanGame::cWorld->UnloadMap();
        return log.entries;
    };
    for (const char *map : {"room.map", "bridge.map"}) {
        SCOPED_TRACE(map);
        const std::vector<float> lists = run(map, false);
        const std::vector<float> buckets = run(map, true);
        ASSERT_EQ(lists.size(), buckets.size());
        for (size_t i = 0; i < lists.size(); i++) {
            // Bit for bit: both are the same floats computed the same way, or a fault.
            ASSERT_EQ(0, memcmp(&lists[i], &buckets[i], sizeof(float))) << "entry " << i;
        }
        // The crowd did meet itself: blocked probes, collisions and touches.
        int heard = 0;
        for (float v : lists) {
            heard += v >= 1000.0f && v < 3000.0f && v == std::floor(v) ? 1 : 0;
        }
        EXPECT_GT(heard, 100);
    }
}

TEST_F(CModelTest, StaticCylindersBlockOnlyWithinTheirHeight) {
    Load("meshes.map");
    struct cylinderCase_t {
        const char *name;
        zanVec3 start;
        uint32_t flags;
        bool blocked;
    };
    const cylinderCase_t cases[] = {
        // Beside the squares' edge lines: a move exactly along one is not what these rows show.
        {"a standing cylinder", {300, 380, 0}, WALK, true},
        {"the same, statics off", {300, 380, 0}, WALK | CF_NOCLIPSTATICS, false},
        {"one floating above the head", {300, 124, 0}, WALK, false},
    };
    for (const cylinderCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        mover_t o;
        Place(o, c.start);
        ASSERT_NE(nullptr, o.sector);
        EXPECT_TRUE(Move(o, zanVec3(100, 0, 0), c.flags));
        EXPECT_EQ(c.blocked, (zanGame::cCModel->ClipResult() & CR_STATIC) != 0);
        if (c.blocked) {
            EXPECT_LT(o.vOrigin.x, 384.0f - 24.0f);
        } else {
            EXPECT_NEAR(400.0f, o.vOrigin.x, 0.01f);
        }
    }
}

TEST_F(CModelTest, PerPolygonTracesHitTheNearerMeshFromTheFrontOnly) {
    Load("meshes.map");
    // The placed cubes get the unit cube read from its file, without a GPU.
    zanVantorModel cube;
    const std::string bytes = zanTest::ReadFile(ZAN_BUILD_DIR "/content/staging/models/test/unitcube.bin");
    zanStr reason;
    ASSERT_TRUE(cube.ParseFile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), reason))
        << reason.c_str();
    for (uint32_t i = 0; i < zanGame::cWorld->numGridCells; i++) {
        mapGridBound_t &cell = zanGame::cWorld->gridCells[i];
        for (uint32_t j = 0; j < cell.numMeshes; j++) {
            cell.meshes[j].model = &cube;
        }
    }
    // Cube A spans x 96..160, cube B 128..192; both y 32..96, z 0..64.
    struct polyCase_t {
        const char *name;
        zanVec3 start;
        zanVec3 movement;
        float fraction;
        uint32_t clipBit;
        zanVec3 normal;
    };
    const uint32_t perPoly = TRACE | CF_PERPOLYGON;
    const polyCase_t cases[] = {
        {"along +x: cube A's side first", {20, 64, 32}, {300, 0, 0}, 76.0f / 300.0f, CR_WALL, {-1, 0, 0}},
        {"along -x: cube B's side first", {300, 64, 32}, {-250, 0, 0}, 108.0f / 250.0f, CR_WALL, {1, 0, 0}},
        {"down onto cube A's top", {110, 64, 100}, {0, 0, -90}, 36.0f / 90.0f, CR_FLOOR, {0, 0, 1}},
        {"out of cube A through its back", {110, 64, 32}, {-100, 0, 0}, 1.0f, 0, {0, 0, 0}},
    };
    for (const polyCase_t &c : cases) {
        SCOPED_TRACE(c.name);
        mover_t o;
        Place(o, c.start, 1.0f, 1.0f);
        o.vOrigin = c.start;
        Move(o, c.movement, perPoly);
        EXPECT_NEAR(c.fraction, zanGame::cCModel->Fraction(), 0.01f);
        EXPECT_EQ(c.clipBit, zanGame::cCModel->ClipResult() & (CR_WALL | CR_FLOOR));
        const zanVec3 &n = zanGame::cCModel->ContactNormal();
        EXPECT_NEAR(c.normal.x, n.x, 0.01f);
        EXPECT_NEAR(c.normal.y, n.y, 0.01f);
        EXPECT_NEAR(c.normal.z, n.z, 0.01f);
        EXPECT_EQ(c.clipBit != 0 ? 1 : 0, o.collisions);
    }
    for (uint32_t i = 0; i < zanGame::cWorld->numGridCells; i++) {
        mapGridBound_t &cell = zanGame::cWorld->gridCells[i];
        for (uint32_t j = 0; j < cell.numMeshes; j++) {
            cell.meshes[j].model = nullptr;
        }
    }
}

TEST_F(CModelTest, AMoveFromInsideACallbackIsRefused) {
    Load("room.map");
    const char *previous = getenv("ZAN_HEADLESS");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("ZAN_HEADLESS", "Continue", 1); // the check's box answers Continue
    mover_t o;
    Place(o, zanVec3(900, 300, 0));
    o.nested = true;
    Move(o, zanVec3(200, 0, 0), WALK);
    EXPECT_GE(o.collisions, 1);
    EXPECT_FALSE(o.nestedResult);
    EXPECT_GT(o.vOrigin.x, 1000.0f); // the outer move went on as without the callback
    EXPECT_LE(o.vOrigin.x, 1024.0f);
    if (previous != nullptr) {
        setenv("ZAN_HEADLESS", saved.c_str(), 1);
    } else {
        unsetenv("ZAN_HEADLESS");
    }
}

// Random walks in the demo maps: no move leaves an object outside every sector, yields a
// non-finite value or ends beyond a wall.
TEST_F(CModelTest, RandomMovesStayInsideFiniteAndOutOfWalls) {
    const char *maps[] = {"room.map",           "lcorner.map", "cliffs.map",
                          "collisionareas.map", "bridge.map",  "meshes.map"};
    std::mt19937 random(19);
    std::uniform_real_distribution<float> step(-200.0f, 200.0f);
    std::uniform_real_distribution<float> rise(-40.0f, 40.0f);
    // The player's body walking and swimming, and a falling corpse.
    const uint32_t body = CF_CLIPEDGES | CF_DROPOFF | CF_COLLIDEFLOORS | CF_ALLOWCLIMB | CF_ALLOWCRAWL |
                          CF_COLLIDEHEIGHT | CF_GREASESLIDEOBJECTS | CF_ALLOWRESTRICTEDAREAS | CF_USEBRIDGES;
    const uint32_t corpse = CF_CLIPEDGES | CF_DROPOFF | CF_NOCLIPACTORS | CF_COLLIDEFLOORS | CF_ACTORMOVE;
    const uint32_t flagSets[] = {
        WALK, WALK | CF_USEWALLRADIUS, body | CF_NOSLOPESTEP, body | CF_NOSTEPDOWN, corpse, TRACE};
    for (const char *name : maps) {
        SCOPED_TRACE(name);
        Load(name);
        mover_t o;
        Place(o, zanVec3(64, 64, 0));
        ASSERT_NE(nullptr, o.sector);
        o.wallRadius = 20.0f;
        for (int i = 0; i < 3000; i++) {
            const uint32_t flags = flagSets[i % 6];
            const zanVec3 before = o.vOrigin;
            sector_t *beforeSector = o.sector;
            o.vMovement = zanVec3(step(random), step(random), (i % 3 == 0) ? rise(random) : 0.0f);
            zanGame::cCModel->MoveObject(&o, flags);
            ASSERT_TRUE(Finite(o.vOrigin)) << i;
            ASSERT_NE(nullptr, o.sector) << i;
            if (flags & CF_HITSCAN) {
                // A probe: put it back, as the callers do.
                o.vOrigin = before;
                o.SetSector(beforeSector);
                continue;
            }
            // Inside its own sector (allowing for the edge snap), hence inside the level's walls.
            bool inside = true;
            for (const zanLine &e : o.sector->edge) {
                const float d =
                    (o.vOrigin.x - e.a.x) * e.unitNormal.x + (o.vOrigin.y - e.a.y) * e.unitNormal.y;
                inside = inside && d > -0.01f;
            }
            ASSERT_TRUE(inside) << i << " at " << o.vOrigin.x << " " << o.vOrigin.y;
            ASSERT_NE(nullptr, zanGame::cWorld->FindNextClosestSector(
                                   nullptr, zanVec3(o.vOrigin.x, o.vOrigin.y, 1e6f)))
                << i;
        }
        o.UnlinkArea();
        o.sectorLink.Remove();
        zanGame::cWorld->UnloadMap();
    }
}

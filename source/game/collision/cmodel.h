// The collision model: every world object (the player's body, actors, projectiles, effects and
// the probes for line of sight and sector lookup) moves through the level with MoveObject. A move
// is a straight segment from the object's origin along its movement; the model walks the sectors
// the segment touches, stops at the first surface hit (sector walls, floors and ceilings, static
// mesh cylinders and polygons, actors), slides the rest of the movement along what it hit, up to
// five passes, keeps the object inside its sector, clamps it between floor and ceiling and links
// it again. A 32-bit word of clip flags (CF_ names) chooses the behaviour of each move; what was
// hit stays readable until the next move.
//
//     object->vMovement = zanVec3(0, 8, 0);
//     zanGame::cCModel->MoveObject(object, CF_CLIPEDGES | CF_USEWALLRADIUS);
//     if (zanGame::cCModel->ClipResult() & CR_WALL) { ...it ran into a wall... }
//
// The moving object hears of hits through OnCollide (unless CF_NOCOLLIDEFUNC), which may end the
// walk by answering false; a touchable actor hears the player's body through OnTouch. Moves share
// the model's state and its work lists, so they do not nest: a move started from one of those
// callbacks is refused. Main thread only.
#pragma once

#include "framework/stack.h"
#include "game/collision/crowdCandidates.h"
#include "game/collision/wallCandidates.h"
#include "game/world/sdNode.h"
#include "game/world/visitStamps.h"
#include "game/world/world.h"
#include "math/bounds.h"
#include "math/vector.h"

#include <cstdint>

class zanWorldObject;

enum EnumClipFlags : uint32_t {
    CF_CLIPEDGES = 0x1,
    CF_IGNOREBLOCKERS = 0x2,
    CF_DROPOFF = 0x4,
    CF_NOENTERWATER = 0x8,
    CF_NOEXITWATER = 0x10,
    CF_NOCLIPSTATICS = 0x20,
    CF_NOCLIPACTORS = 0x40,
    CF_WALKWALLS = 0x80,
    CF_COLLIDEFLOORS = 0x100,
    CF_HITSCAN = 0x200,
    CF_ALLOWCLIMB = 0x400,
    CF_ALLOWCRAWL = 0x800,
    CF_NOSTEPDOWN = 0x1000,
    CF_NOSLOPESTEP = 0x2000,
    CF_COLLIDEHEIGHT = 0x4000,
    CF_COLLIDECORPSES = 0x8000,
    CF_NOEXITWALLS = 0x10000,
    CF_NOCOLLIDEFUNC = 0x20000,
    CF_NOFLOORADJUST = 0x40000,
    CF_NOCEILINGADJUST = 0x80000,
    CF_COLLIDEWATER = 0x100000, // carried for callers; the model does not test it
    CF_USEWALLRADIUS = 0x200000,
    CF_IGNORETARGET = 0x400000,
    CF_COLLIDETRIGGERS = 0x800000,
    CF_STANDONOBJECTS = 0x1000000,
    CF_GREASESLIDEOBJECTS = 0x2000000,
    CF_ALLOWRESTRICTEDAREAS = 0x4000000,
    CF_ACTORMOVE = 0x8000000,
    CF_USEBRIDGES = 0x10000000,
    CF_PERPOLYGON = 0x20000000,
};

// What the last move hit.
enum EnumClipResult : uint32_t {
    CR_FLOOR = 0x1,   // also a static-mesh face facing mostly up or down
    CR_CEILING = 0x2, // a ceiling hit or clamp
    CR_WALL = 0x4,    // a wall edge, or any other static-mesh face
    CR_ACTOR = 0x8,
    CR_STATIC = 0x10,    // a static-mesh cylinder
    CR_CLAMPED = 0x20,   // clamped by the floor or the ceiling after the move
    CR_WALLRADIUS = 0x40 // the wall-radius test (always with CR_WALL)
};

class zanCModel {
  public:
    zanCModel();
    zanCModel(const zanCModel &) = delete;
    zanCModel &operator=(const zanCModel &) = delete;

    // The whole move. False when the object has no sector (nothing happens), when the move
    // would nest inside another, and for a zero movement that leaves the object outside its
    // triangle.
    bool MoveObject(zanWorldObject *object, uint32_t clipFlags);
    // A trial move that asks only whether the object could make it: MoveObject, and whether the
    // whole movement was free. A trace (CF_HITSCAN) of anything but the player's body stops
    // trying statics and actors at the first thing in the way: the answer and the wall bits of
    // the clip result are MoveObject's, the other results tell of the move only as far as it went.
    // Without wallBits the caller wants the answer alone, and the actors, which block most of a
    // crowd's probes, are asked first: from the start sector, where the whole move asks them
    // from the sector its walk reaches (the same actors, unless the move crosses onto a bridge).
    bool TestMove(zanWorldObject *object, uint32_t clipFlags, bool wallBits = true);

    // Whether moves find the actors near them through the crowd's buckets (the default) or walk
    // the whole sector and tree lists; both meet the same actors in the same order.
    void UseCrowdBuckets(bool on) { bCrowdBuckets = on; }
    // Whether a wall-radius walk is left out where no edge in its box could stop the move (the
    // default) or always walked; both give the same moves.
    void UseWallCandidates(bool on) { bWallCandidates = on; }
    // A fan of trial moves (traces) from where the object stands, none reaching farther than
    // reach: the actors near it are searched once for the whole fan, until ReleaseCrowd. Only
    // the prober may move meanwhile, as trial moves do (see zanCrowdFan).
    void HoldCrowd(const zanWorldObject &prober, float reach);
    void ReleaseCrowd() { crowd.Release(); }

    zanVec3 &InterceptVector() { return vIntercept; }
    zanVec3 &ContactNormal() { return vContactNormal; }
    float &Fraction() { return fraction; }
    uint32_t ClipResult() const { return clipResult; }
    // The object hit when it is an actor, else null.
    zanWorldObject *ContactActor() const;

    // Whether p (x, y) lies in the triangle, its edges included.
    static bool PointInsideSector(const zanVec3 &p, const sector_t *sector);

    // The state of the move, for the callbacks of the moving object.
    zanStack<sector_t *> sectorList{128};
    zanWorldObject *object = nullptr;
    // Whether the moving object is an effect: asked of every object the move meets, so known once.
    bool bObjectIsFx = false;
    zanWorldObject *contactObject = nullptr;
    sector_t *destSector = nullptr;
    const zanLine *contactEdge = nullptr;
    zanVec3 vIntercept;
    zanVec3 vStart;
    zanVec3 vEnd;
    zanVec3 vMovement;
    zanVec3 vContactNormal;
    zanBound sweepBound;
    zanBound wallBound;
    float radius = 0.0f;
    float height = 0.0f;
    float wallRadius = 0.0f;
    float fraction = 1.0f;
    float edgeFraction = 1.0f;
    uint32_t clipFlags = 0;
    uint32_t clipResult = 0;

  private:
    bool Has(uint32_t bits) const { return (clipFlags & bits) != 0; }
    bool Trace() const { return Has(CF_HITSCAN); }
    // A test move's trace once something is in the way: nothing tried after it changes the answer.
    bool Blocked() const { return bStopAtBlock && fraction < 1.0f; }
    bool CallCollide();
    // Forgets what the last pass hit, for a new pass over the whole movement.
    void ClearContact();

    // The sector walks: sectorList starts with the start sector, and no sector is visited yet.
    void BeginWalk(sector_t *start);
    bool Visited(const sector_t *sector) const { return walkStamps.Visited(WalkIndex(sector)); }
    // Whether the sector is new to this walk, marking it.
    bool Visit(const sector_t *sector) { return walkStamps.Visit(WalkIndex(sector)); }
    // The sector's place in the world's array (zanWorld::SectorIndex) from the array as the walk
    // began: a walk asks it of every sector it meets, several times over.
    // One unsigned test of the byte offset covers null and both ends of the array.
    int WalkIndex(const sector_t *sector) const {
        const uintptr_t offset = uintptr_t(sector) - uintptr_t(walkSectors);
        return offset < walkBytes ? int(offset / sizeof(sector_t)) : -1;
    }
    // Whether two boxes overlap seen from above. Inline: every node and sector of a walk asks it.
    static bool OverlapXY(const zanBound &a, const zanBound &b) {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
    }

    void CollideObjectWithWorld();
    void ClipMovement(int numNormals, const zanVec3 *normals);
    void MoveAcrossSectors(sector_t *start);
    bool CollideEdges(sector_t *sector);
    // The sector the move may enter across the edge, or null where the edge stops it. Inline:
    // the plain neighbours the flags alone decide are most of what the walks ask.
    sector_t *CrossSectorEdge(sector_t *sector, int edge);
    // The same for any edge: bridges, searches past the edge, ceilings and cliffs, which read
    // where the move meets the edge.
    sector_t *CrossSectorEdgeInFull(sector_t *sector, int edge);
    // Whether the flags of the two sectors and of the neighbour's area refuse the crossing
    // from sector into next, whatever the move's points.
    bool RefusedByFlags(const sector_t *sector, const sector_t *next) const;
    // The neighbour across the edge when neither side has bridges: CrossSectorEdge then gives
    // it or null, nothing else. Null otherwise.
    static sector_t *PlainNeighbour(sector_t *sector, int edge);
    // Whether the edge has no neighbour and no bridge past it to look for: CrossSectorEdge then
    // gives null at once.
    bool Walled(const sector_t *sector, int edge) const;
    sector_t *GetLinkedBridge(sector_t *sector, const zanVec3 &p) const;
    bool CollideFloor(sector_t *sector);
    bool CollideCeiling(sector_t *sector);
    bool IntersectPlaneFraction(const zanPlane &plane, float &f, sector_t *sector, uint32_t bit);
    bool MoveAcrossSlope(sector_t *sector);
    bool TrackGroundSector(sector_t *sector);
    void CollideWallRadius();
    // Whether the wall-radius walk could change the move: false when no edge in its box that may
    // stop it (wallCandidates) would touch the move, so that the walk would only visit sectors.
    bool WallRadiusWalkMayTouch();
    // Whether the edge may stop a wall-radius walk: false only where the crossing is allowed to
    // every move, whatever its points and clip flags (CF_NOEXITWALLS aside).
    static bool EdgeMayStopWalk(const sector_t *sector, int edge);
    // One edge of the wall-radius walk. An edge with a from sector is a wall only where the
    // crossing from it, across edgeIndex, is refused.
    void MeetWallRadiusEdge(const zanLine &edge, sector_t *from, int edgeIndex);
    // Whether the movement heads into the edge and comes near enough to its line or its posts
    // for the walk to try it.
    bool WallRadiusEdgeInReach(const zanLine &edge) const;
    // One wall of the wall-radius walk near enough to stop or turn the movement.
    void TouchWallRadiusEdge(const zanLine &edge);
    // What the edge meets of the move: nothing, its inner line at f, or (where the start lies
    // beside the edge's length) its end posts, each traced as a cylinder.
    enum class wallContact_t { none, line, posts };
    wallContact_t WallRadiusContact(const zanLine &edge, float &f) const;
    // Whether meeting the edge now, as the walk would, would change the move.
    bool MayTouchWallRadiusEdge(const zanLine &edge) const;
    // Where the posts at the edges' ends lie that the wall radius's cylinder round them could be
    // touched by this move (postReach, seen from above), once for the walk.
    void FindPostReach();
    bool PostInReach(const zanVec2 &post) const {
        return post.x >= postReach.min.x && post.x <= postReach.max.x && post.y >= postReach.min.y &&
               post.y <= postReach.max.y;
    }
    bool CheckPosition(zanWorldObject *obj);
    bool ClipFloorHeight(zanWorldObject *obj);
    void StepDownOnSlope(zanWorldObject *obj, bool wasOnGround, bool wasCliff);

    // Actors and static meshes.
    bool IntersectSphereFraction(const zanVec3 &p, float r, float &f) const;
    bool TraceCylinder(const zanVec3 &p, float r, bool checkHeight, float top, float bottom);
    // Where TraceCylinder would stop the move (hit) and the normal it would give, without moving it.
    bool TraceCylinderHit(const zanVec3 &p, float r, bool checkHeight, float top, float bottom, float &hit,
                          zanVec3 &normal) const;
    void PushFromRadialBounds(const zanVec3 &centre, float r);
    void ProjectTangentFromObject(const zanVec3 &centre);
    bool CellInReach(int column, int row, mapGridBound_t *&cell) const;
    void CollideStaticCylinders();
    void CollideActors();
    // The objects of a sector or tree node; true when a hit ends the walk.
    bool CollideObjectList(zanLinklist<zanWorldObject> &list);
    // The same list's actors, from the crowd's candidates when this walk has them.
    bool CollideListed(zanLinklist<zanWorldObject> &list, const void *owner);
    // Whether nothing but the model runs during this move: no OnCollide, and no OnTouch (only
    // the player's body touches).
    bool Quiet() const;
    // Whether the walk may end early: it has candidates, and none of them is left to meet.
    bool CrowdMet() const { return bCrowd && crowd.Done(); }
    // Whether the object is an actor this move could meet, judged by its kind and flags alone.
    bool MayMeet(const zanWorldObject *other) const;
    // Whether the actor's box meets the trace's segment, or the move's swept box.
    bool ReachesBox(const zanWorldObject *actor) const;
    // The rest of the test of an actor MayMeet and ReachesBox let through; true when a hit ends
    // the walk.
    bool CollideWorldObject(zanWorldObject *actor);
    bool CollideActor(zanWorldObject *actor);
    void CollidePolyMeshes();
    bool CollideMeshPolygons(const staticMesh_t &mesh);

    struct polyMeshSort_t {
        const staticMesh_t *mesh;
        float fraction;
    };

    zanStack<polyMeshSort_t> meshList{128};
    // Actors touched in this move: each hears OnTouch once per move, whatever the passes.
    zanStack<zanWorldObject *> touched{128};
    // The object tree's nodes still to visit; each node is queued at most once per walk.
    zanSDNodeObj<zanWorldObject> *nodeList[zanSDNode<zanWorldObject>::maxNodes] = {};
    zanVisitStamps walkStamps;
    // The wall-radius walk's reach of the posts (FindPostReach).
    zanBound postReach;
    // The edges that may stop a wall-radius walk, for the level and flags of the last walk.
    zanWallCandidates wallCandidates;
    bool bWallCandidates = true;
    // The world's sector array as the walk began, for WalkIndex.
    const sector_t *walkSectors = nullptr;
    uintptr_t walkBytes = 0;
    // The actors near this move's sweep, when the buckets narrow the walk of CollideActors.
    zanCrowdCandidates crowd;
    bool bCrowd = false;
    bool bCrowdBuckets = true;
    bool bMoving = false;
    // Set for the length of a test move's trace; the player's body is left out, because its
    // trace still lets every touchable actor it passes hear OnTouch.
    bool bStopAtBlock = false;
    // And for one that wants no wall bits.
    bool bActorsFirst = false;
};

namespace zanGame {
extern zanCModel *cCModel;
}

// The scope of a fan of trial moves: zanCModel::HoldCrowd, and ReleaseCrowd as it ends.
//
//     zanCrowdFan fan(*this, distance);
//     for (...) { TrialMove(...); }
class zanCrowdFan {
  public:
    zanCrowdFan(const zanWorldObject &prober, float reach) { zanGame::cCModel->HoldCrowd(prober, reach); }
    ~zanCrowdFan() { zanGame::cCModel->ReleaseCrowd(); }
    zanCrowdFan(const zanCrowdFan &) = delete;
    zanCrowdFan &operator=(const zanCrowdFan &) = delete;
};

namespace zanGameCollision {
// The one CModel, which the wiring installs behind zanGame::cCModel.
zanCModel &CModel();
} // namespace zanGameCollision

// The tests of a move against actors and static meshes: upright cylinders, the actors linked
// in the sectors or the object tree, and the triangles of mesh models for projectile traces.
#include "game/collision/cmodel.h"
#include "game/world/worldObject.h"
#include "math/zmath.h"
#include "renderer/material.h"
#include "renderer/model.h"

#include <iterator>

namespace {

// Tests the segment from vStart to vEnd against possible obstacles and keeps the nearest contact
// in fraction, vIntercept and vContactNormal. The passes share these fields, so a later pass
// accepts a solid contact only if it is nearer than what an earlier one left; vStart, vEnd,
// sweepBound and fraction must be set before any of them runs. Static meshes are found through the
// nine grid cells around the end of the move, actors through sectors or the object tree, and boxes
// are compared before the exact tests. Outside a trace a contact, or standing too close to a
// static cylinder, can also change vMovement.
const int cellOffsetX[9] = {0, 1, -1, 0, 0, 1, -1, 1, -1};
// Read in step with the X table: the cell itself, then its four side neighbours, then the four
// diagonals. Entry 6, for example, is (-1, -1).
const int cellOffsetY[9] = {0, 0, 0, 1, -1, 1, -1, -1, 1};

// Widens a cylinder both when the move is tested against it and when PushFromRadialBounds is asked
// to clear a static one.
constexpr float touchEpsilon = 1.024f;

// The comparisons are inclusive, so boxes that merely touch count as overlapping, and a flat box
// still works.
bool Overlap3(const zanBound &a, const zanBound &b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

float Distance2D(const zanVec3 &a, const zanVec3 &b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return zanMath::Sqrt(dx * dx + dy * dy);
}

// The unit direction of (x, y), zero for a zero vector.
zanVec3 Unit2D(float x, float y) {
    const float lengthSq = x * x + y * y;
    // The negated form also sends a NaN length to the zero result, and it keeps InvSqrt away from
    // zero.
    if (!(lengthSq > 0.0f)) {
        return zanVec3(0, 0, 0);
    }
    const float inv = zanMath::InvSqrt(lengthSq);
    return zanVec3(x * inv, y * inv, 0.0f);
}

// Uses only the rotation and scale terms, not the translation. The sign tells a mirrored
// placement: scaling by (-1, 1, 1) gives -1.
float Determinant3(const zanMatrix &m) {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

} // namespace

// Solves in the horizontal plane: t is how far along the move's direction the axis lies, (ex, ey)
// how far it lies to the side. For a level move from x = 0 to 10, an axis at x = 6 on the line and
// r = 2, reach is 3.024 and f = (6 - 3.024) / 10 = 0.2976. A start already within reach gives a
// negative f and still returns true, so callers must not assume f is in 0..1.
bool zanCModel::IntersectSphereFraction(const zanVec3 &p, float r, float &f) const {
    f = 1.0f;
    const zanVec3 m = vEnd - vStart;
    const float dx = p.x - vStart.x;
    const float dy = p.y - vStart.y;
    // An axis behind the start is left alone, so a mover touching a cylinder can still walk away
    // from it.
    if (dx * m.x + dy * m.y < 0.0f) {
        return false;
    }
    const float horizontalSq = m.x * m.x + m.y * m.y;
    // A (nearly) vertical move has no horizontal direction to meet the cylinder along; the
    // vertical landing and bumping tests of the actors cover it.
    if (horizontalSq < 1e-8f) {
        return false;
    }
    const float length = zanMath::Sqrt(m.UnitSq());
    const float inv = zanMath::InvSqrt(horizontalSq);
    const float ux = m.x * inv;
    const float uy = m.y * inv;
    const float t = dx * ux + dy * uy;
    const float ex = dx - ux * t;
    const float ey = dy - uy * t;
    const float reach = r + touchEpsilon;
    // The square of half the chord that the move's line cuts through the widened circle. A
    // negative value means that the line passes beside it.
    const float inside = reach * reach - (ex * ex + ey * ey);
    if (inside < 0.0f) {
        return false;
    }
    f = (t - zanMath::Sqrt(inside)) / length;
    return true;
}

// Turns the circle test into a contact with a flat, upright plane through the touch point, facing
// away from the axis. It writes no member, so the caller decides whether to keep the hit. The
// fraction returned comes from the plane and is compared with the current one a second time.
bool zanCModel::TraceCylinderHit(const zanVec3 &p, float r, bool checkHeight, float top, float bottom,
                                 float &hit, zanVec3 &n) const {
    float f = 1.0f;
    if (!IntersectSphereFraction(p, r, f) || f > 1.0f || !(f < fraction)) {
        return false;
    }
    const zanVec3 touch = vStart + (vEnd - vStart) * f;
    // The mover occupies touch.z to touch.z + height. It must start no higher than the top, and
    // its head may be up to 5.12 below the given bottom and still count.
    if (checkHeight && !(touch.z <= top && touch.z + height >= bottom - 5.12f)) {
        return false;
    }
    n = Unit2D(touch.x - p.x, touch.y - p.y);
    const zanPlane plane(n, touch);
    hit = 1.0f;
    return plane.Intersect(vStart, vEnd, hit, 0.0f, true) && hit < fraction;
}

// Commits a hit to the shared contact fields. A miss leaves them as they were, so an earlier and
// nearer contact survives.
bool zanCModel::TraceCylinder(const zanVec3 &p, float r, bool checkHeight, float top, float bottom) {
    float hit = 1.0f;
    zanVec3 n;
    if (!TraceCylinderHit(p, r, checkHeight, top, bottom, hit, n)) {
        return false;
    }
    fraction = hit;
    vIntercept = vStart + (vEnd - vStart) * hit;
    vContactNormal = n;
    return true;
}

// Adds an outward push to vMovement when the end of the move lies inside the circle. With r = 5
// and a distance of 3 the push is 2.1, the last 0.1 carrying the mover just past the edge. An end
// exactly on the axis has no outward direction, so nothing is added.
void zanCModel::PushFromRadialBounds(const zanVec3 &centre, float r) {
    const float distance = Distance2D(vEnd, centre);
    if (!(distance < r)) {
        return;
    }
    const zanVec3 dir = Unit2D(vEnd.x - centre.x, vEnd.y - centre.y);
    vMovement.x += dir.x * (r - distance + 0.1f);
    vMovement.y += dir.y * (r - distance + 0.1f);
}

// Bends the movement around a cylinder. The path to the contact is added to the contact's radius
// turned by a quarter turn, and a quarter of the movement's length is applied along the sum. It
// reads vIntercept, so it must follow a successful hit.
void zanCModel::ProjectTangentFromObject(const zanVec3 &centre) {
    const float length = zanMath::Sqrt(vMovement.UnitSq());
    const float ax = vIntercept.x - vStart.x;
    const float ay = vIntercept.y - vStart.y;
    const float px = -(vIntercept.y - centre.y);
    const float py = vIntercept.x - centre.x;
    const zanVec3 t = Unit2D(ax + px, ay + py);
    // Of the two ways around, the one that agrees with the present movement is taken, so the slide
    // does not turn the mover back.
    const float sign = vMovement.x * t.x + vMovement.y * t.y >= 0.0f ? 1.0f : -1.0f;
    vMovement.x += t.x * length * 0.25f * sign;
    vMovement.y += t.y * length * 0.25f * sign;
}

// The cell at that grid position, when there is one; positions past the grid's border have none
// (the world's lookup would clamp them onto a border cell and test it twice).
bool zanCModel::CellInReach(int column, int row, mapGridBound_t *&cell) const {
    zanWorld *world = zanGame::cWorld;
    cell = nullptr;
    if (column < 0 || row < 0 || column >= world->gridColumns || row >= world->gridRows) {
        return false;
    }
    cell = world->GridCellInside(column, row);
    // The cell pointer may be set even when the answer is false, so callers must go by the return
    // value. A cell without meshes is refused here.
    return cell != nullptr && cell->numMeshes > 0 && OverlapXY(cell->bounds, sweepBound) &&
           cell->bounds.min.z <= sweepBound.max.z && sweepBound.min.z <= cell->bounds.max.z;
}

void zanCModel::CollideStaticCylinders() {
    if (Has(CF_NOCLIPSTATICS) || zanGame::cWorld->gridCells == nullptr) {
        return;
    }
    const bool player = object->Kind() == zanWorldObject::kind_t::player;
    int column = 0;
    int row = 0;
    zanGame::cWorld->GetCellPosFromOrigin(vEnd, column, row);
    for (int k = 0; k < 9; k++) {
        mapGridBound_t *cell = nullptr;
        if (!CellInReach(column + cellOffsetX[k], row + cellOffsetY[k], cell)) {
            continue;
        }
        for (uint32_t i = 0; i < cell->numMeshes; i++) {
            const staticMesh_t &mesh = cell->meshes[i];
            if (!(mesh.flags & SMF_CYLINDER)) {
                continue;
            }
            const float cylinderRadius = mesh.cylinderRadius;
            const float cylinderHeight = mesh.cylinderHeight;
            // Height is settled here at the end of the move, which is why TraceCylinder is told to
            // skip its own check and gets zeros for top and bottom.
            if (!(mesh.origin.z <= vEnd.z + height && vEnd.z <= mesh.origin.z + cylinderHeight)) {
                continue;
            }
            // A player is tested with its own radius added to the cylinder's; other movers count
            // as a point horizontally.
            const float r = cylinderRadius + (player ? radius : 0.0f);
            if (!TraceCylinder(mesh.origin, r, false, 0.0f, 0.0f)) {
                // No contact along the segment does not mean that the end is clear: the mover may
                // stand inside the circle and be moving away, so it is pushed out here.
                PushFromRadialBounds(mesh.origin, cylinderRadius + touchEpsilon);
                continue;
            }
            if (Has(CF_GREASESLIDEOBJECTS) && !Trace()) {
                ProjectTangentFromObject(mesh.origin);
            }
            clipResult |= CR_STATIC;
            // A false answer ends this cell's list, and the remaining cells are still tested.
            if (!CallCollide()) {
                break;
            }
        }
    }
}

void zanCModel::CollideActors() {
    const zanVec3 m = vEnd - vStart;
    if (Has(CF_NOCLIPACTORS) || m.UnitSq() == 0.0f) {
        return;
    }
    // Where an actor's box must reach to be met (ReachesBox): a trace's segment as it stands now
    // (a climb moves its start, a hit its end), else the sweep. A test move already blocked
    // reads only the first object of the first list, whatever it is: the whole list keeps that.
    zanBound reach;
    if (Trace()) {
        reach.AddPoint(vStart);
        reach.AddPoint(vEnd);
    } else {
        reach = sweepBound;
    }
    // Sectors serve plain traces. Other moves, and per-polygon traces, go through the object tree.
    const bool sectors = Trace() && !Has(CF_PERPOLYGON);
    bCrowd = bCrowdBuckets && !Blocked() && crowd.Gather(reach, sectors);
    if (bCrowd && Quiet()) {
        // The lambda is true for objects that CollideListed would refuse anyway. Judging them this
        // early is only sound when Quiet(), since a callback during the walk could change the
        // flags or positions read here.
        crowd.Pass([this](const zanWorldObject &other) { return !MayMeet(&other) || !ReachesBox(&other); });
    }
    if (CrowdMet()) {
        return;
    }
    if (sectors) {
        BeginWalk(object->sector);
        Visit(object->sector);
        // Count() is read again on each pass because the body appends neighbours, which makes this
        // a breadth-first flood over sectors whose bounds meet the sweep in XY. Visit guards the
        // append, as sectors can be neighbours of each other and the flood would otherwise circle.
        for (unsigned i = 0; i < sectorList.Count(); i++) {
            sector_t *s = sectorList[i];
            // In a trace a list ends early only for a test move that is blocked.
            if (CollideListed(s->objects, s) || CrowdMet()) {
                return;
            }
            for (sector_t *n : s->neighbor) {
                if (n != nullptr && OverlapXY(n->bounds, sweepBound) && Visit(n)) {
                    sectorList.Set(n);
                }
            }
        }
        return;
    }
    zanSDNodeObj<zanWorldObject> *root = zanGame::cWorld->areaTree.Root();
    if (root == nullptr) {
        return;
    }
    // A tree walk queues each node once, so the list never holds more than the tree's nodes.
    int count = 0;
    nodeList[count++] = root;
    while (count > 0) {
        zanSDNodeObj<zanWorldObject> *node = nodeList[--count];
        if (!OverlapXY(node->bound, sweepBound)) {
            continue;
        }
        // An answer of false from OnCollide ends only that node's list.
        if ((CollideListed(node->items, node) && Blocked()) || CrowdMet()) {
            return;
        }
        // Inner nodes hold items of their own, so the list is tested before the leaf check.
        if (node->IsLeaf()) {
            continue;
        }
        const int axis = node->axis;
        // The axis indexes the floats from x onwards, 0 for x and 1 for y. With a split at 100, a
        // sweep from 90 to 110 enters both children and one from 101 to 110 only the upper. The
        // lower child is pushed last and so visited first.
        if (node->above != nullptr && node->split < (&sweepBound.max.x)[axis] &&
            count < int(std::size(nodeList))) {
            nodeList[count++] = node->above;
        }
        if (node->below != nullptr && (&sweepBound.min.x)[axis] < node->split &&
            count < int(std::size(nodeList))) {
            nodeList[count++] = node->below;
        }
    }
}

// The second condition matches the branch of CollideWorldObject that calls OnTouch: a player that
// touches actors can never be quiet, whatever its flags.
bool zanCModel::Quiet() const {
    return Has(CF_NOCOLLIDEFUNC) &&
           !(object->Kind() == zanWorldObject::kind_t::player && object->TouchesActors());
}

// A walk meets many objects and keeps few (the effects in a sector's list, and actors neither
// solid nor touchable), so the tests of the object's kind and flags alone come before any call.
inline bool zanCModel::MayMeet(const zanWorldObject *other) const {
    if (other == nullptr || other == object || !other->IsActor()) {
        return false;
    }
    const uint32_t flags = other->Body()->flags;
    const bool movingFx = bObjectIsFx;
    if (movingFx && object->PassesThrough() == other) {
        return false;
    }
    if ((flags & AF_HIDDEN) || (Has(CF_IGNORETARGET) && object->Target() == other)) {
        return false;
    }
    const bool solid = (flags & AF_SOLID) != 0;
    // A dead actor that is not solid counts only when the move asks for corpses.
    const bool corpse = (flags & AF_DEAD) && Has(CF_COLLIDECORPSES);
    const bool touchable = (flags & AF_CANBETOUCHED) != 0;
    if (!solid && !corpse && !touchable) {
        return false;
    }
    // An effect passes through touchable actors even when they are solid as well.
    return !(movingFx && touchable);
}

// The box needs no square root, and the box of the actor meets few moves: tested before any call.
inline bool zanCModel::ReachesBox(const zanWorldObject *actor) const {
    // The body's bound is relative to the actor, so its origin is added. MayMeet must have passed
    // first, as it rules out null and objects that are not actors.
    const zanBound box = actor->Body()->bound + actor->vOrigin;
    return Trace() ? box.LineIntersect(vStart, vEnd) : Overlap3(box, sweepBound);
}

// Returns true when the list was left early, either because CollideWorldObject asked for it or
// because the move is blocked. Blocked() is read after each object, including those refused by the
// filters.
bool zanCModel::CollideObjectList(zanLinklist<zanWorldObject> &list) {
    // The next link is taken first: a callback may unlink the object it was called for.
    for (zanLinklist<zanWorldObject> *l = list.Next(); l != &list;) {
        zanLinklist<zanWorldObject> *next = l->Next();
        zanWorldObject *other = l->Owner();
        if (MayMeet(other) && ReachesBox(other) && CollideWorldObject(other)) {
            return true;
        }
        if (Blocked()) {
            return true;
        }
        l = next;
    }
    return false;
}

void zanCModel::HoldCrowd(const zanWorldObject &prober, float reach) {
    if (!bCrowdBuckets) {
        return;
    }
    // A trial move's segment, whichever way it goes.
    const float r = zanMath::Fabs(reach);
    const zanVec3 &o = prober.vOrigin;
    crowd.Hold(zanBound(zanVec3(o.x - r, o.y - r, o.z), zanVec3(o.x + r, o.y + r, o.z)), true);
}

// Gives the same answer as CollideObjectList, but takes the objects from the gathered crowd when
// there is one. The owner, a sector or a tree node, is the key under which they are looked up, so
// it must belong to the list passed with it. Leaving early is reported through Skip.
bool zanCModel::CollideListed(zanLinklist<zanWorldObject> &list, const void *owner) {
    if (!bCrowd) {
        return CollideObjectList(list);
    }
    unsigned cursor = 0;
    while (zanWorldObject *other = crowd.Next(owner, cursor)) {
        if ((MayMeet(other) && ReachesBox(other) && CollideWorldObject(other)) || Blocked()) {
            crowd.Skip(owner);
            return true;
        }
    }
    return false;
}

// Returns true only when the walk of the list should stop, which takes a refused CallCollide
// outside a trace. In a trace a hit returns false, so the walk goes on and a nearer actor can
// replace contactObject.
bool zanCModel::CollideWorldObject(zanWorldObject *actor) {
    const uint32_t flags = actor->Body()->flags;
    const bool solid = (flags & AF_SOLID) != 0;
    const bool corpse = (flags & AF_DEAD) && Has(CF_COLLIDECORPSES);
    const bool touchable = (flags & AF_CANBETOUCHED) != 0;

    // The height test is pure, like the box test before it.
    const zanVec3 &o = actor->vOrigin;
    // Estimates the mover's height when it is level with the actor, from the distance to the actor
    // over the length of the move, capped at the end. A move of length 10 falling from z = 20 to
    // 16, with the actor 5 away, gives t = 0.5 and z = 18. A move without length uses the start.
    const float length = zanMath::Sqrt((vEnd - vStart).UnitSq());
    float t = length > 0.0f ? zanMath::Sqrt((o - vStart).UnitSq()) / length : 0.0f;
    t = t > 1.0f ? 1.0f : t;
    const float z = vStart.z + (vEnd.z - vStart.z) * t;
    if (!(o.z + actor->BaseOffset() <= z + height && z <= o.z + actor->height)) {
        return false;
    }

    // A touchable actor never blocks, even if it is solid too: this branch always returns false.
    // OnTouch needs an overlap at the end of the move, and the touched list keeps an actor already
    // in it from being called again.
    if (touchable) {
        if (object->Kind() == zanWorldObject::kind_t::player && object->TouchesActors() &&
            Distance2D(vEnd, o) < radius + actor->radius && vEnd.z <= o.z + actor->height &&
            vEnd.z + height >= o.z + actor->BaseOffset()) {
            bool already = false;
            for (unsigned i = 0; i < touched.Count() && !already; i++) {
                already = touched[i] == actor;
            }
            if (!already) {
                touched.Set(actor);
                actor->OnTouch(object);
            }
        }
        return false;
    }

    if (!CollideActor(actor) || !(solid || corpse)) {
        return false;
    }
    if (Has(CF_GREASESLIDEOBJECTS) && !Trace()) {
        ProjectTangentFromObject(o);
    }
    clipResult |= CR_ACTOR;
    contactObject = actor;
    if (!Trace() && !CallCollide()) {
        return true;
    }
    return false;
}

// Tries the actor's underside and top first, then its side. The order matters because a vertical
// move gets no answer from the cylinder test.
bool zanCModel::CollideActor(zanWorldObject *actor) {
    const zanVec3 &o = actor->vOrigin;
    const float reach = actor->radius + radius;
    const zanVec3 m = vEnd - vStart;
    if (m.z != 0.0f && Has(CF_STANDONOBJECTS | CF_HITSCAN)) {
        // Stays at -1 when the move crosses neither face, which the test of t >= 0 below then
        // refuses.
        float t = -1.0f;
        zanVec3 normal(0, 0, 0);
        const float startTop = vStart.z + height;
        const float top = o.z + actor->height;
        // Rising into the underside: with height 6, a start at z = 0, an end at 8 and the actor at
        // 10, the head goes from 6 to 14 and t = (10 - 6) / 8 = 0.5. The normal points down,
        // against the move.
        if (startTop <= o.z && vEnd.z + height > o.z) {
            t = (o.z - startTop) / m.z;
            normal = zanVec3(0, 0, -1);
        } else if (vStart.z >= top && top > vEnd.z) {
            // Landing: from z = 20 to 10 onto a top at 15, t = (15 - 20) / -10 = 0.5. Both
            // differences are negative, so t is not.
            t = (top - vStart.z) / m.z;
            normal = zanVec3(0, 0, 1);
        }
        // Crossing the height of a face is not enough; at that moment the mover must also be
        // within the joined radii.
        if (t >= 0.0f && t < fraction && Distance2D(vStart + m * t, o) < reach) {
            fraction = t;
            vIntercept = vStart + m * t;
            vContactNormal = normal;
            return true;
        }
    }
    // Together with the 5.12 allowed in TraceCylinderHit, the mover's head may be up to 7.168
    // below the actor's origin.
    return TraceCylinder(o, reach, true, o.z + actor->height, o.z - 2.048f);
}

void zanCModel::CollidePolyMeshes() {
    if (!Has(CF_PERPOLYGON) || !Has(CF_HITSCAN) || (vEnd - vStart).UnitSq() == 0.0f ||
        zanGame::cWorld->gridCells == nullptr) {
        return;
    }
    meshList.Reset();
    int column = 0;
    int row = 0;
    zanGame::cWorld->GetCellPosFromOrigin(vEnd, column, row);
    for (int k = 0; k < 9; k++) {
        mapGridBound_t *cell = nullptr;
        if (!CellInReach(column + cellOffsetX[k], row + cellOffsetY[k], cell) ||
            !cell->bounds.LineIntersect(vStart, vEnd)) {
            continue;
        }
        for (uint32_t i = 0; i < cell->numMeshes; i++) {
            const staticMesh_t &mesh = cell->meshes[i];
            float f = 0.0f;
            // Cylinder meshes are left to CollideStaticCylinders. The box test also yields the
            // fraction by which the list is sorted.
            if (mesh.model == nullptr || (mesh.flags & (SMF_CYLINDER | SMF_NOPOLYCOLLISION)) ||
                !Overlap3(mesh.bounds, sweepBound) || !mesh.bounds.Intersect(vStart, vEnd, f) || f < 0.0f) {
                continue;
            }
            // Nearest first; the lists are short, so an insertion keeps them in order.
            meshList.Set({&mesh, f});
            for (unsigned j = meshList.Count() - 1; j > 0 && meshList[j].fraction < meshList[j - 1].fraction;
                 j--) {
                const polyMeshSort_t swap = meshList[j];
                meshList[j] = meshList[j - 1];
                meshList[j - 1] = swap;
            }
        }
    }
    const uint32_t before = clipResult & (CR_FLOOR | CR_WALL);
    bool hit = false;
    // A hit does not end the loop, since boxes can overlap and a later one may hold a nearer
    // triangle. Going nearest first shortens fraction early, so later triangles tend to fail
    // before the edge tests.
    for (unsigned i = 0; i < meshList.Count() && fraction > 0.0f; i++) {
        hit = CollideMeshPolygons(*meshList[i].mesh) || hit;
    }
    // The callback runs at most once for the whole pass, after the nearest triangle is known, and
    // only if a floor or wall bit was newly set.
    if (hit && (clipResult & (CR_FLOOR | CR_WALL)) != before) {
        CallCollide();
    }
}

// The segment is taken into the mesh's model space once, rather than every triangle out of it:
// fractions along a segment survive the affine map, and a mirroring placement (negative
// determinant) turns the faces' front sides around.
bool zanCModel::CollideMeshPolygons(const staticMesh_t &mesh) {
    const zanMatrix &toWorld = mesh.transform;
    const float det = Determinant3(toWorld);
    // A placement flattened to zero volume has no inverse to take the segment through.
    if (det == 0.0f) {
        return false;
    }
    const zanMatrix toModel = toWorld.Invert();
    const zanVec3 start = toModel.TransformPoint(vStart);
    const zanVec3 end = toModel.TransformPoint(vEnd);
    const float side = det < 0.0f ? -1.0f : 1.0f;
    bool hit = false;
    for (unsigned ni = 0; ni < mesh.model->nodes.Length(); ni++) {
        modelNode_t &node = mesh.model->nodes[ni];
        if (node.meshObjects.Length() == 0) {
            continue;
        }
        // Only the first mesh object of a node takes part in the trace.
        meshObject_t &object0 = node.meshObjects[0];
        for (unsigned si = 0; si < object0.surfaces.Length(); si++) {
            const meshSurface_t &surface = object0.surfaces[si];
            if (surface.indexCount < 3 || surface.vertices == nullptr || surface.indices == nullptr) {
                continue;
            }
            // Surfaces of another sort class let the trace through; a surface without a material
            // is still tested.
            if (surface.material && surface.material->GetSortClass() != zanMaterial::SORT_DEFAULT) {
                continue;
            }
            if (!surface.bounds.LineIntersect(start, end)) {
                continue;
            }
            // One or two indices left over at the end are not read: with 8 indices the triangles
            // start at 0 and 3.
            for (int k = 0; k + 2 < surface.indexCount; k += 3) {
                const float *pa = surface.vertices[surface.indices[k]].xyz;
                const float *pb = surface.vertices[surface.indices[k + 1]].xyz;
                const float *pc = surface.vertices[surface.indices[k + 2]].xyz;
                const zanVec3 a(pa[0], pa[1], pa[2]);
                const zanVec3 b(pb[0], pb[1], pb[2]);
                const zanVec3 c(pc[0], pc[1], pc[2]);
                const zanVec3 winding = (b - a).Cross(c - a);
                const float lengthSq = winding.UnitSq();
                // A triangle without area has no normal and is skipped.
                if (!(lengthSq > 0.0f)) {
                    continue;
                }
                const zanVec3 n = winding * (zanMath::InvSqrt(lengthSq) * side);
                const zanPlane plane(n, a);
                float f = 1.0f;
                // Comparing with fraction here drops triangles behind the current hit before the
                // costlier edge tests.
                if (!plane.Intersect(start, end, f, 0.0f, false) || !(f < fraction)) {
                    continue;
                }
                const zanVec3 p = start + (end - start) * f;
                // The point must lie on the inner side of all three edges. The unturned winding is
                // used, so the test also holds for mirrored meshes, and a point exactly on an edge
                // counts as inside, which leaves no gap between neighbouring triangles.
                if ((b - a).Cross(p - a).Dot(winding) < 0.0f || (c - b).Cross(p - b).Dot(winding) < 0.0f ||
                    (a - c).Cross(p - c).Dot(winding) < 0.0f) {
                    continue;
                }
                // The face's normal in the world: the model normal through the inverse's transpose.
                zanVec3 normal(toModel[0] * n.x + toModel[1] * n.y + toModel[2] * n.z,
                               toModel[4] * n.x + toModel[5] * n.y + toModel[6] * n.z,
                               toModel[8] * n.x + toModel[9] * n.y + toModel[10] * n.z);
                // The inverse's transpose keeps the normal upright to a stretched face but changes
                // its length. With x doubled, a face running along (1, -1) runs along (2, -1), and
                // its normal (1, 1) becomes (0.5, 1), still perpendicular; it must then be made
                // unit length again.
                const float normalSq = normal.UnitSq();
                if (!(normalSq > 0.0f)) {
                    continue;
                }
                normal *= zanMath::InvSqrt(normalSq);
                fraction = f;
                vIntercept = vStart + (vEnd - vStart) * f;
                vContactNormal = normal;
                const float ax = zanMath::Fabs(normal.x);
                const float ay = zanMath::Fabs(normal.y);
                const float az = zanMath::Fabs(normal.z);
                // The steepest component decides, with ties going to the floor. A normal of (0.6,
                // 0, 0.8) is a floor and (0.8, 0, 0.6) a wall; the sign is ignored, so ceilings
                // count as floors.
                if (az >= ax && az >= ay) {
                    clipResult |= CR_FLOOR;
                } else {
                    clipResult |= CR_WALL;
                    // For a wall the reported point is moved 20.48 out along the normal, while
                    // fraction still marks the face itself. The two must not be taken for the same
                    // place.
                    vIntercept += normal * 20.48f;
                }
                hit = true;
            }
        }
    }
    return hit;
}

// The questions asked about the loaded level: sectors and grid cells under a point, the placed
// actors by their tag and their triggers (through zanGame::cWorldActors), moving floors, area
// flags and args, the floods over connected sectors, the per-sector bit mask and the static-mesh
// visibility set. The work lists are bounded by the level's own sector count:
// a sector goes on a list only once per call, marked in the floods' visit stamps.
#include "game/world/worldLocal.h"

#include "core/cvar.h"
#include "core/session.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playerInterface.h"
#include "game/base/scriptSystem.h"
#include "game/base/soundShader.h"
#include "game/world/playerBody.h"
#include "game/world/worldActors.h"
#include "game/world/worldObject.h"
#include "math/random.h"
#include "math/zmath.h"

#include <cstring>

namespace {

// Solves the plane for z at (x, y), starting from a corner c0 that lies on it at height z0, so the
// plane's own offset is not needed. With a = -0.6, b = 0, c = 0.8 and a corner at x = 0, height 0,
// the height at x = 4 is (0 - 4) * -0.6 / 0.8 = 3. The plane's c must not be 0; both callers test
// that first.
float PlaneHeight(const zanPlane &plane, const mapVertex_t &c0, float z0, float x, float y) {
    return (z0 * plane.c + (c0.x - x) * plane.a + (c0.y - y) * plane.b) / plane.c;
}

// Sets or clears the bits in the sector's area and in the sector's own 16-bit flags.
void ChangeSectorFlags(sector_t *s, unsigned bits, bool set) {
    // The area's flags are shared by the sectors that point to it, while the 16-bit flags belong
    // to this sector alone. Bits above the lowest 16 reach only the area.
    if (set) {
        s->area->flags |= bits;
        s->flags = int16_t(s->flags | int(bits & 0xFFFF));
    } else {
        s->area->flags &= ~bits;
        s->flags = int16_t(s->flags & ~int(bits & 0xFFFF));
    }
}

// True when at least one of the bits is set. The cast to uint16_t comes first so that a set top
// bit does not spread: flags of -32768 would widen to 0xFFFF8000 and match bits the sector cannot
// hold.
bool HasFlags(const sector_t *s, unsigned bits) {
    return (unsigned(uint16_t(s->flags)) & bits) != 0;
}

} // namespace

float sector_t::FloorHeightAt(float x, float y) const {
    // A vertical plane has no single height at a point and would make PlaneHeight divide by zero,
    // so the mean of the corners stands in.
    if (floorPlane.c == 0.0f) {
        return (vertex[0]->z + vertex[1]->z + vertex[2]->z) / 3.0f;
    }
    return PlaneHeight(floorPlane, *vertex[0], vertex[0]->z, x, y);
}

float sector_t::CeilingHeightAt(float x, float y) const {
    if (ceilingPlane.c == 0.0f) {
        return (vertex[0]->ceilingZ + vertex[1]->ceilingZ + vertex[2]->ceilingZ) / 3.0f;
    }
    return PlaneHeight(ceilingPlane, *vertex[0], vertex[0]->ceilingZ, x, y);
}

// The floor's angle in radians along the way from a to b, positive uphill and negative downhill.
// Both heights come from this sector's floor, so the z of a and b is ignored. For 3 units across
// and 4 up, run is 9 and length 25: the cosine is 0.6 and the angle about 0.93.
float sector_t::GetSlope(const zanVec3 &a, const zanVec3 &b) const {
    const float za = FloorHeightAt(a.x, a.y);
    const float zb = FloorHeightAt(b.x, b.y);
    const float run = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const float length = run + (zb - za) * (zb - za);
    // Zero when a and b lie at the same x and y, where the division below would have no result.
    if (length == 0.0f) {
        return 0.0f;
    }
    // The body's view tilt is tuned against the fast square root and arc cosine.
    float c = zanMath::Sqrt(run / length);
    // An approximate root can land just outside the range in which an arc cosine exists.
    zanMath::Clamp(c, -1.0f, 1.0f);
    const float angle = zanMath::FastACos(c);
    return za < zb ? angle : -angle;
}

// Finds the sector whose floor is closest below p, leaving out one the caller already knows, so
// that a second call can find the next floor down. Null when no floor lies under p.
sector_t *zanWorldLocal::FindNextClosestSector(sector_t *excluded, const zanVec3 &p) {
    sector_t *best = nullptr;
    float bestGap = 0.0f;
    // Follows one path down the tree, toward the side p is on, and tests the sectors held by each
    // node on the way, not just those of the leaf.
    for (zanSDNodeObj<sector_t> *node = sectorTree.Root(); node != nullptr;) {
        for (zanLinklist<sector_t> *l = node->items.Next(); l != &node->items; l = l->Next()) {
            sector_t *s = l->Owner();
            if (s == excluded) {
                continue;
            }
            // The wall planes face inward: p is over the triangle when it is behind none of them.
            // A point exactly on an edge counts as inside.
            if (s->wallPlane[0].Distance(p) < 0.0f || s->wallPlane[1].Distance(p) < 0.0f ||
                s->wallPlane[2].Distance(p) < 0.0f) {
                continue;
            }
            const float floor = s->FloorHeightAt(p.x, p.y);
            // The 0.001 keeps a floor that p stands on from being lost to rounding. Written as a
            // negated test, it also rejects a height that is NaN.
            if (!(p.z > floor - 0.001f)) {
                continue;
            }
            const float gap = p.z - floor;
            // On equal gaps the sector met first stays.
            if (best == nullptr || gap < bestGap) {
                best = s;
                bestGap = gap;
            }
        }
        if (node->IsLeaf()) {
            break;
        }
        node = node->plane.Distance(p) >= 0.0f ? node->above : node->below;
    }
    return best;
}

void zanWorldLocal::GetCellPosFromOrigin(const zanVec3 &p, int &column, int &row) {
    sceneLevel_t::CellPos(p, gridMin, gridSize, gridColumns, gridRows, column, row);
}

mapGridBound_t *zanWorldLocal::GetGridCellFromOrigin(const zanVec3 &p) {
    int column = 0;
    int row = 0;
    GetCellPosFromOrigin(p, column, row);
    return GetGridCellFromCoordinates(column, row);
}

// Positions off the grid are moved to its nearest edge cell: with 10 columns, column 12 becomes 9
// and column -3 becomes 0.
mapGridBound_t *zanWorldLocal::GetGridCellFromCoordinates(int column, int row) {
    column = column < 0 ? 0 : (column > gridColumns - 1 ? gridColumns - 1 : column);
    row = row < 0 ? 0 : (row > gridRows - 1 ? gridRows - 1 : row);
    return GridCellInside(column, row);
}

zanWorldActors *zanGame::cWorldActors = nullptr;

// Returns the first match in the object list's order when several actors share the tag, and null
// before the game or its actor layer is set up.
zanActor *zanWorldLocal::GetActorByTID(int tid, int type) const {
    if (zanGame::cWorldActors == nullptr || zanGame::cLocal == nullptr) {
        return nullptr;
    }
    zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
    for (zanLinklist<zanGameObject> *node = list.Next(); node != &list; node = node->Next()) {
        zanActor *actor = zanGame::cWorldActors->TaggedActor(node->Owner(), tid, type);
        if (actor != nullptr) {
            return actor;
        }
    }
    return nullptr;
}

// Runs the event of the area the actor's body is in. The event fires on each call while the area
// has AAF_EVENT; the sound plays only if the actor was not yet marked as inside.
void zanWorldLocal::TriggerRemoteEvent(zanActor *actor) {
    if (actor == nullptr || zanGame::cWorldActors == nullptr) {
        return;
    }
    zanWorldObject *body = zanGame::cWorldActors->Body(actor);
    if (body->sector == nullptr || body->sector->area == nullptr) {
        return;
    }
    const mapArea_t &area = *body->sector->area;
    if (!(area.flags & AAF_EVENT)) {
        // Clearing the mark on the way out lets the area's sound play again at the next entry.
        zanGame::cWorldActors->SetInEventArea(actor, false);
        return;
    }
    if ((area.flags & AAF_EVENTSOUND) && !zanGame::cWorldActors->InEventArea(actor)) {
        body->PlaySoundWithLookupID(area.args[1]);
    }
    // Read before the triggers run: their scripts may change the area's args.
    const int tid = area.args[3];
    // The same number serves twice: first as the tag of actors to trigger, then, if none of them
    // reacted, as the number of a map script.
    if (!TriggerActorsByTID(actor, tid) && zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->CallMapScript(tid, actor);
    }
    // Set last, because the sound test above needs the state from before this call.
    zanGame::cWorldActors->SetInEventArea(actor, true);
}

bool zanWorldLocal::TriggerActorsByTID(zanWorldObject *activator, int tid) {
    if (zanGame::cWorldActors == nullptr || zanGame::cLocal == nullptr) {
        return false;
    }
    // A trigger runs the actor's activation and its script, which may spawn, remove or trigger
    // other actors: the matches are collected first, each held by a reference, and triggered
    // after the walk, skipping those removed meanwhile.
    zanArray<zanActor *> matches;
    zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
    for (zanLinklist<zanGameObject> *node = list.Next(); node != &list; node = node->Next()) {
        zanActor *actor = zanGame::cWorldActors->TaggedActor(node->Owner(), tid, -1);
        // The activator never triggers itself, even when it carries the same tag.
        if (actor == nullptr || node->Owner() == activator || node->Owner()->IsStale()) {
            continue;
        }
        // Paired with the RemoveRef below, which must run for each collected actor, triggered or
        // not.
        node->Owner()->AddRef();
        matches.Push(actor);
    }
    bool triggered = false;
    for (unsigned i = 0; i < matches.Length(); i++) {
        zanWorldObject *body = zanGame::cWorldActors->Body(matches[i]);
        // Staleness is tested again here, since an earlier trigger in this loop may have removed
        // this actor.
        if (!body->IsStale() && zanGame::cWorldActors->Trigger(matches[i], activator)) {
            triggered = true;
        }
        // The reference may be the last one, so the body must not be used after this.
        body->RemoveRef();
    }
    return triggered;
}

// Passes the actor on as its body. Without an activator the object is null and no match is left
// out.
bool zanWorldLocal::TriggerActorsByTID(zanActor *activator, int tid) {
    zanWorldObject *object = activator != nullptr && zanGame::cWorldActors != nullptr
                                 ? zanGame::cWorldActors->Body(activator)
                                 : nullptr;
    return TriggerActorsByTID(object, tid);
}

// The blast itself hurts actors, which live in the rooms above: they apply it.
void zanWorldLocal::EmitExplosion(zanWorldObject *source, zanVec3 &origin, float radius, zanDict *damage) {
    if (source == nullptr || damage == nullptr || source->sector == nullptr || !damage->GetBool("bExplode") ||
        zanGame::cWorldActors == nullptr) {
        return;
    }
    // A radius of 0 is the definition's, in its units of 10.24.
    if (radius == 0.0f) {
        float units = source->radius;
        // The source's own radius stands in when the definition gives none, and it is scaled too:
        // 5 units become 51.2.
        damage->GetFloat("radius", units, source->radius);
        radius = units * 10.24f;
    }
    zanGame::cWorldActors->Explode(source, origin, radius, damage);
}

// Looks the damage definition up by name; a null result makes the other overload return without a
// blast.
void zanWorldLocal::EmitExplosion(zanWorldObject *source, zanVec3 &origin, float radius,
                                  const zanStr &damageName) {
    zanDict *damage =
        zanGame::cLocal != nullptr ? zanGame::cLocal->Defs().defDamageInfo.GetEntry(damageName) : nullptr;
    EmitExplosion(source, origin, radius, damage);
}

zanCvar zanWorld::cvarEnvironmentSounds("g_environmentsounds", CVF_BOOL | CVF_CONFIG, "1",
                                        "Play random environment sfx throughout level");

// Now and then plays one random sound from the set that the sector's area names. Each call within
// the time window rolls again.
void zanWorldLocal::PlayEnvironmentSounds(sector_t *sector) {
    if (!cvarEnvironmentSounds.GetBool() || sector == nullptr || sector->area == nullptr) {
        return;
    }
    // Only during the first 30 ms of every 900 ms.
    if (zan::cSession == nullptr || (zan::cSession->GetElapsedMS() / 30) % 30 != 0) {
        return;
    }
    // The sounds play around the listener, the player's body.
    zanWorldObject *body = zanGame::PlayerBody();
    if (body == nullptr || zanGame::cLocal == nullptr || zanGame::cSoundShaders == nullptr) {
        return;
    }
    const zanArray<environmentInfo_t> &table = zanGame::cLocal->Defs().environments;
    const int set = sector->area->ambienceSet;
    // Sets are numbered from 1, with 0 for none, so set 1 is table entry 0.
    if (set == 0 || static_cast<unsigned>(set) > table.Length()) {
        return;
    }
    const environmentInfo_t &entry = table[static_cast<unsigned>(set - 1)];
    // randomFactor is a chance in percent: 25 lets the rolls 0 to 24 through. The empty list must
    // be ruled out here, as its length is the divisor of the next pick.
    if (entry.sounds.Length() == 0 || zanRand::SysRand() % 100 >= entry.randomFactor) {
        return;
    }
    const zanStr &sound = entry.sounds[static_cast<unsigned>(zanRand::SysRand()) % entry.sounds.Length()];
    const float volume = zanRand::Range(0.5f, 0.8f);
    const float r = zanRand::Range(0.5f, 1.0f);
    zanVec3 dir;
    dir.x = zanRand::CFloat();
    dir.y = zanRand::CFloat();
    dir.z = zanRand::CFloat();
    // Scales the random vector to length 1, so that r alone sets the size of the sphere used
    // below.
    dir *= zanMath::InvSqrt(dir.UnitSq());
    // Picks a point on a sphere of radius r whose centre is raised by 1 - r, in units of 819.2.
    // With r = 0.5 the heights run from 0 to 1, with r = 1 from -1 to 1, so the sounds lean upward
    // and stay within 819.2 of the body.
    const zanVec3 at = body->vOrigin + zanVec3(dir.x * r, dir.y * r, (dir.z - 1.0f) * r + 1.0f) * 819.2f;
    zanGame::cSoundShaders->PlaySound(sound, volume, nullptr, at, true, true);
}

// Asks for the area's music when it differs from the remembered index, so an unchanged index below
// 128 is not requested again.
void zanWorldLocal::CheckMusic(sector_t *sector) {
    // Under water the dive's own piece plays; forgetting the area's makes surfacing start it again.
    if (zanGame::cPlayer != nullptr && zanGame::cPlayer->BodyUnderwater()) {
        lastMusic = 255;
        return;
    }
    if (sector == nullptr || sector->area == nullptr || zanGame::cLocal == nullptr) {
        return;
    }
    // The remembered index is signed and the area's unsigned, so 128 and above never match: 255
    // stops the music again every tic and 254 asks for the previous piece every tic.
    const int wanted = sector->area->musicIndex;
    if (static_cast<int8_t>(lastMusic) != wanted) {
        lastMusic = sector->area->musicIndex;
        zanGame::cLocal->PlayMusic(static_cast<int8_t>(lastMusic));
    }
}

void zanWorldLocal::UpdateStaticMeshColors(bool) {
    // The meshes' models belong to the renderer's model manager, which colours them.
}

// Starts a flood: empties the work list, opens a new pass of visit stamps and enters the start
// sector as already visited. False for a sector outside the level, with the list untouched. The
// list and stamps are members shared by the floods, so one flood must not start inside another.
bool zanWorldLocal::BeginFlood(sector_t *start) {
    const int index = SectorIndex(start);
    if (index < 0) {
        return false;
    }
    floodStack.Reset();
    floodStamps.BeginPass(numSectors);
    floodStamps.Visit(index);
    floodStack.Set(start);
    return true;
}

// Moves the floor of the connected part of the start's area to height h. The vertices are shared
// by pointer, so a moved corner also tilts the sectors of other areas that use it; their planes
// are rebuilt as well.
void zanWorldLocal::ChangeSectorHeight(sector_t *start, float h) {
    if (!BeginFlood(start)) {
        return;
    }
    sceneRevision++;
    // The list grows while it is walked, so its count is read anew on each turn.
    for (unsigned i = 0; i < floodStack.Count(); i++) {
        sector_t *s = floodStack[i];
        BuildSectorPlanes(*s);
        // FillSector passes this mark to the scene as noMeshVisibility.
        s->bFloorMoved = true;
        for (sector_t *n : s->neighbor) {
            if (n == nullptr) {
                continue;
            }
            BuildSectorPlanes(*n);
            n->bFloorMoved = true;
            bool sharesCorner = false;
            for (const mapVertex_t *a : n->vertex) {
                // Corners are compared as pointers, and against the start sector rather than s.
                // This carries the flood around the start's corners, even into sectors that share
                // no edge with it or belong to another area.
                for (const mapVertex_t *b : start->vertex) {
                    sharesCorner = sharesCorner || a == b;
                }
            }
            if (sharesCorner && floodStamps.Visit(SectorIndex(n))) {
                floodStack.Set(n);
            }
        }
        bool level = true;
        for (const mapVertex_t *c : s->vertex) {
            level = level && zanMath::Fabs(c->z - h) < 0.00001f;
        }
        // A sector already at h, or one of another area, keeps its corners and spreads the flood
        // no further than the corner rule above.
        if (level || s->area != start->area) {
            continue;
        }
        for (int k = 0; k < 3; k++) {
            s->vertex[k]->z = h;
            sector_t *n = s->neighbor[k];
            if (n != nullptr && floodStamps.Visit(SectorIndex(n))) {
                floodStack.Set(n);
            }
        }
        // Standing actors follow the floor once actors exist; world objects keep their place.
    }
}

void zanWorldLocal::ChangeSectorHeight(int sector, float height) {
    ChangeSectorHeight(SectorAt(sector), height);
}

// Changes the bits in the sectors that can be reached from the start without leaving its area. A
// separate patch of the same area keeps its sectors' own flags, though the shared area flags
// change.
void zanWorldLocal::FloodMatchingAreaFlags(sector_t *start, unsigned bits, bool set) {
    if (!BeginFlood(start)) {
        return;
    }
    NoteFlagsChange();
    for (unsigned i = 0; i < floodStack.Count(); i++) {
        sector_t *s = floodStack[i];
        ChangeSectorFlags(s, bits, set);
        for (sector_t *n : s->neighbor) {
            if (n != nullptr && n->area == start->area && floodStamps.Visit(SectorIndex(n))) {
                floodStack.Set(n);
            }
        }
    }
}

void zanWorldLocal::FloodMatchingAreaFlags(int sector, unsigned bits, bool set) {
    FloodMatchingAreaFlags(SectorAt(sector), bits, set);
}

// Spreads over connected sectors that have at least one of the bits, across area borders. The test
// reads the sectors' 16-bit flags, so higher bits alone start nothing.
void zanWorldLocal::FloodFillAreaFlags(sector_t *start, unsigned bits, bool set) {
    // Each sector is taken once, so the list stays within the level's sector count. The region
    // covered is the same in any visiting order.
    if (SectorIndex(start) < 0 || !HasFlags(start, bits) || !BeginFlood(start)) {
        return;
    }
    NoteFlagsChange();
    for (unsigned i = 0; i < floodStack.Count(); i++) {
        sector_t *s = floodStack[i];
        for (sector_t *n : s->neighbor) {
            if (n != nullptr && HasFlags(n, bits) && floodStamps.Visit(SectorIndex(n))) {
                floodStack.Set(n);
            }
        }
        // Clearing the bits here cannot cut the flood short: this sector is already stamped, and
        // those not yet visited still have their own flags.
        ChangeSectorFlags(s, bits, set);
    }
}

void zanWorldLocal::FloodFillAreaFlags(int sector, unsigned bits, bool set) {
    FloodFillAreaFlags(SectorAt(sector), bits, set);
}

// Starts from the sector whose floor is closest below p; with none there, nothing changes.
void zanWorldLocal::FloodFillAreaFlags(const zanVec3 &p, unsigned bits, bool set) {
    sector_t *s = FindNextClosestSector(nullptr, p);
    if (s != nullptr) {
        FloodFillAreaFlags(s, bits, set);
    }
}

// Changes the area's flags alone. The sectors' own 16-bit flags stay as they are, so
// FloodFillAreaFlags does not notice the change.
void zanWorldLocal::ChangeAreaFlag(int area, unsigned bits, bool set) {
    if (area < 0 || uint32_t(area) >= numAreas) {
        return;
    }
    areas[area].flags = set ? (areas[area].flags | bits) : (areas[area].flags & ~bits);
    NoteFlagsChange();
}

// Called when flags change. A flagsRevision of 0 stays 0; another value is replaced by a new one.
void zanWorldLocal::NoteFlagsChange() {
    sceneRevision++;
    if (flagsRevision != 0) {
        flagsRevision = NewFlagsRevision();
    }
}

unsigned zanWorldLocal::GetAreaFlags(int area) const {
    return area >= 0 && uint32_t(area) < numAreas ? areas[area].flags : 0;
}

void zanWorldLocal::ChangeAreaWaterHeight(int area, float height) {
    if (area >= 0 && uint32_t(area) < numAreas) {
        areas[area].waterHeight = height;
        // The scene's areas hold a copy of the water height, so this counts as a scene change.
        sceneRevision++;
    }
}

// An area has six args, 0 to 5; an area or arg out of range reads as 0.
int zanWorldLocal::GetAreaArg(int area, int arg) const {
    if (area < 0 || uint32_t(area) >= numAreas || arg < 0 || arg > 5) {
        return 0;
    }
    return areas[area].args[arg];
}

// Leaves sceneRevision alone, since SceneArea copies no args.
void zanWorldLocal::ChangeAreaArg(int area, int arg, short value) {
    if (area >= 0 && uint32_t(area) < numAreas && arg >= 0 && arg <= 5) {
        areas[area].args[arg] = value;
    }
}

// Clears the bits but keeps the mask's size.
void zanWorldLocal::ClearSectorPVS() {
    if (sectorPVS.GetSize() > 0) {
        memset(sectorPVS.GetMask(), 0, sectorPVS.GetSize());
    }
}

void zanWorldLocal::MarkSectorInPVS(int sector) {
    if (sectorPVS.GetSize() > 0) {
        sectorPVS.Set(sector);
    }
}

void zanWorldLocal::MarkSectorInPVS(sector_t *sector) {
    MarkSectorInPVS(SectorIndex(sector));
}

// An index outside the level counts as not marked, and the mask is not read for it.
bool zanWorldLocal::SectorInPVS(int sector) {
    return sector >= 0 && uint32_t(sector) < numSectors && sectorPVS.Test(sector);
}

bool zanWorldLocal::SectorInPVS(sector_t *sector) {
    return SectorInPVS(SectorIndex(sector));
}

// Gives the first sector's row, with stride as the bytes per sector; null and 0 without a set. The
// bytes still belong to the visibility set.
const uint8_t *zanWorldLocal::MeshVisibilityRows(int &stride) const {
    stride = visibilitySet != nullptr ? visibilitySet->GetChunkSize() : 0;
    return visibilitySet != nullptr ? visibilitySet->GetChunk(nullptr) : nullptr;
}

// Reads the mesh's bit in the sector's row. Where the set has no answer, the mesh counts as
// visible, so missing data never hides one.
bool zanWorldLocal::CheckMeshVisibility(sector_t *sector, staticMesh_t *mesh) {
    const int index = SectorIndex(sector);
    if (sector == nullptr || visibilitySet == nullptr || mesh == nullptr) {
        return true;
    }
    if (index < 0 || mesh->index < 0) {
        return true;
    }
    const int stride = visibilitySet->GetChunkSize();
    // Widened to 64 bits so that the product cannot overflow an int on a large level.
    const unsigned char *bits = visibilitySet->GetChunk(nullptr) + int64_t(index) * stride;
    if (mesh->index / 8 >= stride) {
        return true;
    }
    // With a stride of 4, sector 2 and mesh 13 read byte 2 * 4 + 1 = 9 of the set, bit 5.
    return (bits[mesh->index / 8] >> (mesh->index % 8)) & 1;
}

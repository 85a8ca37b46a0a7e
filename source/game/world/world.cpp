// Map loading and unloading. Every block is checked before it is used: a count, a record size
// (at least the record the reader takes, and all records inside the block), an index into
// another array, a text's terminator. A map that fails a check is refused with the warning of
// the reader that found it, and nothing of it stays loaded.
#include "game/world/worldLocal.h"

#include "core/qar/pakFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/base/hubProgress.h"
#include "game/world/actorFactoryInterface.h"
#include "renderer/material.h"
#include "renderer/model.h"
#include "rhi/rhi.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

static_assert(std::endian::native == std::endian::little, "actor placements are kept as their file bytes");

namespace {

zanWorldLocal worldLocal;

float F32(const unsigned char *p) {
    uint32_t bits = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

uint32_t U32(const unsigned char *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The farthest a map's positions and boxes reach from the origin: far beyond any level the tools
// make, and near enough that every sum, difference and cell number made of them stays finite
// and fits an int.
constexpr float MAX_MAP_COORDINATE = 1048576.0f;

// A finite position or extent of a map; a NaN fails too.
bool InMapRange(float value) {
    return value >= -MAX_MAP_COORDINATE && value <= MAX_MAP_COORDINATE;
}

bool InMapRange(const zanVec3 &v) {
    return InMapRange(v.x) && InMapRange(v.y) && InMapRange(v.z);
}

bool IsFinite(const zanVec4 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool IsFinite(const zanPlane &p) {
    return std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.d);
}

int16_t I16(const unsigned char *p) {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

// The records of one data-set block.
struct records_t {
    unsigned char *data = nullptr;
    int stride = 0;
    int count = 0;

    unsigned char *At(int i) const { return data + int64_t(i) * stride; }
};

// A block of the archive; null when the archive has no such block.
unsigned char *Block(zanArchive &archive, int block, int *size) {
    if (!archive.IsValid() || block < 0 || block >= archive.GetBlockCount()) {
        return nullptr;
    }
    return archive.GetChunk(block, size);
}

// The block as a data set whose records hold at least minSize bytes each.
bool Records(zanArchive &archive, int block, int minSize, records_t &out) {
    int size = 0;
    unsigned char *chunk = Block(archive, block, &size);
    if (chunk == nullptr || size < 8) {
        return false;
    }
    const int64_t stride = int32_t(U32(chunk));
    const int64_t count = int32_t(U32(chunk + 4));
    if (stride < 0 || count < 0 || 8 + stride * count > size || (count > 0 && stride < minSize)) {
        return false;
    }
    out.data = chunk + 8;
    out.stride = int(stride);
    out.count = int(count);
    return true;
}

// Record 0 of a text data set, when it has one; false for a text without its terminator.
bool Text(const records_t &set, const char **text) {
    *text = nullptr;
    if (set.stride <= 0 || set.count <= 0) {
        return true;
    }
    if (memchr(set.data, 0, size_t(set.stride)) == nullptr) {
        return false;
    }
    *text = reinterpret_cast<const char *>(set.data);
    return true;
}

// A nested archive in a block: wrapped, never copied.
zanArchive Nested(zanArchive &archive, int block) {
    int size = 0;
    unsigned char *chunk = Block(archive, block, &size);
    if (chunk == nullptr) {
        return zanArchive();
    }
    return zanArchive(chunk, size_t(size));
}

template <class T> T *ZoneArray(uint32_t count) {
    T *array = static_cast<T *>(zanCalloc(size_t(count) * sizeof(T), zan::hb_world));
    for (uint32_t i = 0; i < count; i++) {
        ::new (static_cast<void *>(&array[i])) T();
    }
    return array;
}

} // namespace

zanWorld *zanGame::cWorld = nullptr;

zanWorld &zanGameWorld::World() {
    return worldLocal;
}

bool sector_t::Contains(float x, float y) const {
    for (const zanLine &e : edge) {
        if ((x - e.a.x) * e.dir.y - (y - e.a.y) * e.dir.x < 0.0f) {
            return false;
        }
    }
    return true;
}

zanQuat staticMesh_t::NormalizedRotation(const zanQuat &stored) {
    zanQuat q = stored;
    if (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w != 0.0f) {
        q.Normalize();
    }
    return q;
}

zanMatrix staticMesh_t::PlacementTransform(const zanVec3 &origin, const zanVec3 &scale,
                                           const zanQuat &rotation) {
    const zanMatrix turn(rotation);
    const float factor[3] = {scale.x, scale.y, scale.z};
    zanMatrix m;
    for (int row = 0; row < 3; row++) {
        for (int col = 0; col < 3; col++) {
            m[row * 4 + col] = turn[col * 4 + row] * factor[row];
        }
        m[row * 4 + 3] = 0.0f;
    }
    m[12] = origin.x;
    m[13] = origin.y;
    m[14] = origin.z;
    m[15] = 1.0f;
    return m;
}

zanWorldLocal::~zanWorldLocal() {
    // The process ends with _exit; only a test's own world gets here.
    sectorTree.Free();
    actorBuckets.Free();
    areaTree.Free();
    delete visibilitySet;
    delete archive;
}

void zanWorldLocal::BuildSectorPlanes(sector_t &s) {
    for (int i = 0; i < 3; i++) {
        const zanVec3 end = s.EdgeTo(i)->Floor();
        zanVec3 normal = (end - s.EdgeFrom(i)->Floor()).Cross(zanVec3::vecUp);
        normal.Normalize();
        s.wallPlane[i] = zanPlane(normal, end);
    }
    s.floorPlane = zanPlane(s.vertex[0]->Floor(), s.vertex[1]->Floor(), s.vertex[2]->Floor());
}

// The largest map file read: the biggest level the tools make is a few megabytes, and a damaged
// or hostile package must not make the load allocate up to the file system's own limit.
static constexpr uint64_t MAX_MAP_FILE_SIZE = static_cast<uint64_t>(64) << 20;

bool zanWorldLocal::LoadMap(const char *path, mapPersistData_t *persist) {
    // Objects of a level still loaded point into its trees and sectors.
    UnloadMap();
    bLoaded = false;
    if (path == nullptr) {
        path = "";
    }
    const uint64_t size = zan::cPakFiles->OpenFile(path, &fileBuffer, zan::hb_world, MAX_MAP_FILE_SIZE);
    if (size == zanPakFile::nosize && zan::cPakFiles->FileExists(path)) {
        // The file system has said why (too large, damaged).
        zan::cLog->Warning("zanWorld::LoadMap - %s not loaded\n", path);
        ReleaseLevel();
        return false;
    }
    if (size == zanPakFile::nosize || size == 0) {
        zan::cLog->Warning("zanWorld::LoadMap - %s not found\n", path);
        ReleaseLevel();
        return false;
    }
    return LoadFileBuffer(path, size_t(size), persist);
}

bool zanWorldLocal::LoadMapFromMemory(const char *name, const unsigned char *data, size_t size,
                                      mapPersistData_t *persist) {
    UnloadMap();
    if (data == nullptr || size == 0) {
        zan::cLog->Warning("zanWorld::LoadMap - %s not found\n", name);
        return false;
    }
    fileBuffer = static_cast<unsigned char *>(zanMalloc(size, zan::hb_world));
    memcpy(fileBuffer, data, size);
    return LoadFileBuffer(name, size, persist);
}

bool zanWorldLocal::LoadFileBuffer(const char *path, size_t size, mapPersistData_t *persist) {
    const zanArchive image(fileBuffer, size);
    if (!image.IsValid() || image.GetBlockCount() < 7) {
        zan::cLog->Warning("zanWorld::LoadMap - %s is not a map file\n", path);
        ReleaseLevel();
        return false;
    }
    archive = new zanArchive(image);
    if (!ReadSun() || !ReadMapText()) {
        zan::cLog->Warning("zanWorld::LoadMap - %s is not a map file\n", path);
        ReleaseLevel();
        return false;
    }
    struct step_t {
        bool (zanWorldLocal::*load)();
        const char *reason;
    };
    static const step_t steps[] = {
        {&zanWorldLocal::LoadVertices, "invalid vertices"},
        {&zanWorldLocal::LoadAreas, "invalid areas"},
        {&zanWorldLocal::LoadSectors, "invalid sectors"},
        {&zanWorldLocal::LoadGridBounds, "invalid grid bounds"},
        {&zanWorldLocal::LoadStaticMeshes, "invalid static meshes"},
    };
    for (const step_t &step : steps) {
        if (!(this->*step.load)()) {
            zan::cLog->Warning("zanWorld::LoadMap - %s: %s\n", path, step.reason);
            ReleaseLevel();
            return false;
        }
    }
    LoadVisibilitySet();
    BuildAreaNodes();
    BuildSectorNodes();
    sectorPVS.Init(int(numSectors));
    if (!LoadActors()) {
        zan::cLog->Warning("zanWorld::LoadMap - %s: invalid actors\n", path);
        ReleaseLevel();
        return false;
    }
    zanFree(fileBuffer);
    fileBuffer = nullptr;
    ApplyPersistentMasks(persist);
    flagsRevision = NewFlagsRevision();
    bLoaded = true;
    return true;
}

uint32_t zanWorldLocal::NewFlagsRevision() {
    static uint32_t last = 0;
    last = last == UINT32_MAX ? 1 : last + 1;
    return last;
}

void zanWorld::ApplyPersistentMasks(mapPersistData_t *persist) {
    if (persist == nullptr) {
        return;
    }
    // A mask that has bytes already (an earlier visit, a loaded save) keeps them.
    if (persist->mappedSectors.GetSize() == 0 && numSectors > 0) {
        persist->mappedSectors.Init(int(numSectors));
    }
    if (persist->actors.GetSize() == 0 && numMapActors > 0) {
        persist->actors.Init(int(numMapActors));
    }
    for (uint32_t i = 0; i < numSectors; i++) {
        if (persist->mappedSectors.Test(int(i))) {
            sectors[i].flags = int16_t(uint16_t(sectors[i].flags) | AAF_MAPPED);
        }
    }
}

bool zanWorldLocal::ReadSun() {
    zanArchive sun = Nested(*archive, 1);
    if (!sun.IsValid() || sun.GetBlockCount() < 3) {
        return false;
    }
    int sizes[3] = {0, 0, 0};
    const unsigned char *chunks[3];
    static const int needed[3] = {12, 16, 16};
    for (int i = 0; i < 3; i++) {
        chunks[i] = Block(sun, i, &sizes[i]);
        if (chunks[i] == nullptr || sizes[i] < needed[i]) {
            return false;
        }
    }
    sunDirection = zanVec4(F32(chunks[0]), F32(chunks[0] + 4), F32(chunks[0] + 8), 1.0f);
    sunLightColor = zanVec4(F32(chunks[1]), F32(chunks[1] + 4), F32(chunks[1] + 8), F32(chunks[1] + 12));
    sunAmbientColor = zanVec4(F32(chunks[2]), F32(chunks[2] + 4), F32(chunks[2] + 8), F32(chunks[2] + 12));
    return IsFinite(sunDirection) && IsFinite(sunLightColor) && IsFinite(sunAmbientColor);
}

bool zanWorldLocal::ReadMapText() {
    records_t set;
    const char *text = nullptr;
    if (!Records(*archive, 2, 0, set) || !Text(set, &text)) {
        return false;
    }
    mapText = text != nullptr ? text : "";
    return true;
}

bool zanWorldLocal::LoadVertices() {
    zanArchive geometry = Nested(*archive, 3);
    records_t set;
    if (geometry.GetBlockCount() < 3 || !Records(geometry, 0, 16, set) || set.count == 0) {
        return false;
    }
    numVertices = uint32_t(set.count);
    vertices = ZoneArray<mapVertex_t>(numVertices);
    for (int i = 0; i < set.count; i++) {
        const unsigned char *r = set.At(i);
        vertices[i] = {F32(r), F32(r + 4), F32(r + 8), F32(r + 12)};
        if (!InMapRange(vertices[i].Floor()) || !InMapRange(vertices[i].ceilingZ)) {
            return false;
        }
    }
    return true;
}

bool zanWorldLocal::LoadAreas() {
    zanArchive geometry = Nested(*archive, 3);
    records_t set;
    if (!Records(geometry, 1, 62, set) || set.count == 0) {
        return false;
    }
    numAreas = uint32_t(set.count);
    areas = ZoneArray<mapArea_t>(numAreas);
    int16_t numbered = 0;
    for (int i = 0; i < set.count; i++) {
        const unsigned char *r = set.At(i);
        mapArea_t &a = areas[i];
        a.flags = U32(r);
        memcpy(a.fogColor, r + 4, 4);
        memcpy(a.waterFogColor, r + 8, 4);
        a.fogFar = F32(r + 12);
        a.waterFogFar = F32(r + 16);
        a.fogNear = F32(r + 20);
        a.waterFogNear = F32(r + 24);
        a.waterHeight = F32(r + 28);
        a.skyHeight = F32(r + 32);
        a.unusedWord = U32(r + 36);
        a.fogTransitionTime = F32(r + 40);
        const float times[] = {a.fogFar,      a.waterFogFar, a.fogNear,          a.waterFogNear,
                               a.waterHeight, a.skyHeight,   a.fogTransitionTime};
        for (const float t : times) {
            if (!std::isfinite(t)) {
                return false;
            }
        }
        for (int k = 0; k < 6; k++) {
            a.args[k] = I16(r + 44 + 2 * k);
        }
        a.footstepType = r[56];
        a.wallImpactType = r[57];
        a.ambienceSet = r[58];
        a.automapColor = r[59];
        a.musicIndex = r[60];
        a.meshMask = r[61];
        if (a.flags & AAF_NUMBERED) {
            a.args[5] = numbered++;
        }
    }
    return true;
}

bool zanWorldLocal::LoadSectors() {
    zanArchive geometry = Nested(*archive, 3);
    records_t set;
    if (numVertices == 0 || numAreas == 0 || !Records(geometry, 2, 16, set) || set.count == 0) {
        return false;
    }
    // Every index is checked before anything is built, so a refused map builds no sector.
    for (int i = 0; i < set.count; i++) {
        const unsigned char *r = set.At(i);
        const int area = I16(r);
        if (area < 0 || uint32_t(area) >= numAreas) {
            return false;
        }
        for (int k = 0; k < 3; k++) {
            const int v = I16(r + 4 + 2 * k);
            const int n = I16(r + 10 + 2 * k);
            if (v < 0 || uint32_t(v) >= numVertices || n >= set.count) {
                return false;
            }
        }
    }
    numSectors = uint32_t(set.count);
    sectors = static_cast<sector_t *>(zanCalloc(size_t(numSectors) * sizeof(sector_t), zan::hb_world));
    zanArray<sector_t *> candidates;
    for (int i = 0; i < set.count; i++) {
        sector_t &s = *::new (static_cast<void *>(&sectors[i])) sector_t();
        sectorsBuilt++;
        const unsigned char *r = set.At(i);
        const int area = I16(r);
        s.area = &areas[area];
        s.flags = I16(r + 2);
        for (int k = 0; k < 3; k++) {
            s.vertex[k] = &vertices[I16(r + 4 + 2 * k)];
        }
        for (int k = 0; k < 3; k++) {
            const int16_t n = I16(r + 10 + 2 * k);
            s.neighborIndex[k] = n;
            s.neighbor[k] = n >= 0 ? &sectors[n] : nullptr;
        }
        for (int k = 0; k < 3; k++) {
            const mapVertex_t *a = s.EdgeFrom(k);
            const mapVertex_t *b = s.EdgeTo(k);
            s.edge[k] = zanLine(a->x, a->y, b->x, b->y);
        }
        s.automapGroup = set.stride == 18 ? I16(r + 16) : int16_t(area);
        BuildSectorPlanes(s);
        const zanPlane up(s.vertex[0]->Ceiling(), s.vertex[1]->Ceiling(), s.vertex[2]->Ceiling());
        s.ceilingPlane = zanPlane(-up.a, -up.b, -up.c, -up.d);
        // A sector without an area (its corners in one line) has no planes to stand on.
        if (!IsFinite(s.floorPlane) || !IsFinite(s.ceilingPlane) || !IsFinite(s.wallPlane[0]) ||
            !IsFinite(s.wallPlane[1]) || !IsFinite(s.wallPlane[2])) {
            return false;
        }
        for (const mapVertex_t *c : s.vertex) {
            s.bounds.AddPoint(c->Floor());
        }
        if ((s.area->flags & AAF_ONESIDED) && (s.flags & AAF_ONESIDED)) {
            candidates.Push(&s);
        }
    }
    LinkSectorBridges(candidates);
    return true;
}

void zanWorldLocal::LinkSectorBridges(const zanArray<sector_t *> &candidates) {
    int linked = 0;
    for (uint32_t si = 0; si < numSectors; si++) {
        sector_t &s = sectors[si];
        for (unsigned ci = 0; ci < candidates.Length(); ci++) {
            sector_t &t = *candidates[ci];
            if (!(t.flags & AAF_ONESIDED)) {
                continue;
            }
            if (s.flags & AAF_CEILING) {
                bool under = true;
                for (const mapVertex_t *tc : t.vertex) {
                    bool covered = false;
                    for (const mapVertex_t *sc : s.vertex) {
                        covered = covered || sc->ceilingZ > tc->z;
                    }
                    under = under && covered;
                }
                if (!under) {
                    continue;
                }
            }
            if (s.bounds.min.x > t.bounds.max.x || t.bounds.min.x > s.bounds.max.x ||
                s.bounds.min.y > t.bounds.max.y || t.bounds.min.y > s.bounds.max.y) {
                continue;
            }
            bool related = s.neighbor[0] == &t || s.neighbor[1] == &t || s.neighbor[2] == &t;
            for (const mapVertex_t *sc : s.vertex) {
                for (const mapVertex_t *tc : t.vertex) {
                    related = related || sc == tc;
                }
            }
            if (related) {
                continue;
            }
            bool link = false;
            for (int i = 0; i < 3 && !link; i++) {
                for (int j = 0; j < 3 && !link; j++) {
                    link = s.edge[i].IntersectsLineInfinite(t.edge[j], nullptr) ||
                           (s.Contains(t.edge[j].a.x, t.edge[j].a.y) &&
                            s.Contains(t.edge[j].b.x, t.edge[j].b.y));
                }
            }
            if (link) {
                s.bridges.Push(&t);
                linked++;
            }
        }
    }
    zan::cLog->DPrintf("zanWorld::LinkSectorBridges: %i bridges linked\n", linked);
}

bool zanWorldLocal::LoadGridBounds() {
    zanArchive grid = Nested(*archive, 4);
    records_t size;
    records_t mins;
    records_t maxs;
    if (grid.GetBlockCount() < 3 || !Records(grid, 0, 4, size) || size.count == 0 ||
        !Records(grid, 1, 8, mins) || !Records(grid, 2, 8, maxs) || mins.count == 0 ||
        mins.count != maxs.count) {
        return false;
    }
    gridColumns = I16(size.At(0));
    gridRows = I16(size.At(0) + 2);
    if (gridColumns < 1 || gridRows < 1) {
        return false;
    }
    numGridCells = uint32_t(mins.count);
    gridCells = ZoneArray<mapGridBound_t>(numGridCells);
    for (int i = 0; i < mins.count; i++) {
        mapGridBound_t &c = gridCells[i];
        c.bounds = zanBound(zanVec3(F32(mins.At(i)), F32(mins.At(i) + 4), -1000.0f),
                            zanVec3(F32(maxs.At(i)), F32(maxs.At(i) + 4), 1000.0f));
        if (!InMapRange(c.bounds.min) || !InMapRange(c.bounds.max)) {
            return false;
        }
        c.numMeshes = 0;
        c.meshes = nullptr;
        c.bDrawn = false;
    }
    return true;
}

// Models need the renderer's GPU objects: without a render state (a headless run) the level
// loads with no models, and the meshes keep only their paths.
zanVantorModel *zanWorldLocal::LoadMeshModel(const char *path) {
    if (zanRHI::cState == nullptr || zanRender::cModels == nullptr) {
        return nullptr;
    }
    zanVantorModel *model = zanRender::cModels->Load(path, false);
    if (model != nullptr) {
        model->AddReference();
    }
    return model;
}

bool zanWorldLocal::LoadStaticMeshes() {
    numStaticMeshes = 0;
    // The level's models name their materials in a few files: each is read once for them all.
    const zanMaterialBatch batch;
    zanArchive cells = Nested(*archive, 5);
    if (numGridCells == 0 || !cells.IsValid() || uint32_t(cells.GetBlockCount()) != numGridCells) {
        return false;
    }
    zanBound all;
    for (uint32_t ci = 0; ci < numGridCells; ci++) {
        zanArchive cell = Nested(cells, int(ci));
        if (!cell.IsValid()) {
            return false;
        }
        if (cell.GetBlockCount() == 0) {
            continue;
        }
        records_t set;
        zanArchive names = Nested(cell, 1);
        if (!Records(cell, 0, 88, set) || !names.IsValid() || names.GetBlockCount() < set.count) {
            return false;
        }
        mapGridBound_t &c = gridCells[ci];
        if (set.count == 0) {
            continue;
        }
        c.numMeshes = uint32_t(set.count);
        c.meshes = ZoneArray<staticMesh_t>(c.numMeshes);
        c.bounds.min.z = zanMath::infinity;
        c.bounds.max.z = -zanMath::infinity;
        for (int j = 0; j < set.count; j++) {
            const unsigned char *r = set.At(j);
            records_t nameSet;
            const char *name = nullptr;
            if (!Records(names, j, 0, nameSet) || !Text(nameSet, &name)) {
                return false;
            }
            staticMesh_t &m = c.meshes[j];
            m.origin = zanVec3(F32(r), F32(r + 4), F32(r + 8));
            m.scale = zanVec3(F32(r + 12), F32(r + 16), F32(r + 20));
            m.rotation.x = F32(r + 24);
            m.rotation.y = F32(r + 28);
            m.rotation.z = F32(r + 32);
            m.rotation.w = F32(r + 36);
            m.bounds = zanBound(zanVec3(F32(r + 40), F32(r + 44), F32(r + 48)),
                                zanVec3(F32(r + 52), F32(r + 56), F32(r + 60)));
            m.textureNumber = static_cast<int32_t>(U32(r + 64));
            m.flags = U32(r + 68);
            m.unusedWord = U32(r + 72);
            m.cylinderRadius = F32(r + 76);
            m.cylinderHeight = F32(r + 80);
            m.drawMask = U32(r + 84);
            if (!InMapRange(m.origin) || !InMapRange(m.scale) || !InMapRange(m.bounds.min) ||
                !InMapRange(m.bounds.max) || !InMapRange(m.cylinderRadius) || !InMapRange(m.cylinderHeight) ||
                !IsFinite(zanVec4(m.rotation.x, m.rotation.y, m.rotation.z, m.rotation.w))) {
                return false;
            }
            m.modelName = name != nullptr ? name : "";
            m.model = LoadMeshModel(m.modelName);
            m.rotation = staticMesh_t::NormalizedRotation(m.rotation);
            m.transform = staticMesh_t::PlacementTransform(m.origin, m.scale, m.rotation);
            m.bounds = m.bounds + m.origin;
            m.index = numStaticMeshes++;
            all.AddPoint(m.bounds.min);
            all.AddPoint(m.bounds.max);
            c.bounds.min.z = zanMath::Min(c.bounds.min.z, m.bounds.min.z);
            c.bounds.max.z = zanMath::Max(c.bounds.max.z, m.bounds.max.z);
        }
    }
    // The grid's box divides positions into cells: without meshes, or with a box narrower than
    // one unit per cell, it comes from the cells themselves, so the divisors stay meaningful.
    if (numStaticMeshes == 0 || all.max.x - all.min.x < float(gridColumns) ||
        all.max.y - all.min.y < float(gridRows)) {
        all = zanBound();
        for (uint32_t ci = 0; ci < numGridCells; ci++) {
            all.AddPoint(gridCells[ci].bounds.min);
            all.AddPoint(gridCells[ci].bounds.max);
        }
    }
    gridMin = zanVec2(all.min.x, all.min.y);
    gridMax = zanVec2(all.max.x, all.max.y);
    gridSize = zanVec2(gridMax.x - gridMin.x, gridMax.y - gridMin.y);
    gridInvSize =
        zanVec2(gridSize.x > 0.0f ? 1.0f / gridSize.x : 0.0f, gridSize.y > 0.0f ? 1.0f / gridSize.y : 0.0f);
    // A cell's box also holds its meshes across, as it does in height: the scene culls a cell by
    // its box before it looks at the meshes, and collision finds meshes by it, so a mesh that
    // reaches past its cell's plan (a wall standing beyond the floor under it) would vanish from
    // a view, or from a move, that meets only the part outside. Done after the grid's box, so
    // that positions fall into the same cells as the file's boxes give.
    for (uint32_t ci = 0; ci < numGridCells; ci++) {
        mapGridBound_t &c = gridCells[ci];
        for (uint32_t j = 0; j < c.numMeshes; j++) {
            // Written as comparisons so that a corrupt mesh's NaN leaves the file's box alone.
            const zanBound &b = c.meshes[j].bounds;
            for (int k = 0; k < 2; k++) {
                if (b.min[k] < c.bounds.min[k]) {
                    c.bounds.min[k] = b.min[k];
                }
                if (b.max[k] > c.bounds.max[k]) {
                    c.bounds.max[k] = b.max[k];
                }
            }
        }
    }
    return true;
}

void zanWorldLocal::LoadVisibilitySet() {
    if (archive->GetBlockCount() == 7) {
        return;
    }
    records_t set;
    // A record shorter than one bit per mesh would be read past its end.
    const int64_t needed = (int64_t(numStaticMeshes) + 7) / 8;
    if (!Records(*archive, 7, 1, set) || set.stride <= 0 || set.count <= 0 ||
        uint32_t(set.count) != numSectors || set.stride < needed) {
        return;
    }
    int size = 0;
    unsigned char *chunk = Block(*archive, 7, &size);
    visibilitySet = new zanArchiveDataSet(chunk, size_t(size));
}

void zanWorldLocal::BuildAreaNodes() {
    areaTree.Init();
    zanBound bound;
    for (uint32_t i = 0; i < numGridCells; i++) {
        bound.AddPoint(gridCells[i].bounds.min);
        bound.AddPoint(gridCells[i].bounds.max);
    }
    areaTree.Build(bound, false);
    actorBuckets.Build(bound);
}

void zanWorldLocal::BuildSectorNodes() {
    sectorTree.Init();
    zanBound bound;
    for (uint32_t i = 0; i < numVertices; i++) {
        bound.AddPoint(vertices[i].Floor());
    }
    sectorTree.Build(bound, false);
    for (uint32_t i = 0; i < numSectors; i++) {
        sector_t &s = sectors[i];
        s.nodeLink.Remove();
        s.node = sectorTree.Place(s.bounds);
        if (s.node != nullptr) {
            // Appended: the walk meets a node's sectors in index order.
            s.nodeLink.Add(*s.node->items.Prev());
        }
    }
}

zanActorFactory *zanGame::cActorFactory = nullptr;

bool zanWorldLocal::LoadActors() {
    zanArchive actors = Nested(*archive, 6);
    records_t set;
    if (actors.GetBlockCount() < 3 || !Records(actors, 0, 140, set) || set.count == 0) {
        return false;
    }
    zanArchive models = Nested(actors, 1);
    // Per actor its model path and its animation file name.
    zanArchive animations = Nested(actors, 2);
    if (!models.IsValid() || !animations.IsValid() || models.GetBlockCount() < set.count ||
        animations.GetBlockCount() < set.count) {
        return false;
    }
    for (int i = 0; i < set.count; i++) {
        records_t model;
        records_t animation;
        const char *text = nullptr;
        if (!Records(models, i, 0, model) || !Text(model, &text) || !Records(animations, i, 0, animation) ||
            !Text(animation, &text)) {
            return false;
        }
    }
    numMapActors = uint32_t(set.count);
    mapActors = ZoneArray<mapActor_t>(numMapActors);
    for (int i = 0; i < set.count; i++) {
        memcpy(&mapActors[i], set.At(i), sizeof(mapActor_t));
        if (mapActors[i].sector >= 0 && uint32_t(mapActors[i].sector) >= numSectors) {
            mapActors[i].sector = -1;
        }
    }
    // Actors link into the game's world (its sectors and tree): another world, a tool's or a
    // test's, keeps its placements as records.
    if (zanGame::cActorFactory == nullptr || zanGame::cWorld != this) {
        return true;
    }
    // The texts were checked above, before anything was kept.
    for (int i = 0; i < set.count; i++) {
        records_t model;
        records_t animation;
        const char *modelName = nullptr;
        const char *animationName = nullptr;
        Records(models, i, 0, model);
        Text(model, &modelName);
        Records(animations, i, 0, animation);
        Text(animation, &animationName);
        zanGame::cActorFactory->SpawnMapActor(&mapActors[i], modelName, animationName);
    }
    return true;
}

void zanWorldLocal::UnloadMap() {
    ReleaseLevel();
}

void zanWorldLocal::ReleaseLevel() {
    // The meshes live in the world zone, which the purge below frees without destructors.
    for (uint32_t c = 0; gridCells != nullptr && c < numGridCells; c++) {
        for (uint32_t m = 0; m < gridCells[c].numMeshes; m++) {
            if (gridCells[c].meshes[m].model != nullptr) {
                gridCells[c].meshes[m].model->ReleaseReference();
                gridCells[c].meshes[m].model = nullptr;
            }
        }
    }
    delete visibilitySet;
    visibilitySet = nullptr;
    actorBuckets.Free();
    areaTree.Free();
    mapText = "";
    for (int32_t i = 0; i < sectorsBuilt; i++) {
        sectors[i].~sector_t();
    }
    sectorsBuilt = 0;
    sectorTree.Free();
    bLoaded = false;
    flagsRevision = 0;
    sectorPVS = zanBitMask();
    floodStamps.Free();
    delete archive;
    archive = nullptr;
    zanPurge(zan::hb_world);
    fileBuffer = nullptr;
    numVertices = numAreas = numSectors = numGridCells = numMapActors = 0;
    vertices = nullptr;
    areas = nullptr;
    sectors = nullptr;
    gridCells = nullptr;
    mapActors = nullptr;
    numStaticMeshes = 0;
    gridColumns = gridRows = 0;
}

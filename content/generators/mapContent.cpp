// Makes the demo package's maps and the map test fixtures, written through the engine's own
// archive writer so that the files have exactly the layout the loader reads.
//
//     mapContent <staging folder> <fixture folder> <benchmark folder>
//
// The staging folder gets maps/room.map (the training room: two triangles, their walls and a
// player start) with its architecture's model models/level/room_0.bin, maps/demo.map (several areas: water
// with a deep end, a ceiling, a bridge over the floor, walls to climb, a crawl space, a death pit, an
// anti-gravity volume, event areas, static meshes in grid cells, placed actors with an enemy and a visibility
// set) with the models of its architecture under models/level/ (demo_<cell>.bin, one per grid cell, built
// from its sectors) and maps/arena.map (the enemies' level: a wall, deep and shallow water, a death pit, a
// restricted area and placed enemies). The fixture folder gets the test maps, the benchmark folder large.map,
// a map of 20,000 sectors. The collision model's test maps are built from rows of squares: areas of every
// kind, cliffs, an L-shaped room and static meshes; the visibility baker's from a wall with a cube behind it.
// The build runs it; nothing it writes is committed. The same arguments always give the same bytes.
#include "core/archive.h"
#include "game/world/spawnFlags.h"

#include "generatedFile.h"
#include "modelFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char *TOOL = "mapContent";

// Little-endian record bytes.
struct Record {
    std::vector<uint8_t> bytes;

    Record &U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Record &I16(int16_t v) {
        const uint16_t bits = static_cast<uint16_t>(v);
        bytes.push_back(static_cast<uint8_t>(bits));
        bytes.push_back(static_cast<uint8_t>(bits >> 8));
        return *this;
    }
    Record &U32(uint32_t v) {
        for (int i = 0; i < 4; i++) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    Record &I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Record &F32(float v) {
        uint32_t bits = 0;
        memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Record &Zero(size_t count) {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    Record &Text(const std::string &text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
};

struct vertex_t {
    float x, y, floorZ, ceilingZ;
};

struct area_t {
    uint32_t flags = 0;
    float waterHeight = 0.0f;
    int16_t arg5 = 0;
    uint8_t music = 255;
    // Where the sky's planes hang above the eye (about 1000 units over a standing player at 100).
    float skyHeight = 0.0f;
    // A warp's point TID and map ID; a checkpoint's TID.
    int16_t arg0 = 0;
    int16_t arg1 = 0;
    int16_t arg2 = 0;
    // An event area's number: the actors of that TID are triggered, or else the map script of
    // that number runs.
    int16_t arg3 = 0;
};

struct sector_t {
    int16_t area;
    int16_t flags;
    int16_t v[3];
    int16_t n[3];
    int16_t group;
};

struct mesh_t {
    float origin[3];
    float boundMin[3];
    float boundMax[3];
    uint32_t flags;
    std::string model;
    std::array<float, 3> scale = {1.0f, 1.0f, 1.0f};
    // The level's own architecture is seen from every sector; only the props get the
    // visibility set's holes.
    bool architecture = false;
};

struct cell_t {
    float min[2];
    float max[2];
    std::vector<mesh_t> meshes;
};

// A placement; the fields left at their defaults are zero in the record.
struct actor_t {
    int32_t type = 0;
    float origin[3] = {0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
    int32_t sector = -1;
    int16_t tid = 0;
    std::string model;
    std::string skin;                // the animation file the map gives the model
    std::array<float, 6> bound = {}; // min x, y, z, max x, y, z relative to the origin
    int16_t health = 0;
    float triggerDelay = 0.0f; // seconds; the record keeps it where a trigger animation word was
    int32_t spawnFlags1 = 0;
    int32_t spawnFlags2 = 0;
    int16_t spawnFlags3 = 0;
    int16_t targetTID = 0;
    uint8_t triggerAnimation = 0; // +135: the trigger animation, and root motion when not 0
    // An enemy's own parameters, which replace its definition's at the level start. The ranges
    // are kept squared, as the enemy compares them; the field of view is a half angle in radians.
    float sightRange = 0.0f;
    float sightFOV = 0.0f;
    float loudRange = 0.0f;
    float quietRange = 0.0f;
    float attackRange = 0.0f;
    float meleeRange = 0.0f;
    float leashRadius = 0.0f;
    int16_t regenerations = 0; // +132
    uint8_t attackChance = 0;  // +134
};

// The box and health of the placed creatures and props; a player start leaves both 0, as its own
// definition supplies them.
constexpr std::array<float, 6> PLACED_BOUND = {-16.0f, -16.0f, 0.0f, 16.0f, 16.0f, 64.0f};
constexpr int16_t PLACED_HEALTH = 100;

enum visibility_e { VIS_NONE, VIS_FULL, VIS_SHORT };

struct map_t {
    std::string text;
    std::vector<vertex_t> vertices;
    std::vector<area_t> areas;
    std::vector<sector_t> sectors;
    int sectorRecordSize = 16;
    int16_t columns = 1;
    int16_t rows = 1;
    std::vector<cell_t> cells;
    size_t cellArchives = SIZE_MAX; // fewer than the cells makes a broken map
    std::vector<actor_t> actors;
    visibility_e visibility = VIS_NONE;
};

// --- Building blocks ----------------------------------------------------------------------------

zanArchiveDataSet *DataSet(int recordSize, const std::vector<Record> &records) {
    zanArchiveDataSet *set = new zanArchiveDataSet();
    set->Init();
    for (const Record &r : records) {
        set->AddChunk(r.bytes.data(), recordSize);
    }
    return set;
}

void AddDataSet(zanArchive &archive, int recordSize, const std::vector<Record> &records) {
    zanArchiveDataSet *set = DataSet(recordSize, records);
    archive <<= *set;
    delete set;
}

void AddArchive(zanArchive &archive, const zanArchive &nested) {
    unsigned char *image = nullptr;
    int size = 0;
    nested.ToRawData(&image, &size);
    archive.AddChunk(image, size);
}

void AddRaw(zanArchive &archive, const Record &raw) {
    archive.AddChunk(raw.bytes.data(), static_cast<int>(raw.bytes.size()));
}

// One data set per text: {length + 1, 1, text} or the empty {0, 0}.
void AddTexts(zanArchive &archive, const std::vector<std::string> &texts) {
    zanArchive nested;
    nested.Init();
    for (const std::string &text : texts) {
        if (text.empty()) {
            AddDataSet(nested, 0, {});
        } else {
            Record r;
            r.Text(text);
            AddDataSet(nested, static_cast<int>(r.bytes.size()), {r});
        }
    }
    AddArchive(archive, nested);
}

Record AreaRecord(const area_t &a) {
    Record r;
    r.U32(a.flags);
    r.U8(128).U8(128).U8(144).U8(255);     // fog colour
    r.U8(16).U8(48).U8(96).U8(255);        // under-water fog colour
    r.F32(4096.0f).F32(1024.0f);           // fog far (the draw distance), under-water fog far
    r.F32(1024.0f).F32(64.0f);             // fog near, under-water fog near
    r.F32(a.waterHeight).F32(a.skyHeight); // water height, sky height
    r.U32(0).U32(0);                       // unused; fog transition time (immediate)
    r.I16(a.arg0).I16(a.arg1).I16(a.arg2).I16(a.arg3).I16(0).I16(a.arg5);
    r.U8(0).U8(0).U8(0).U8(0); // footstep, wall impact, ambience set, automap colour
    r.U8(a.music);
    r.U8(0xFF); // static-mesh draw mask: every mesh drawn
    return r;
}

Record MeshRecord(const mesh_t &m) {
    Record r;
    r.F32(m.origin[0]).F32(m.origin[1]).F32(m.origin[2]);
    r.F32(m.scale[0]).F32(m.scale[1]).F32(m.scale[2]);
    r.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    r.F32(m.boundMin[0]).F32(m.boundMin[1]).F32(m.boundMin[2]);
    r.F32(m.boundMax[0]).F32(m.boundMax[1]).F32(m.boundMax[2]);
    r.U32(0).U32(m.flags).U32(0);
    r.F32(m.flags & 1 ? m.boundMax[0] : 0.0f).F32(m.flags & 1 ? m.boundMax[2] : 0.0f);
    r.U32(0xFFFFFFFFu);
    return r;
}

Record ActorRecord(const actor_t &a) {
    Record r;
    r.I32(a.type);
    r.F32(a.origin[0]).F32(a.origin[1]).F32(a.origin[2]);
    r.F32(1.0f).F32(1.0f).F32(1.0f);
    r.F32(a.yaw);
    r.I32(a.sector);
    for (float f : a.bound) {
        r.F32(f);
    }
    r.F32(a.sightRange).F32(a.sightFOV).F32(a.loudRange).F32(a.quietRange).F32(a.attackRange);
    r.Zero(4);
    r.F32(16.0f).F32(30.72f).F32(64.0f).F32(16.0f); // radius, wall radius, height, step height
    r.F32(a.meleeRange).F32(a.leashRadius);
    // The actors read this word as their trigger delay, a float: 0 for none, never -1 (a NaN).
    r.F32(a.triggerDelay);
    r.Zero(4);
    r.I32(a.spawnFlags1).I32(a.spawnFlags2).I16(a.spawnFlags3);
    r.I16(a.health);
    r.I16(a.tid).I16(a.targetTID);
    r.I16(a.regenerations).U8(a.attackChance).U8(a.triggerAnimation).U8(0).U8(0).U8(0).U8(0);
    return r;
}

size_t MeshCount(const map_t &map) {
    size_t count = 0;
    for (const cell_t &c : map.cells) {
        count += c.meshes.size();
    }
    return count;
}

zanArchive *Write(const map_t &map) {
    zanArchive *file = new zanArchive();
    file->Init();
    AddDataSet(*file, 0, {}); // block 0: not read

    zanArchive sun;
    sun.Init();
    // Towards the sun, high in the south-east, so lit faces are told apart from the rest.
    AddRaw(sun, Record().F32(0.267261f).F32(-0.534522f).F32(0.801784f));
    AddRaw(sun, Record().F32(1.0f).F32(1.0f).F32(1.0f).F32(1.0f));
    AddRaw(sun, Record().F32(0.3f).F32(0.3f).F32(0.3f).F32(1.0f));
    AddArchive(*file, sun);

    if (map.text.empty()) {
        AddDataSet(*file, 0, {});
    } else {
        Record r;
        r.Text(map.text);
        AddDataSet(*file, static_cast<int>(r.bytes.size()), {r});
    }

    zanArchive geometry;
    geometry.Init();
    std::vector<Record> records;
    for (const vertex_t &v : map.vertices) {
        records.push_back(Record().F32(v.x).F32(v.y).F32(v.floorZ).F32(v.ceilingZ));
    }
    AddDataSet(geometry, 16, records);
    records.clear();
    for (const area_t &a : map.areas) {
        records.push_back(AreaRecord(a));
    }
    AddDataSet(geometry, 62, records);
    records.clear();
    for (const sector_t &s : map.sectors) {
        Record r;
        r.I16(s.area).I16(s.flags).I16(s.v[0]).I16(s.v[1]).I16(s.v[2]).I16(s.n[0]).I16(s.n[1]).I16(s.n[2]);
        if (map.sectorRecordSize == 18) {
            r.I16(s.group);
        }
        records.push_back(r);
    }
    AddDataSet(geometry, map.sectorRecordSize, records);
    AddArchive(*file, geometry);

    zanArchive grid;
    grid.Init();
    AddDataSet(grid, 4, {Record().I16(map.columns).I16(map.rows)});
    std::vector<Record> mins;
    std::vector<Record> maxs;
    for (const cell_t &c : map.cells) {
        mins.push_back(Record().F32(c.min[0]).F32(c.min[1]));
        maxs.push_back(Record().F32(c.max[0]).F32(c.max[1]));
    }
    AddDataSet(grid, 8, mins);
    AddDataSet(grid, 8, maxs);
    AddArchive(*file, grid);

    zanArchive cells;
    cells.Init();
    for (size_t i = 0; i < map.cells.size() && i < map.cellArchives; i++) {
        const cell_t &c = map.cells[i];
        zanArchive cell;
        cell.Init();
        if (!c.meshes.empty()) {
            std::vector<Record> meshes;
            std::vector<std::string> models;
            for (const mesh_t &m : c.meshes) {
                meshes.push_back(MeshRecord(m));
                models.push_back(m.model);
            }
            AddDataSet(cell, 88, meshes);
            AddTexts(cell, models);
        }
        AddArchive(cells, cell);
    }
    AddArchive(*file, cells);

    zanArchive actors;
    actors.Init();
    records.clear();
    std::vector<std::string> models;
    std::vector<std::string> skins;
    for (const actor_t &a : map.actors) {
        records.push_back(ActorRecord(a));
        models.push_back(a.model);
        skins.push_back(a.skin);
    }
    AddDataSet(actors, 140, records);
    AddTexts(actors, models);
    AddTexts(actors, skins);
    AddArchive(*file, actors);

    if (map.visibility != VIS_NONE) {
        // Sector s sees prop k (the k-th mesh that is not architecture) unless (s + k) is a
        // multiple of 3, so the set has some holes; the architecture is seen from everywhere.
        const size_t meshes = MeshCount(map);
        const int recordSize = static_cast<int>((meshes + 7) / 8);
        const size_t count = map.sectors.size() - (map.visibility == VIS_SHORT ? 1 : 0);
        records.clear();
        for (size_t s = 0; s < count; s++) {
            Record r;
            r.Zero(size_t(recordSize));
            size_t i = 0;
            size_t prop = 0;
            for (const cell_t &c : map.cells) {
                for (const mesh_t &m : c.meshes) {
                    if (m.architecture || (s + prop) % 3 != 0) {
                        r.bytes[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
                    }
                    prop += m.architecture ? 0 : 1;
                    i++;
                }
            }
            records.push_back(r);
        }
        AddDataSet(*file, recordSize, records);
    }
    return file;
}

bool Save(const zanArchive &archive, const std::string &path) {
    unsigned char *image = nullptr;
    int size = 0;
    archive.ToRawData(&image, &size);
    return WriteGeneratedFile(TOOL, path, std::vector<uint8_t>(image, image + size));
}

// --- Geometry -----------------------------------------------------------------------------------

// Neighbour k of a sector lies across edge k: edge 0 joins corners 0 and 2, edge 1 corners 1 and
// 0, edge 2 corners 2 and 1. Sectors that share the edge's two vertex records are neighbours.
void LinkNeighbours(map_t &map) {
    static const int ends[3][2] = {{0, 2}, {1, 0}, {2, 1}};
    std::map<std::pair<int, int>, std::vector<std::pair<size_t, int>>> edges;
    for (size_t s = 0; s < map.sectors.size(); s++) {
        for (int k = 0; k < 3; k++) {
            int a = map.sectors[s].v[ends[k][0]];
            int b = map.sectors[s].v[ends[k][1]];
            edges[{std::min(a, b), std::max(a, b)}].push_back({s, k});
            map.sectors[s].n[k] = -1;
        }
    }
    for (const auto &[key, users] : edges) {
        if (users.size() == 2) {
            map.sectors[users[0].first].n[users[0].second] = static_cast<int16_t>(users[1].first);
            map.sectors[users[1].first].n[users[1].second] = static_cast<int16_t>(users[0].first);
        }
    }
}

// A floor of cols x rows squares of the given size from (x0, y0), two counter-clockwise
// triangles per square; areaOf picks each square's area, and a negative one leaves the square
// out: a hole in the floor, walled by the edges around it. Returns the first sector's index.
size_t AddFloor(map_t &map, float x0, float y0, int cols, int rows, float size, float floorZ, float ceilingZ,
                const std::function<int(int, int)> &areaOf) {
    const size_t first = map.vertices.size();
    for (int j = 0; j <= rows; j++) {
        for (int i = 0; i <= cols; i++) {
            map.vertices.push_back({x0 + i * size, y0 + j * size, floorZ, ceilingZ});
        }
    }
    const size_t firstSector = map.sectors.size();
    for (int j = 0; j < rows; j++) {
        for (int i = 0; i < cols; i++) {
            const int16_t a = static_cast<int16_t>(first + j * (cols + 1) + i);
            const int16_t b = static_cast<int16_t>(a + 1);
            const int16_t c = static_cast<int16_t>(a + cols + 2);
            const int16_t d = static_cast<int16_t>(a + cols + 1);
            const int16_t area = static_cast<int16_t>(areaOf(i, j));
            if (area < 0) {
                continue;
            }
            const int16_t flags = static_cast<int16_t>(map.areas[size_t(area)].flags & 0x7FFF);
            map.sectors.push_back({area, flags, {a, b, c}, {-1, -1, -1}, area});
            map.sectors.push_back({area, flags, {a, c, d}, {-1, -1, -1}, area});
        }
    }
    return firstSector;
}

void OneCell(map_t &map, float x0, float y0, float x1, float y1) {
    map.columns = 1;
    map.rows = 1;
    map.cells = {{{x0, y0}, {x1, y1}, {}}};
}

actor_t PlayerStart(float x, float y, int32_t sector) {
    actor_t start;
    start.origin[0] = x;
    start.origin[1] = y;
    start.sector = sector;
    return start;
}

// A creature or prop of the definition type at a point of the floor, in the given sector.
actor_t Placed(int32_t type, float x, float y, float yaw, int32_t sector, int16_t tid) {
    actor_t a;
    a.type = type;
    a.origin[0] = x;
    a.origin[1] = y;
    a.yaw = yaw;
    a.sector = sector;
    a.tid = tid;
    a.bound = PLACED_BOUND;
    a.health = PLACED_HEALTH;
    return a;
}

// The smallest complete map, the reference the tests check field by field: one dry area, a
// 1024-unit square split along its diagonal from vertex 0 to vertex 2, one grid cell without
// meshes and a player start in sector 0.
map_t Room() {
    map_t map;
    map.areas.push_back({});
    map.vertices = {{0.0f, 0.0f, 0.0f, 512.0f},
                    {1024.0f, 0.0f, 0.0f, 512.0f},
                    {1024.0f, 1024.0f, 0.0f, 512.0f},
                    {0.0f, 1024.0f, 0.0f, 512.0f}};
    map.sectors = {{0, 0, {0, 1, 2}, {-1, -1, -1}, 0}, {0, 0, {0, 2, 3}, {-1, -1, -1}, 0}};
    LinkNeighbours(map);
    OneCell(map, 0.0f, 0.0f, 1024.0f, 1024.0f);
    map.actors.push_back(PlayerStart(512.0f, 300.0f, 0));
    return map;
}

// A floor of 4 x 4 squares of 128 at z 0 and, above its middle, a one-sided bridge of two
// triangles at z 64 with vertex records of its own.
map_t Bridge() {
    map_t map;
    map.areas.push_back({});
    map.areas.push_back({0x20, 0.0f, 0, 255}); // one-sided: bridge candidates
    AddFloor(map, 0.0f, 0.0f, 4, 4, 128.0f, 0.0f, 512.0f, [](int, int) { return 0; });
    AddFloor(map, 160.0f, 160.0f, 1, 1, 192.0f, 64.0f, 512.0f, [](int, int) { return 1; });
    LinkNeighbours(map);
    OneCell(map, 0.0f, 0.0f, 512.0f, 512.0f);
    map.actors.push_back(PlayerStart(64.0f, 64.0f, 0));
    return map;
}

// The sector of the demo hall's floor under a point: square (i, j) of 128 units holds sectors
// 2 (16 j + i), below its diagonal, and the one after it above.
int32_t HallSector(float x, float y) {
    const int i = static_cast<int>(x / 128.0f);
    const int j = static_cast<int>(y / 128.0f);
    const bool above = y - 128.0f * j > x - 128.0f * i;
    return 2 * (16 * j + i) + (above ? 1 : 0);
}

// --- The demo level's architecture --------------------------------------------------------------
// What a player sees is what he walks on: the floor, walls, ceilings, the pool's basin and its
// water's surface and the bridge are built from the map's own sectors, one model per grid cell (each triangle
// goes to the cell that holds its middle), placed at the origin so that model space is level space.

constexpr const char *FLOOR_MATERIAL = "materials/level/floor";
constexpr const char *WALL_MATERIAL = "materials/level/wall";
constexpr const char *WATER_EDGE_MATERIAL = "materials/level/waterEdge";
constexpr const char *TRIM_MATERIAL = "materials/level/trim";
constexpr const char *WATER_MATERIAL = "materials/level/water";
constexpr float WALL_TOP = 320.0f; // the outer walls' height over the floor; above is open sky
constexpr float WALL_TRIM = 16.0f; // the band of trim along the walls' top
// The outer walls stand this far beyond the floor's edge. Walking keeps no wall radius, so a body
// walks its centre up to the edge itself; from there its eye must still be far enough off the
// wall to see its bricks and their joints, and its body (radius 19.2) must not reach into it.
constexpr float WALL_SETBACK = 32.0f;
constexpr float SLAB = 32.0f;           // the low room's ceiling slab
constexpr float BRIDGE_DEPTH = 16.0f;   // the bridge's deck
constexpr float POOL_BAND = 16.0f;      // the kerb of trim inside the pool's rim
constexpr float TEXTURE_UNITS = 128.0f; // one repeat of a level texture
constexpr uint32_t AREA_CEILING = 0x40;
constexpr uint32_t AREA_ONESIDED = 0x20;
constexpr uint32_t AREA_WATER = 0x1;
// Water to the body, which floats in it, but no pool: nothing marks it but its kerb.
constexpr uint32_t AREA_ANTIGRAVITY = 0x1000000;

struct point_t {
    float x, y, z;
};

class architecture_c {
  public:
    explicit architecture_c(const map_t &m) : map(m), models(m.cells.size()) {}

    // Every sector's floor, and what its area adds: walls on the outline, the low room's slab,
    // the bridge's deck, the kerb of the pool and of the anti-gravity volume, and the pool's
    // water surface.
    void Build() {
        FindOutline();
        for (size_t s = 0; s < map.sectors.size(); s++) {
            const sector_t &sector = map.sectors[s];
            const uint32_t flags = map.areas[size_t(sector.area)].flags;
            const point_t floor[3] = {Corner(sector, 0, false), Corner(sector, 1, false),
                                      Corner(sector, 2, false)};
            if ((flags & AREA_ONESIDED) != 0) {
                Bridge(sector, floor);
                continue;
            }
            const bool pool = (flags & AREA_WATER) != 0 && (flags & AREA_ANTIGRAVITY) == 0;
            Flat(s, pool ? WATER_EDGE_MATERIAL : FLOOR_MATERIAL, floor, 0.0f, true);
            if (pool) {
                // The water's surface over the basin, at the area's water height.
                point_t surface[3] = {floor[0], floor[1], floor[2]};
                for (point_t &p : surface) {
                    p.z = map.areas[size_t(sector.area)].waterHeight;
                }
                Flat(s, WATER_MATERIAL, surface, 0.0f, true);
            }
            if ((flags & AREA_CEILING) != 0) {
                const point_t ceiling[3] = {Corner(sector, 0, true), Corner(sector, 1, true),
                                            Corner(sector, 2, true)};
                Flat(s, WALL_MATERIAL, ceiling, 0.0f, false);
                Flat(s, TRIM_MATERIAL, ceiling, SLAB, true);
            }
            for (int k = 0; k < 3; k++) {
                point_t a;
                point_t b;
                Edge(sector, k, a, b);
                const int n = sector.n[k];
                if (n < 0) {
                    // The outline: a wall facing in, trimmed along its top, outside the floor's
                    // edge. A body walks up to the edge itself, and an eye there must still have
                    // the wall in front of it, not in its own plane.
                    OutlineWall(s, a, b, pool);
                    continue;
                }
                const uint32_t other = map.areas[size_t(map.sectors[size_t(n)].area)].flags;
                if ((flags & AREA_CEILING) != 0 && (other & AREA_CEILING) == 0) {
                    // The slab's front, seen from the hall.
                    const float z = map.vertices[size_t(sector.v[0])].ceilingZ;
                    Upright(s, TRIM_MATERIAL, a, b, z, z + SLAB, false);
                }
                if ((flags & AREA_WATER) != 0 && (other & AREA_WATER) == 0) {
                    Kerb(s, a, b);
                }
            }
        }
    }

    // The models of the cells that hold any architecture, and their meshes placed in the cells.
    void Place(map_t &out, const std::string &prefix,
               std::vector<std::pair<std::string, genModel_t>> &files) {
        for (size_t c = 0; c < models.size(); c++) {
            if (models[c].empty()) {
                continue;
            }
            genModel_t model;
            model.nodes.resize(1);
            model.nodes[0].meshObjects.resize(1);
            float lo[3] = {1e30f, 1e30f, 1e30f};
            float hi[3] = {-1e30f, -1e30f, -1e30f};
            for (auto &[material, surface] : models[c]) {
                for (const genVertex_t &v : surface.vertices) {
                    for (int i = 0; i < 3; i++) {
                        lo[i] = std::min(lo[i], v.position[i]);
                        hi[i] = std::max(hi[i], v.position[i]);
                    }
                }
                model.nodes[0].meshObjects[0].surfaces.push_back(surface);
            }
            const std::string path = prefix + std::to_string(c) + ".bin";
            mesh_t mesh{{0.0f, 0.0f, 0.0f}, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, 0, path};
            mesh.architecture = true;
            out.cells[c].meshes.push_back(mesh);
            files.push_back({path, model});
        }
    }

  private:
    point_t Corner(const sector_t &sector, int k, bool ceiling) const {
        const vertex_t &v = map.vertices[size_t(sector.v[k])];
        return {v.x, v.y, ceiling ? v.ceilingZ : v.floorZ};
    }

    // Edge k of the sector as it runs counter-clockwise, the sector on its left.
    void Edge(const sector_t &sector, int k, point_t &a, point_t &b) const {
        static const int from[3] = {2, 0, 1};
        static const int to[3] = {0, 1, 2};
        a = Corner(sector, from[k], false);
        b = Corner(sector, to[k], false);
    }

    size_t CellOf(size_t s) const {
        const sector_t &sector = map.sectors[s];
        float x = 0.0f;
        float y = 0.0f;
        for (int k = 0; k < 3; k++) {
            x += map.vertices[size_t(sector.v[k])].x / 3.0f;
            y += map.vertices[size_t(sector.v[k])].y / 3.0f;
        }
        for (size_t c = 0; c < map.cells.size(); c++) {
            const cell_t &cell = map.cells[c];
            if (x >= cell.min[0] && x < cell.max[0] && y >= cell.min[1] && y < cell.max[1]) {
                return c;
            }
        }
        fprintf(stderr, "%s: sector %zu lies in no grid cell\n", TOOL, s);
        std::exit(1);
    }

    genSurface_t &Surface(size_t s, const char *material) {
        std::vector<std::pair<std::string, genSurface_t>> &surfaces = models[CellOf(s)];
        for (auto &[name, surface] : surfaces) {
            if (name == material) {
                return surface;
            }
        }
        genSurface_t surface;
        surface.material = material;
        surfaces.push_back({material, surface});
        return surfaces.back().second;
    }

    // A convex polygon of 3 or 4 points, counter-clockwise seen from the side of the normal;
    // uv runs along (uAxis, z) for an upright face, along x and y for a flat one.
    static void Polygon(genSurface_t &surface, const point_t *p, int count, const float normal[3],
                        const float *uAxis) {
        const auto base = static_cast<int16_t>(surface.vertices.size());
        for (int i = 0; i < count; i++) {
            genVertex_t v = {};
            v.position[0] = p[i].x;
            v.position[1] = p[i].y;
            v.position[2] = p[i].z;
            if (uAxis != nullptr) {
                v.uv[0] = (p[i].x * uAxis[0] + p[i].y * uAxis[1]) / TEXTURE_UNITS;
                v.uv[1] = p[i].z / TEXTURE_UNITS;
            } else {
                v.uv[0] = p[i].x / TEXTURE_UNITS;
                v.uv[1] = p[i].y / TEXTURE_UNITS;
            }
            for (int k = 0; k < 3; k++) {
                v.normal[k] = normal[k];
            }
            surface.vertices.push_back(v);
        }
        for (int i = 1; i + 1 < count; i++) {
            for (int k : {0, i, i + 1}) {
                surface.indices.push_back(static_cast<int16_t>(base + k));
            }
        }
    }

    // The triangle raised by lift, facing up or (its winding turned) down.
    void Flat(size_t s, const char *material, const point_t *corners, float lift, bool up) {
        point_t p[3];
        for (int k = 0; k < 3; k++) {
            p[k] = corners[up ? k : 2 - k];
            p[k].z += lift;
        }
        const float normal[3] = {0.0f, 0.0f, up ? 1.0f : -1.0f};
        Polygon(Surface(s, material), p, 3, normal, nullptr);
    }

    // The way from a to b seen from above, of length 1.
    static point_t Along(const point_t &a, const point_t &b) {
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        return {dx / length, dy / length, 0.0f};
    }

    // The upright quad over the edge from a to b between the heights, facing its left (into the
    // sector) or its right.
    void Upright(size_t s, const char *material, const point_t &a, const point_t &b, float bottom, float top,
                 bool left) {
        const point_t unit = Along(a, b);
        const float along[2] = {unit.x, unit.y};
        const float side = left ? 1.0f : -1.0f;
        const float normal[3] = {-along[1] * side, along[0] * side, 0.0f};
        const point_t &first = left ? b : a;
        const point_t &second = left ? a : b;
        const point_t p[4] = {{first.x, first.y, bottom},
                              {second.x, second.y, bottom},
                              {second.x, second.y, top},
                              {first.x, first.y, top}};
        Polygon(Surface(s, material), p, 4, normal, along);
    }

    // The wall over an edge of the outline, set back by WALL_SETBACK beyond it and mitred at its
    // ends to the walls of the outline's edges before and after it, so that walls meet at a
    // corner of the floor and stop short at a corner of a hole in it; the floor (and a pool's
    // water) is carried out to its foot. It rises from the edge's lower end, so that no gap opens
    // under it beside a slope, to WALL_TOP over its higher one.
    void OutlineWall(size_t s, const point_t &a, const point_t &b, bool pool) {
        const point_t unit = Along(a, b);
        const point_t before = OutlineArriving(a, unit);
        const point_t after = OutlineLeaving(b, unit);
        const point_t farA = Mitred(a, before, unit);
        const point_t farB = Mitred(b, unit, after);
        const float bottom = std::min(a.z, b.z);
        const float top = std::max(a.z, b.z) + WALL_TOP;
        Upright(s, WALL_MATERIAL, farA, farB, bottom, top - WALL_TRIM, true);
        Upright(s, TRIM_MATERIAL, farA, farB, top - WALL_TRIM, top, true);
        const point_t strip[4] = {a, farA, farB, b};
        const float up[3] = {0.0f, 0.0f, 1.0f};
        Polygon(Surface(s, pool ? WATER_EDGE_MATERIAL : FLOOR_MATERIAL), strip, 4, up, nullptr);
        if (pool) {
            point_t surface[4] = {a, farA, farB, b};
            for (point_t &p : surface) {
                p.z = map.areas[size_t(map.sectors[s].area)].waterHeight;
            }
            Polygon(Surface(s, WATER_MATERIAL), surface, 4, up, nullptr);
        }
    }

    // Where the walls of two outline edges meeting at corner (running along in and then out)
    // meet: on both lines set back by WALL_SETBACK, at the corner's height.
    static point_t Mitred(const point_t &corner, const point_t &in, const point_t &out) {
        const float n1[2] = {in.y, -in.x};
        const float n2[2] = {out.y, -out.x};
        const float scale = WALL_SETBACK / (1.0f + n1[0] * n2[0] + n1[1] * n2[1]);
        return {corner.x + (n1[0] + n2[0]) * scale, corner.y + (n1[1] + n2[1]) * scale, corner.z};
    }

    // The unit way of the outline edge that leaves the point, or that arrives at it; straight on
    // (fallback) where none does or several do.
    point_t OutlineLeaving(const point_t &p, const point_t &fallback) const {
        const auto found = leaving.find({p.x, p.y});
        return found != leaving.end() && found->second.size() == 1 ? found->second[0] : fallback;
    }
    point_t OutlineArriving(const point_t &p, const point_t &fallback) const {
        const auto found = arriving.find({p.x, p.y});
        return found != arriving.end() && found->second.size() == 1 ? found->second[0] : fallback;
    }

    // The edges without a neighbour, by the points they leave and reach; the bridge's are its
    // own sides, not walls.
    void FindOutline() {
        for (const sector_t &sector : map.sectors) {
            if ((map.areas[size_t(sector.area)].flags & AREA_ONESIDED) != 0) {
                continue;
            }
            for (int k = 0; k < 3; k++) {
                if (sector.n[k] >= 0) {
                    continue;
                }
                point_t a;
                point_t b;
                Edge(sector, k, a, b);
                leaving[{a.x, a.y}].push_back(Along(a, b));
                arriving[{b.x, b.y}].push_back(Along(a, b));
            }
        }
    }

    // A band of trim along the pool's rim on its side of the edge, just above its floor.
    void Kerb(size_t s, const point_t &a, const point_t &b) {
        const point_t unit = Along(a, b);
        const float in[2] = {-unit.y * POOL_BAND, unit.x * POOL_BAND};
        const float lift = 0.5f;
        const point_t p[4] = {{a.x, a.y, a.z + lift},
                              {b.x, b.y, b.z + lift},
                              {b.x + in[0], b.y + in[1], b.z + lift},
                              {a.x + in[0], a.y + in[1], a.z + lift}};
        const float normal[3] = {0.0f, 0.0f, 1.0f};
        Polygon(Surface(s, TRIM_MATERIAL), p, 4, normal, nullptr);
    }

    // The bridge's deck on its sector, its underside and the sides of its outline.
    void Bridge(const sector_t &sector, const point_t *deck) {
        const size_t s = static_cast<size_t>(&sector - map.sectors.data());
        Flat(s, TRIM_MATERIAL, deck, 0.0f, true);
        Flat(s, TRIM_MATERIAL, deck, -BRIDGE_DEPTH, false);
        for (int k = 0; k < 3; k++) {
            if (sector.n[k] >= 0) {
                continue;
            }
            point_t a;
            point_t b;
            Edge(sector, k, a, b);
            Upright(s, TRIM_MATERIAL, a, b, a.z - BRIDGE_DEPTH, a.z, false);
        }
    }

    const map_t &map;
    std::map<std::pair<float, float>, std::vector<point_t>> leaving;
    std::map<std::pair<float, float>, std::vector<point_t>> arriving;
    // Per grid cell, its surfaces by material in the order first used.
    std::vector<std::vector<std::pair<std::string, genSurface_t>>> models;
};

// The sector whose triangle holds the point (x, y); the generator stops when none does, since a
// placement off the floor would spawn outside the level.
int32_t SectorAt(const map_t &map, float x, float y) {
    for (size_t s = 0; s < map.sectors.size(); s++) {
        const sector_t &sector = map.sectors[s];
        bool inside = true;
        for (int k = 0; k < 3 && inside; k++) {
            const vertex_t &a = map.vertices[size_t(sector.v[k])];
            const vertex_t &b = map.vertices[size_t(sector.v[(k + 1) % 3])];
            inside = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) >= 0.0f;
        }
        if (inside) {
            return static_cast<int32_t>(s);
        }
    }
    fprintf(stderr, "%s: no sector under (%g, %g)\n", TOOL, static_cast<double>(x), static_cast<double>(y));
    std::exit(1);
}

// An enemy of the definition type with the record's own parameters, given as plain distances
// (squared here, as the record keeps them).
struct enemyRanges_t {
    float sight;
    float fov;
    float loud;
    float quiet;
    float attack;
    float melee;
    float leash;
};

actor_t Enemy(const map_t &map, int32_t type, float x, float y, float z, float yaw, int16_t health,
              const enemyRanges_t &ranges, uint8_t attackChance) {
    actor_t a = Placed(type, x, y, yaw, SectorAt(map, x, y), 0);
    a.origin[2] = z;
    a.health = health;
    a.sightRange = ranges.sight * ranges.sight;
    a.sightFOV = ranges.fov;
    a.loudRange = ranges.loud * ranges.loud;
    a.quietRange = ranges.quiet * ranges.quiet;
    a.attackRange = ranges.attack * ranges.attack;
    a.meleeRange = ranges.melee * ranges.melee;
    a.leashRadius = ranges.leash * ranges.leash;
    a.attackChance = attackChance;
    return a;
}

// The demo level's map ID in its hub (defs/mapInfo.txt) and its checkpoint marker's TID.
constexpr int16_t DEMO_MAP_ID = 2;
constexpr int16_t DEMO_CHECKPOINT_TID = 40;
// The map scripts of scripts/maps/demo.txt that the level's event areas run, and the TID of its
// enemy (none of the event numbers is a TID of the level, which would trigger that actor instead).
constexpr int16_t DEMO_SCRIPT_EVENT_AREA = 3;
constexpr int16_t DEMO_SCRIPT_DEEP_END = 4;
constexpr int16_t DEMO_SCRIPT_ANTIGRAVITY = 5;
constexpr int16_t DEMO_SCRIPT_PIT_EDGE = 6;
constexpr int16_t DEMO_SCRIPT_LAIR = 8;
constexpr int16_t DEMO_ENEMY_TID = 30;
constexpr int32_t DEMO_ENEMY_TYPE = 115;

// The demo level's sectors, props and placements: a 16 x 16 floor of 128-unit squares in
// twenty-two areas (a dry hall, a pool of water with a deep end and music, a low room under a
// ceiling, an event area, the places to climb, crawl, get wet and fall to death, a
// secret, a checkpoint, a save area, a warp to the checkpoint, an anti-gravity volume and the
// event areas at the pit's edge and on the way to the enemy), a bridge over the
// hall, a 4 x 4 grid with crates and pillars, a player start and the
// placed actors of the demo definitions (defs/actors/), with tags, trigger delays, a trigger
// animation and spawn flags, a smoke emitter, a spark emitter, a wind ambience source and an
// enemy out of the start's sight. The
// areas open to the sky draw it and the sun, with the sky material the map names. Its
// architecture comes on top (AddArchitecture); the loader's fixtures made from it keep only the
// props.
map_t Demo() {
    map_t map;
    map.text = "materials/sky/clouds";
    constexpr uint32_t OPEN = 0x100000 | 0x40000000; // the sky planes and the sun
    map.areas.push_back({OPEN, 0.0f, 0, 1});         // 0 the hall
    // The pool is the level's most visible place, no secret: it is not numbered (0x800), which
    // would announce it as one.
    map.areas.push_back({0x1 | OPEN, 48.0f, 0, 2});     // 1 the pool (water)
    map.areas.push_back({0x40, 0.0f, 0, 255});          // 2 the low room (ceiling)
    area_t event{0x800 | 0x10000 | OPEN, 0.0f, 9, 255}; // 3 an event area (numbered)
    event.arg3 = DEMO_SCRIPT_EVENT_AREA;
    map.areas.push_back(event);
    map.areas.push_back({0x20 | OPEN, 0.0f, 0, 1}); // 4 the bridge (one-sided)
    // The player's land movement: a plateau at the east wall climbed by a wall and a ladder and
    // dropping off on its other sides, a crawl space under a low ceiling with an entry at each
    // end, a sloped ceiling beside the low room, the pool's wet rim and a death pit.
    map.areas.push_back({0x10 | 0x2000 | OPEN, 0.0f, 0, 1});             // 5 a climbable wall
    map.areas.push_back({0x10 | 0x2000 | 0x2000000 | OPEN, 0.0f, 0, 1}); // 6 a ladder
    map.areas.push_back({0x2000 | OPEN, 0.0f, 0, 1});                    // 7 the plateau's steep sides
    map.areas.push_back({0x100 | OPEN, 0.0f, 0, 1});                     // 8 into the crawl space
    map.areas.push_back({0x80 | 0x40, 0.0f, 0, 255});                    // 9 the crawl space (ceiling)
    map.areas.push_back({0x40, 0.0f, 0, 255});                           // 10 a sloped ceiling
    // The hall's square on the way from the start to the pool: plain floor, no warp (the level's
    // one warp, area 17, lies beside the start and leads to the checkpoint).
    map.areas.push_back({OPEN, 0.0f, 0, 1}); // 11 the way to the pool
    // Water just under the floor: wet underfoot, never deep enough to wade or swim.
    map.areas.push_back({0x1 | OPEN, -1.0f, 0, 1});   // 12 the pool's wet rim
    map.areas.push_back({0x4000 | OPEN, 0.0f, 0, 1}); // 13 the death pit
    // The level's events, side by side behind the start and to its right: a secret, a checkpoint
    // (TID 40), a save area (checkpoint 41) and a warp to the checkpoint's marker.
    map.areas.push_back({0x800 | OPEN, 0.0f, 0, 1}); // 14 a secret
    area_t checkpoint{0x4000000 | OPEN, 0.0f, 0, 1}; // 15 a checkpoint
    checkpoint.arg2 = DEMO_CHECKPOINT_TID;
    map.areas.push_back(checkpoint);
    area_t save{0x8000000 | OPEN, 0.0f, 0, 1}; // 16 a save area
    save.arg2 = DEMO_CHECKPOINT_TID + 1;
    map.areas.push_back(save);
    area_t warp{0x40000 | OPEN, 0.0f, 0, 1}; // 17 a warp to the checkpoint
    warp.arg0 = DEMO_CHECKPOINT_TID;
    warp.arg1 = DEMO_MAP_ID;
    map.areas.push_back(warp);
    // The places of the level's scripted events, each an event area that runs its map script:
    // the pool's deep end (its floor sinks to -256 under the pool's surface at 48, deeper than
    // the body is tall, so that it dives and can drown), an anti-gravity volume up to 256 behind
    // the start, the death pit's near edge and the way to the enemy's corner.
    area_t deepEnd{0x1 | 0x10000 | OPEN, 48.0f, 0, 2}; // 18 the pool's deep end
    deepEnd.arg3 = DEMO_SCRIPT_DEEP_END;
    map.areas.push_back(deepEnd);
    area_t antiGravity{0x1 | 0x1000000 | 0x10000 | OPEN, 256.0f, 0, 1}; // 19 anti-gravity
    antiGravity.arg3 = DEMO_SCRIPT_ANTIGRAVITY;
    map.areas.push_back(antiGravity);
    area_t pitEdge{0x10000 | OPEN, 0.0f, 0, 1}; // 20 the pit's near edge
    pitEdge.arg3 = DEMO_SCRIPT_PIT_EDGE;
    map.areas.push_back(pitEdge);
    area_t lair{0x10000 | OPEN, 0.0f, 0, 1}; // 21 the way to the enemy
    lair.arg3 = DEMO_SCRIPT_LAIR;
    map.areas.push_back(lair);
    for (area_t &a : map.areas) {
        if (a.flags & OPEN) {
            a.skyHeight = 100.0f;
        }
    }
    const float size = 128.0f;
    AddFloor(map, 0.0f, 0.0f, 16, 16, size, 0.0f, 1024.0f, [](int i, int j) {
        if (i >= 10 && i <= 13 && j >= 13) {
            return 18;
        }
        if (i >= 10 && j >= 10) {
            return 1;
        }
        if (i >= 1 && i <= 3 && j == 0) {
            return 19;
        }
        if (i >= 6 && i <= 8 && j == 11) {
            return 20;
        }
        if (i == 11 && j >= 2 && j <= 4) {
            return 21;
        }
        if (i < 4 && j >= 12) {
            return 2;
        }
        if (i >= 12 && j < 2) {
            return 3;
        }
        if (j == 0 && i >= 7 && i <= 10) {
            return 14 + (i - 7);
        }
        if (i == 14 && (j == 6 || j == 7)) {
            return j == 6 ? 5 : 6;
        }
        if ((i == 14 || i == 15) && (j == 5 || j == 8)) {
            return 7;
        }
        if (j == 2 && i >= 6 && i <= 9) {
            return (i == 6 || i == 9) ? 8 : 9;
        }
        if (i == 4 && j >= 14) {
            return 10;
        }
        if (i == 5 && j == 10) {
            return 11;
        }
        if (i == 9 && (j == 10 || j == 11)) {
            return 12;
        }
        if (i >= 6 && i <= 8 && j >= 12 && j <= 14) {
            return 13;
        }
        return 0;
    });
    for (vertex_t &v : map.vertices) {
        const int i = static_cast<int>(v.x / size + 0.5f);
        const int j = static_cast<int>(v.y / size + 0.5f);
        // The low room's ceiling sits at 192; beside it a ceiling rises to 352 (normal z -0.62).
        if (v.x <= 4 * size && v.y >= 12 * size) {
            v.ceilingZ = 192.0f;
        }
        if (i == 5 && j >= 14) {
            v.ceilingZ = 352.0f;
        }
        // The crawl space's ceiling at 96.
        if (i >= 7 && i <= 9 && j >= 2 && j <= 3) {
            v.ceilingZ = 96.0f;
        }
        // The plateau at 256: its walls rise 256 over 128 (normal z 0.45), steep enough to climb.
        if (i >= 15 && j >= 6 && j <= 8) {
            v.floorZ = 256.0f;
        }
        // The pit's floor far below, its rim sloping down to it.
        if (i >= 7 && i <= 8 && j >= 13 && j <= 14) {
            v.floorZ = -1024.0f;
        }
        // The deep end's floor, its sides sloping up to the shallow pool, the hall and the wall.
        if (i >= 11 && i <= 13 && j >= 14 && j <= 15) {
            v.floorZ = -256.0f;
        }
    }
    AddFloor(map, 4.5f * size, 6.5f * size, 3, 1, size, 128.0f, 1024.0f, [](int, int) { return 4; });
    LinkNeighbours(map);

    map.columns = 4;
    map.rows = 4;
    const float cell = 4 * size;
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
            cell_t c{{i * cell, j * cell}, {(i + 1) * cell, (j + 1) * cell}, {}};
            if ((i + j) % 2 == 0) {
                const float x = i * cell + 96.0f;
                const float y = j * cell + 96.0f;
                c.meshes.push_back({{x, y, 0.0f}, {-32, -32, 0}, {32, 32, 64}, 0, "models/crate.bin"});
                if (i == j) {
                    c.meshes.push_back({{x + 256.0f, y + 256.0f, 0.0f},
                                        {-24, -24, 0},
                                        {24, 24, 256},
                                        1,
                                        "models/pillar.bin"});
                }
            }
            map.cells.push_back(c);
        }
    }

    // Square (2, 2) of the floor, in its triangle below the diagonal.
    // The body is solid: shots and claws strike it.
    actor_t start = PlayerStart(300.0f, 260.0f, HallSector(300.0f, 260.0f));
    start.spawnFlags1 = SF1_SOLID;
    map.actors.push_back(start);
    // In view of the start (which faces +y), in the empty grid cell beyond the first pillar: a
    // creature facing the start, a solid crate, a crate hidden until its trigger and a marker
    // that is never drawn. Two creatures share a tag.
    actor_t creature = Placed(101, 260.0f, 600.0f, 3.1416f, HallSector(260.0f, 600.0f), 7);
    creature.model = "models/creature.bin";
    creature.skin = "anims/creature_anim.bin";
    creature.spawnFlags1 = SF1_SOLID | SF1_CASTSHADOW;
    map.actors.push_back(creature);
    actor_t crate = Placed(200, 400.0f, 660.0f, 0.5f, HallSector(400.0f, 660.0f), 12);
    crate.spawnFlags1 = SF1_SOLID | SF1_SNAPTOFLOOR;
    crate.triggerDelay = 0.1f;
    map.actors.push_back(crate);
    actor_t hidden = Placed(202, 160.0f, 720.0f, 0.0f, HallSector(160.0f, 720.0f), 20);
    hidden.triggerAnimation = 1;
    hidden.triggerDelay = 0.5f;
    hidden.spawnFlags1 = SF1_TRIGGERSTUFF; // which also keeps it in water
    hidden.targetTID = 21;
    map.actors.push_back(hidden);
    actor_t marker = Placed(203, 330.0f, 800.0f, 0.0f, HallSector(330.0f, 800.0f), 21);
    marker.model = "models/pillar.bin";
    marker.spawnFlags2 = SF2_REMOVEONCOMPLETION;
    map.actors.push_back(marker);
    actor_t far = Placed(101, 1400.0f, 300.0f, 3.1416f, HallSector(1400.0f, 300.0f), 7);
    far.spawnFlags1 = SF1_SOLID | SF1_STATIONARY;
    map.actors.push_back(far);
    // Out of the start's view and in nobody's way (neither is solid): smoke rising from the floor
    // behind the start, and wind gusting in the hall to its right.
    map.actors.push_back(Placed(230, 220.0f, 64.0f, 0.0f, HallSector(220.0f, 64.0f), 0));
    map.actors.push_back(Placed(231, 1000.0f, 400.0f, 0.0f, HallSector(1000.0f, 400.0f), 0));
    // In view of the start, between the creature and the crate: a solid torch whose script keeps
    // its flame flickering.
    actor_t torch = Placed(201, 330.0f, 630.0f, 0.0f, HallSector(330.0f, 630.0f), 0);
    torch.spawnFlags1 = SF1_SOLID;
    map.actors.push_back(torch);
    // In view of the start, right of the creature: sparks trailing streaks.
    map.actors.push_back(Placed(232, 420.0f, 520.0f, 0.0f, HallSector(420.0f, 520.0f), 0));
    // Behind the start: the checkpoint's and the save area's markers in their areas, and one pickup
    // of every kind in a row along the hall's south wall. The save area is a checkpoint too: a lost
    // life after it comes back at its own marker. A body brought to a marker faces away from it (the
    // way a warp's body faces back where it came from), so the markers face the south wall and the
    // body the hall.
    map.actors.push_back(
        Placed(4000, 8.5f * size, 64.0f, 3.1416f, HallSector(8.5f * size, 64.0f), DEMO_CHECKPOINT_TID));
    map.actors.push_back(
        Placed(4000, 9.5f * size, 64.0f, 3.1416f, HallSector(9.5f * size, 64.0f), DEMO_CHECKPOINT_TID + 1));
    for (int32_t type = 210; type <= 218; type++) {
        const float x = 576.0f + 96.0f * static_cast<float>(type - 210);
        map.actors.push_back(Placed(type, x, 176.0f, 0.0f, HallSector(x, 176.0f), 0));
    }
    // The enemy (the arena's melee one, asleep while the body is far) in the corner right of and
    // behind the start, facing the way in (-x): out of the start's view, and short-sighted and
    // hard of hearing enough that it neither sees the start nor hears a shot fired there.
    const enemyRanges_t lurker = {640.0f, 1.2f, 512.0f, 204.8f, 819.2f, 92.16f, 1024.0f};
    actor_t enemy = Enemy(map, DEMO_ENEMY_TYPE, 1856.0f, 448.0f, 0.0f, -1.5708f, 50, lurker, 75);
    enemy.tid = DEMO_ENEMY_TID;
    enemy.spawnFlags1 = SF1_SOLID | SF1_MELEEATTACK0 | SF1_CASTSHADOW;
    map.actors.push_back(enemy);
    map.visibility = VIS_FULL;
    return map;
}

// The level with its architecture: one mesh per grid cell after the cell's props, and the
// models they name, to be written beside the map.
map_t WithArchitecture(map_t map, const std::string &prefix,
                       std::vector<std::pair<std::string, genModel_t>> &models) {
    architecture_c architecture(map);
    architecture.Build();
    architecture.Place(map, prefix, models);
    return map;
}

// The enemies' level: a 20 x 20 floor of 128-unit squares (the package's copy open to the sky and
// with its architecture, OpenToTheSky and WithArchitecture), a wall across its
// middle (column 9, rows 5 to 14, left out of the floor), a pool in the far corner (rows 12 and
// 13 shallow, rows 14 to 18 deep: its floor at -256 under the surface at 32), a death pit of 3 x 3
// squares, a restricted area the enemies keep out of, a player start below the wall facing it,
// and one of each enemy of defs/actors/enemies.txt: a melee one, a ranged one, a teleporter, a
// swimmer in the deep water and a regenerating one.
map_t Arena() {
    map_t map;
    constexpr uint32_t WATER = 0x1;
    constexpr uint32_t RESTRICTED = 0x1000;
    constexpr uint32_t DEATHPIT = 0x4000;
    constexpr uint32_t SHALLOWWATER = 0x20000000;
    map.areas.push_back({});                                    // 0 the arena floor
    map.areas.push_back({WATER, 32.0f, 0, 255});                // 1 the deep water
    map.areas.push_back({WATER | SHALLOWWATER, 32.0f, 0, 255}); // 2 the shallow water
    map.areas.push_back({DEATHPIT, 0.0f, 0, 255});              // 3 the death pit
    map.areas.push_back({RESTRICTED, 0.0f, 0, 255});            // 4 the restricted area
    const float size = 128.0f;
    AddFloor(map, 0.0f, 0.0f, 20, 20, size, 0.0f, 1024.0f, [](int i, int j) {
        if (i == 9 && j >= 5 && j <= 14) {
            return -1;
        }
        if (i >= 13 && i <= 18 && j >= 12 && j <= 18) {
            return j <= 13 ? 2 : 1;
        }
        if (i >= 2 && i <= 4 && j >= 14 && j <= 16) {
            return 3;
        }
        if (i >= 2 && i <= 5 && j >= 2 && j <= 4) {
            return 4;
        }
        return 0;
    });
    // The floor sinks under the deep water and into the pit; their edge squares slope down to it.
    for (vertex_t &v : map.vertices) {
        const int i = static_cast<int>(v.x / size + 0.5f);
        const int j = static_cast<int>(v.y / size + 0.5f);
        if (i >= 14 && i <= 18 && j >= 15 && j <= 18) {
            v.floorZ = -256.0f;
        }
        if (i >= 3 && i <= 4 && j >= 15 && j <= 16) {
            v.floorZ = -1024.0f;
        }
    }
    LinkNeighbours(map);

    map.columns = 2;
    map.rows = 2;
    const float cell = 10 * size;
    for (int j = 0; j < 2; j++) {
        for (int i = 0; i < 2; i++) {
            map.cells.push_back({{i * cell, j * cell}, {(i + 1) * cell, (j + 1) * cell}, {}});
        }
    }

    actor_t start = PlayerStart(1216.0f, 400.0f, SectorAt(map, 1216.0f, 400.0f));
    start.spawnFlags1 = SF1_SOLID; // as the demo level's
    map.actors.push_back(start);
    // Sight, field of view, loud and quiet hearing, range attack, melee, leash.
    const enemyRanges_t melee = {2048.0f, 1.2f, 1536.0f, 204.8f, 819.2f, 92.16f, 1536.0f};
    const enemyRanges_t ranged = {2560.0f, 0.785f, 2048.0f, 307.2f, 1024.0f, 81.92f, 2048.0f};
    const enemyRanges_t teleporter = {2048.0f, 0.785f, 1536.0f, 204.8f, 512.0f, 81.92f, 2048.0f};
    const enemyRanges_t swimmer = {1536.0f, 0.785f, 1536.0f, 204.8f, 819.2f, 81.92f, 1024.0f};
    const enemyRanges_t regenerating = {2048.0f, 0.785f, 1536.0f, 204.8f, 819.2f, 81.92f, 2048.0f};
    actor_t claws = Enemy(map, 110, 704.0f, 1472.0f, 0.0f, 3.1416f, 50, melee, 75);
    claws.spawnFlags1 = SF1_SOLID | SF1_MELEEATTACK0 | SF1_CASTSHADOW;
    map.actors.push_back(claws);
    actor_t spitter = Enemy(map, 111, 1600.0f, 1088.0f, 0.0f, 3.1416f, 40, ranged, 100);
    spitter.spawnFlags1 = SF1_SOLID | SF1_RANGEATTACK0 | SF1_RANGEATTACK1 | SF1_CASTSHADOW;
    map.actors.push_back(spitter);
    actor_t blinker = Enemy(map, 112, 704.0f, 2304.0f, 0.0f, 3.1416f, 45, teleporter, 60);
    blinker.spawnFlags1 = SF1_SOLID | SF1_CANTELEPORT | SF1_MELEEATTACK0 | SF1_CASTSHADOW;
    map.actors.push_back(blinker);
    actor_t diver = Enemy(map, 113, 1984.0f, 2112.0f, -128.0f, 3.1416f, 35, swimmer, 100);
    diver.spawnFlags1 = SF1_SOLID | SF1_FLOATINGCORPSE | SF1_MELEEATTACK0;
    map.actors.push_back(diver);
    actor_t revenant = Enemy(map, 114, 1728.0f, 448.0f, 0.0f, -1.5708f, 70, regenerating, 100);
    revenant.spawnFlags1 = SF1_SOLID | SF1_REGENERATES | SF1_MELEEATTACK0 | SF1_CASTSHADOW;
    revenant.regenerations = 2; // the placement's count, which wins over the definition's 3
    map.actors.push_back(revenant);
    return map;
}

// A level of the package drawn as a place: the sky (its planes and the sun, with the demo level's
// sky material) over every area without a ceiling of its own.
map_t OpenToTheSky(map_t map) {
    map.text = "materials/sky/clouds";
    for (area_t &a : map.areas) {
        if ((a.flags & AREA_CEILING) == 0) {
            a.flags |= 0x100000 | 0x40000000;
            a.skyHeight = 100.0f;
        }
    }
    return map;
}

// 100 x 100 squares: 20,000 sectors, for the loading benchmark.
map_t Large() {
    map_t map;
    map.areas.push_back({});
    map.areas.push_back({0x1, 16.0f, 0, 255});
    AddFloor(map, -6400.0f, -6400.0f, 100, 100, 128.0f, 0.0f, 512.0f,
             [](int i, int j) { return (i / 10 + j / 10) % 2; });
    LinkNeighbours(map);
    map.columns = 10;
    map.rows = 10;
    for (int j = 0; j < 10; j++) {
        for (int i = 0; i < 10; i++) {
            const float x = -6400.0f + i * 1280.0f;
            const float y = -6400.0f + j * 1280.0f;
            cell_t c{{x, y}, {x + 1280.0f, y + 1280.0f}, {}};
            c.meshes.push_back(
                {{x + 640.0f, y + 640.0f, 0.0f}, {-32, -32, 0}, {32, 32, 64}, 0, "models/crate.bin"});
            map.cells.push_back(c);
        }
    }
    map.actors.push_back(PlayerStart(0.0f, 0.0f, -1));
    map.visibility = VIS_FULL;
    return map;
}

// --- The collision model's maps ---------------------------------------------------------------

// One row of 128-unit squares along x (y 0 to 128), square i in area areaOf[i]; floor and
// ceiling heights per vertex column (x = 128 k), from heights (floor) and ceilings.
map_t Strip(const std::vector<area_t> &areas, const std::vector<int> &areaOf,
            const std::vector<float> &floors, const std::vector<float> &ceilings) {
    map_t map;
    map.areas = areas;
    const int cols = static_cast<int>(areaOf.size());
    AddFloor(map, 0.0f, 0.0f, cols, 1, 128.0f, 0.0f, 512.0f, [&](int i, int) { return areaOf[size_t(i)]; });
    for (vertex_t &v : map.vertices) {
        const size_t k = static_cast<size_t>(v.x / 128.0f + 0.5f);
        v.floorZ = floors.empty() ? 0.0f : floors[k];
        v.ceilingZ = ceilings.empty() ? 512.0f : ceilings[k];
    }
    LinkNeighbours(map);
    OneCell(map, 0.0f, 0.0f, 128.0f * cols, 128.0f);
    map.actors.push_back(PlayerStart(64.0f, 64.0f, 0));
    return map;
}

// Dry squares (even columns) between squares of one kind each: water, shallow water, an event
// area, a restricted area, a crawl space, a low ceiling (at 96), a death pit, a blocking square.
map_t CollisionAreas() {
    const std::vector<area_t> areas = {
        {},                                // 0 dry
        {0x1, 96.0f, 0, 255},              // 1 water
        {0x1 | 0x20000000, 16.0f, 0, 255}, // 2 shallow water
        {0x10000, 0.0f, 0, 255},           // 3 event
        {0x1000, 0.0f, 0, 255},            // 4 restricted
        {0x80, 0.0f, 0, 255},              // 5 crawl space
        {0x40, 0.0f, 0, 255},              // 6 ceiling
        {0x4000, 0.0f, 0, 255},            // 7 death pit
        {0x2, 0.0f, 0, 255},               // 8 blocking
    };
    std::vector<int> areaOf;
    for (int kind = 1; kind <= 8; kind++) {
        areaOf.push_back(0);
        areaOf.push_back(kind);
    }
    areaOf.push_back(0);
    std::vector<float> ceilings(areaOf.size() + 1, 512.0f);
    ceilings[11] = 96.0f; // square 11, the ceiling area
    ceilings[12] = 96.0f;
    return Strip(areas, areaOf, {}, ceilings);
}

// The player's land movement, square by square along x: level ground (0, 1), a wet floor (2:
// water just under it), level ground (3), a slope rising 32 (4, 14 degrees), level ground at 32
// (5), a climbable wall rising 256 (6, normal z 0.45), a plateau at 288 (7), a ladder rising 256
// (8), a plateau at 544 (9), a steep slope falling 256 that cannot be climbed (10), a crawl space
// (11), a ceiling rising from 384 to 544 (12, normal z -0.62), a warp area (13) and a death pit
// falling to -1024 (14, 15). The other ceilings are at 1024.
map_t LandMoves() {
    const std::vector<area_t> areas = {
        {},                                        // 0 dry
        {0x1, -1.0f, 0, 255},                      // 1 wet
        {0x10 | 0x2000, 0.0f, 0, 255},             // 2 climbable wall
        {0x10 | 0x2000 | 0x2000000, 0.0f, 0, 255}, // 3 ladder
        {0x2000, 0.0f, 0, 255},                    // 4 steep slope
        {0x80, 0.0f, 0, 255},                      // 5 crawl space
        {0x40, 0.0f, 0, 255},                      // 6 ceiling
        {0x40000, 0.0f, 0, 255},                   // 7 warp area
        {0x4000, 0.0f, 0, 255},                    // 8 death pit
    };
    const std::vector<int> areaOf = {0, 0, 1, 0, 0, 0, 2, 0, 3, 0, 4, 5, 6, 7, 8, 8};
    const std::vector<float> floors = {0,   0,   0,   0,   0,   32,  32,    288,  288,
                                       544, 544, 288, 288, 288, 288, -1024, -1024};
    std::vector<float> ceilings(floors.size(), 1024.0f);
    ceilings[12] = 384.0f;
    ceilings[13] = 544.0f;
    return Strip(areas, areaOf, floors, ceilings);
}

// The player's body in water, square by square along x: level ground (0, 1), a pool whose surface
// lies at 12 (area 1): wading depth over the floor at 0 (2), a slope falling 256 (3), deep water
// over the floor at -256 (4 to 11) and a slope rising back (12); level ground (13), an
// anti-gravity volume up to 256 (14, 15, area 2), level ground (16, 17), a death pit (18, area 3)
// and level ground (19). The ceilings are at 1024.
map_t WaterMoves() {
    const std::vector<area_t> areas = {
        {},                                // 0 dry
        {0x1, 12.0f, 0, 255},              // 1 pool
        {0x1 | 0x1000000, 256.0f, 0, 255}, // 2 anti-gravity
        {0x4000, 0.0f, 0, 255},            // 3 death pit
    };
    const std::vector<int> areaOf = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 2, 2, 0, 0, 3, 0};
    std::vector<float> floors(areaOf.size() + 1, 0.0f);
    for (size_t k = 4; k <= 12; k++) {
        floors[k] = -256.0f;
    }
    std::vector<float> ceilings(floors.size(), 1024.0f);
    return Strip(areas, areaOf, floors, ceilings);
}

// The player's level events, square by square along x with level ground between them: a secret
// (1), checkpoints 7 (3) and 8 (5), a save area with checkpoint 9 (7), a warp to point 12 of
// map 3 (9) and one to point 13 of map 4 that may start in the air (11).
map_t PlayerEvents() {
    area_t secret{0x800, 0.0f, 0, 255};
    area_t checkpoint7{0x4000000, 0.0f, 0, 255};
    checkpoint7.arg2 = 7;
    area_t checkpoint8 = checkpoint7;
    checkpoint8.arg2 = 8;
    area_t save{0x8000000, 0.0f, 0, 255};
    save.arg2 = 9;
    area_t warp{0x40000, 0.0f, 0, 255};
    warp.arg0 = 12;
    warp.arg1 = 3;
    area_t airWarp{0x40000 | 0x200000, 0.0f, 0, 255};
    airWarp.arg0 = 13;
    airWarp.arg1 = 4;
    const std::vector<area_t> areas = {{}, secret, checkpoint7, checkpoint8, save, warp, airWarp};
    const std::vector<int> areaOf = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    return Strip(areas, areaOf, {}, {});
}

// Level ground, a cliff rising 128 (climbable), a plateau, a cliff falling 128, level ground, and
// a cliff that rises only 0.5 onto ground at 0.5.
map_t Cliffs() {
    const std::vector<area_t> areas = {{}, {0x8, 0.0f, 0, 255}, {0x8 | 0x10, 0.0f, 0, 255}};
    const std::vector<int> areaOf = {0, 0, 2, 0, 0, 1, 0, 0, 1, 0};
    const std::vector<float> floors = {0, 0, 0, 128, 128, 128, 0, 0, 0, 0.5f, 0.5f};
    return Strip(areas, areaOf, floors, {});
}

// An L-shaped room of three 256-unit squares: (0, 0), (1, 0) and (0, 1); the fourth is missing.
map_t LCorner() {
    map_t map;
    map.areas.push_back({});
    AddFloor(map, 0.0f, 0.0f, 2, 2, 256.0f, 0.0f, 512.0f, [](int, int) { return 0; });
    map.sectors.erase(map.sectors.begin() + 6, map.sectors.begin() + 8); // square (1, 1)
    LinkNeighbours(map);
    OneCell(map, 0.0f, 0.0f, 512.0f, 512.0f);
    map.actors.push_back(PlayerStart(128.0f, 128.0f, 0));
    return map;
}

// A 512-unit floor of 128 squares in a 2 x 2 grid. Cell 0 holds two overlapping unit cubes scaled
// to 64 (the one farther along x listed first), cell 1 an upright cylinder floating at 200 and
// cell 3 one standing on the floor.
map_t Meshes() {
    map_t map;
    map.areas.push_back({});
    AddFloor(map, 0.0f, 0.0f, 4, 4, 128.0f, 0.0f, 512.0f, [](int, int) { return 0; });
    LinkNeighbours(map);
    map.columns = 2;
    map.rows = 2;
    const char *cube = "models/test/unitcube.bin";
    const std::array<float, 3> size = {64.0f, 64.0f, 64.0f};
    map.cells = {
        {{0, 0},
         {256, 256},
         {{{160, 64, 32}, {-32, -32, -32}, {32, 32, 32}, 0, cube, size},
          {{128, 64, 32}, {-32, -32, -32}, {32, 32, 32}, 0, cube, size}}},
        {{256, 0}, {512, 256}, {{{384, 128, 200}, {-24, -24, 0}, {24, 24, 64}, 1, cube}}},
        {{0, 256}, {256, 512}, {}},
        {{256, 256}, {512, 512}, {{{384, 384, 0}, {-24, -24, 0}, {24, 24, 64}, 1, cube}}},
    };
    map.actors.push_back(PlayerStart(64.0f, 448.0f, -1));
    return map;
}

// The visibility baker's fixture: three squares of 128 apart from each other, a wall between the
// first two and, behind the wall, a cube, a glass cube and a small cube inside a grate cube. From
// the near square (x 0 to 128, sectors 0 and 1) the wall hides the cubes and the grate but not
// the glass, which is seen through whatever stands before it; from the far square (x 512 to 640,
// sectors 2 and 3) all five are seen, the small cube through the grate's holes; the third square
// (sectors 4 and 5, beside the near one) is steep ground, whose sectors see every mesh without a
// look; the fourth (sectors 6 and 7, beside the far one) a crawl space under a ceiling at 64, from
// whose floor all five are seen. The wall (mesh 0) stands in grid cell 0, the others (meshes 1
// to 4: cube, glass, grate, small cube) in cell 1.
map_t Visibility() {
    map_t map;
    map.areas.push_back({});
    map.areas.push_back({0x2000, 0.0f, 0, 255});
    map.areas.push_back({0x80 | 0x40, 0.0f, 0, 255});
    AddFloor(map, 0.0f, 0.0f, 1, 1, 128.0f, 0.0f, 1024.0f, [](int, int) { return 0; });
    AddFloor(map, 512.0f, 0.0f, 1, 1, 128.0f, 0.0f, 1024.0f, [](int, int) { return 0; });
    AddFloor(map, 0.0f, 256.0f, 1, 1, 128.0f, 0.0f, 1024.0f, [](int, int) { return 1; });
    AddFloor(map, 512.0f, 256.0f, 1, 1, 128.0f, 0.0f, 64.0f, [](int, int) { return 2; });
    LinkNeighbours(map);
    map.columns = 2;
    map.rows = 1;
    const char *cube = "models/test/unitcube.bin";
    const char *glass = "models/test/glasscube.bin";
    const char *grate = "models/test/gratecube.bin";
    map.cells = {
        {{-64, -1088},
         {320, 1152},
         {{{272, 64, 256}, {-16, -1088, -768}, {16, 1088, 768}, 0, cube, {32, 2176, 1536}}}},
        {{320, -1088},
         {704, 1152},
         {{{400, 64, 16}, {-16, -16, -16}, {16, 16, 16}, 0, cube, {32, 32, 32}},
          {{400, 140, 16}, {-16, -16, -16}, {16, 16, 16}, 0, glass, {32, 32, 32}},
          {{400, -60, 32}, {-32, -32, -32}, {32, 32, 32}, 0, grate, {64, 64, 64}},
          {{400, -60, 32}, {-8, -8, -8}, {8, 8, 8}, 0, cube, {16, 16, 16}}}},
    };
    map.actors.push_back(PlayerStart(96.0f, 32.0f, 0));
    return map;
}

bool SaveMap(const map_t &map, const std::string &path) {
    zanArchive *archive = Write(map);
    const bool saved = Save(*archive, path);
    delete archive;
    return saved;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <staging folder> <fixture folder> <benchmark folder>\n", TOOL);
        return 2;
    }
    const std::string staging = argv[1];
    const std::string fixtures = argv[2];
    const std::string bench = argv[3];

    std::vector<std::pair<std::string, genModel_t>> models;
    std::vector<std::pair<std::string, map_t>> maps;
    maps.push_back(
        {staging + "/maps/room.map", WithArchitecture(OpenToTheSky(Room()), "models/level/room_", models)});
    maps.push_back({staging + "/maps/demo.map", WithArchitecture(Demo(), "models/level/demo_", models)});
    maps.push_back({staging + "/maps/arena.map",
                    WithArchitecture(OpenToTheSky(Arena()), "models/level/arena_", models)});
    maps.push_back({fixtures + "/room.map", Room()});
    maps.push_back({fixtures + "/bridge.map", Bridge()});
    map_t sectors18 = Bridge();
    sectors18.sectorRecordSize = 18;
    for (size_t i = 0; i < sectors18.sectors.size(); i++) {
        sectors18.sectors[i].group = static_cast<int16_t>(100 + i);
    }
    maps.push_back({fixtures + "/sectors18.map", sectors18});
    map_t noActors = Room();
    noActors.actors.clear();
    maps.push_back({fixtures + "/noactors.map", noActors});
    map_t cellShort = Demo();
    cellShort.cellArchives = cellShort.cells.size() - 1;
    maps.push_back({fixtures + "/cellshort.map", cellShort});
    map_t noVisibility = Demo();
    noVisibility.visibility = VIS_NONE;
    maps.push_back({fixtures + "/novis.map", noVisibility});
    map_t shortVisibility = Demo();
    shortVisibility.visibility = VIS_SHORT;
    maps.push_back({fixtures + "/visshort.map", shortVisibility});
    maps.push_back({fixtures + "/collisionareas.map", CollisionAreas()});
    maps.push_back({fixtures + "/cliffs.map", Cliffs()});
    maps.push_back({fixtures + "/landmoves.map", LandMoves()});
    maps.push_back({fixtures + "/playerevents.map", PlayerEvents()});
    maps.push_back({fixtures + "/watermoves.map", WaterMoves()});
    maps.push_back({fixtures + "/lcorner.map", LCorner()});
    maps.push_back({fixtures + "/meshes.map", Meshes()});
    maps.push_back({fixtures + "/vis.map", Visibility()});
    maps.push_back({bench + "/large.map", Large()});

    for (const auto &[path, map] : maps) {
        if (!SaveMap(map, path)) {
            return 1;
        }
    }
    for (const auto &[path, model] : models) {
        if (!WriteModelFile(TOOL, staging + "/" + path, model)) {
            return 1;
        }
    }
    return 0;
}

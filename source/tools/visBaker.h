// The visibility baker's GPU side: for every sector of a map, which static meshes show from
// anywhere on its floor. From each sample point of the sector it renders the meshes near enough
// to be drawn, each in a flat colour of its own, in 14 directions (4 looking up, 4 down, 6
// level) from four eye heights (one in a crawl space), reads every frame back and sets the bit
// of each mesh whose colour shows. A mesh with a translucent or water surface in view is seen
// through whatever stands before it, so its bit is set at once; sectors of steep ground and
// death pits see every mesh. The bake takes the window over: it draws every test view and, after each sample
// point, the progress in yellow, and presents the frame.
//
//     zanVisBaker baker;
//     zanArchiveDataSet records;
//     if (baker.Bake(map, 30.72f, records)) { ...one record per sector done... }
//
// Escape, read once per sector, stops the bake after the sector it is in: the records then
// cover the sectors done so far. Main thread, inside a console command.
#pragma once

#include "core/archive.h"
#include "game/world/world.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "math/zmath.h"
#include "renderer/renderView.h"
#include "rhi/rhiResource.h"
#include "tools/visSamples.h"

#include <cstdint>
#include <vector>

class zanRHIShader;
class zanVantorModel;
class zanVisMap;
struct visSector_t;

class zanVisBaker {
  public:
    // The program the meshes are drawn with.
    static constexpr const char *PROGRAM = "progs/vistest";
    // The views of a sample point: rings looking up, down and level, with their number of
    // directions, each direction from the eye heights over the floor (2, 5, 12 and 24 world
    // scales; capped 5 world scales under a ceiling).
    static constexpr float RING_PITCH[3] = {zanMath::pi / 3.0f, -zanMath::pi / 3.0f, 0.0f};
    static constexpr int RING_VIEWS[3] = {4, 4, 6};
    static constexpr float EYE_HEIGHTS[4] = {20.48f, 51.2f, 122.88f, 245.76f};
    static constexpr float FIELD_OF_VIEW = 80.0f;
    static constexpr float Z_NEAR = 0.1f;
    // Beyond the area's draw distance a mesh is still rendered this far, since a large one
    // reaches into view from farther away than its origin suggests.
    static constexpr float REACH_BEYOND_DRAW_DISTANCE = 4000.0f;
    // Sectors of steep ground and death pits see every mesh, without a look.
    static constexpr uint16_t SECTOR_SEES_ALL = AAF_SLOPETEST | AAF_DEATHPIT;
    // Sectors of a crawl space or its entry are seen from one eye height, close over the floor.
    static constexpr uint16_t SECTOR_CRAWL = AAF_CRAWL | AAF_ENTERCRAWL;

    zanVisBaker();
    ~zanVisBaker();
    zanVisBaker(const zanVisBaker &) = delete;
    zanVisBaker &operator=(const zanVisBaker &) = delete;

    // Fills records (made empty first) with one bit mask per sector in sector order, each a
    // multiple of 8 bytes. False, with nothing baked, when the map has no static mesh, the
    // program did not build or there is no window to read back.
    bool Bake(const zanVisMap &map, float spacing, zanArchiveDataSet &records);
    // Escape ended the last bake early.
    bool Stopped() const { return stopped; }
    // Sample points the last bake rendered from.
    int64_t SamplePoints() const { return samplePoints; }

    // The mask bytes for the number of meshes: one bit each, rounded up to a multiple of 8.
    static int MaskBytes(int meshes);

  private:
    struct object_t {
        zanBound bound;
        zanRefCountPtr<zanVantorModel> model;
        zanMatrix transform;
        zanVec3 colour;
        uint32_t pixel; // the read-back word of the colour: R | G << 8 | B << 16 | 0xFF << 24
        int index;
    };

    // The colour code of the mesh after the one with this code: 104681 further, never 0 or
    // 0xFFFFFFFF.
    static uint32_t NextColourCode(uint32_t code);
    bool Setup(const zanVisMap &map);
    void Release();
    bool EscapePressed();
    void BakeSector(const zanVisMap &map, int index);
    void GatherCandidates(const visSector_t &sector, float reach);
    void ViewRing(const visSector_t &sector, const zanVec3 &point, float pitch, int views);
    void ApplyState();
    void DrawAndRead();
    void DrawObject(object_t &object);
    void DrawProgress(int point, int points, int sector, int sectors);
    void SetBit(int index) { mask[size_t(index) >> 3] |= uint8_t(1u << (index & 7)); }
    bool BitSet(int index) const { return (mask[size_t(index) >> 3] >> (index & 7)) & 1; }

    zanRHIShader *program = nullptr;
    int colourLocation = -1;
    int maskedLocation = -1;
    int width = 0;
    int height = 0;
    std::vector<object_t> objects;
    std::vector<object_t *> candidates;
    std::vector<object_t *> inView;
    std::vector<uint8_t> mask;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> distinct;
    zanVisSampler sampler;
    zanRenderView view;
    float spacing = 0.0f;
    bool stopped = false;
    int64_t samplePoints = 0;
};

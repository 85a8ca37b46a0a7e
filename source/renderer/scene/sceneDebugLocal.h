// The debug overlays (sceneDebug.cpp), last in the frame over the post-processed image: the
// collision view ("showcollision"), the bounds, origins, radii and linked area nodes the console
// switches turn on, and the "statscene" figures.
#pragma once

#include "renderer/sceneLevel.h"

#include <cstdint>
#include <vector>

class zanColor;
class zanRenderView;
class zanSceneGridPass;
struct sceneFrame_t;

class zanSceneDebugPass {
  public:
    zanSceneDebugPass(const sceneFrame_t &sceneFrame, const zanSceneGridPass &gridPass)
        : frame(sceneFrame), grid(gridPass) {}

    // Every overlay whose switch is on, in the view.
    void DrawOverlays(const zanRenderView &view);

  private:
    void DrawCollision(const zanRenderView &view);
    void DrawOrigins(const zanRenderView &view) const;
    void DrawBounds(const zanRenderView &view) const;
    void DrawStaticBounds(const zanRenderView &view) const;
    void DrawGridBounds(const zanRenderView &view) const;
    void DrawObjectRadius(const zanRenderView &view) const;
    void DrawLinkedAreaNodes(const zanRenderView &view) const;
    void PrintStats() const;

    const sceneFrame_t &frame;
    const zanSceneGridPass &grid;
    // The collision view's sectors in the view, kept so frames allocate nothing.
    struct collisionSector_t {
        sceneSector_t sector;
        int index;
        uint32_t areaFlags;
        float water;
    };
    std::vector<collisionSector_t> collisionSectors;
};

// A sector's colour in the collision view: the player's sector, its neighbours, then the first
// flag rule that holds; playerSector -1 when the player has none.
zanColor SceneCollisionColor(int index, const sceneSector_t &sector, uint32_t areaFlags, int playerSector,
                             const int *playerNeighbors);

// The effects' particles (sceneParticles.cpp), after the sky: weapon-view ones drawn at once in
// their own projection, the others culled by the frustum and the cells the main view found
// occluded, sorted far to near and drawn in runs of one texture, depth test and environment
// colour; the effects' trails are queued for the trail pass, and the flares of the effects that
// carry them drawn after the trails.
#pragma once

#include "math/matrix.h"
#include "math/vector.h"
#include "renderer/sceneFx.h"
#include "rhi/rhiShader.h"

#include <cstdint>
#include <vector>

class zanLensFlares;
class zanRenderView;
class zanRHIShader;
class zanSceneGridPass;
class zanSceneTrailPass;
class zanTexture;
struct sceneFrame_t;

// One queued particle: its texture and the state it is drawn with, its colour and sprite frame,
// and the transform of the quad's unit corners (x and z at +-1, y 0) into the world.
struct particleInstance_t {
    zanTexture *texture = nullptr;
    bool depthTest = false;
    zanRHIShader *shader = nullptr; // null: the default programs
    fxDrawType_e drawType = FXDRAW_CAMERA;
    bool mirrorWidth = false;
    int32_t greenBlood = 0;
    uint8_t color[4] = {};
    float environmentColor[4] = {};
    float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
    zanMatrix matrix;
    float distanceSq = 0.0f; // from the view, the far-to-near key
};

// An effect whose flares the frame draws after the trails, at its origin.
struct lensFlareFx_t {
    zanLensFlares *set = nullptr;
    zanVec3 origin;
};

class zanSceneParticlePass {
  public:
    zanSceneParticlePass(sceneFrame_t &sceneFrame, const zanSceneGridPass &gridPass,
                         zanSceneTrailPass &trailPass);

    void DrawFxParticles(const zanRenderView &view);
    void DrawLensFlares(const zanRenderView &view);
    void Release();
    // The effect's quad to the world: its in-plane turn and pivot, its scale, its draw matrix and
    // its place (lifted off the floor or walls, or held in front of the view, by its definition).
    static zanMatrix GetParticleMatrix(const sceneFx_t &fx, const zanVec3 &position, float frameHeight,
                                       const zanRenderView &view);
    // Appends the quad (4 vertices, or 16 for four mirrored quarters) of unit corners moved by
    // corners to the vertex batch, in the particle's colour and frame.
    static void AddParticleQuad(const zanMatrix &corners, const particleInstance_t &particle);
    const std::vector<particleInstance_t> &ParticleInstances() const { return particleInstances; }
    const std::vector<lensFlareFx_t> &LensFlareFx() const { return lensFlareFx; }

  private:
    // One effect: culled by the frustum and the occluded cells, then drawn or queued (true).
    bool DrawFxParticle(const zanRenderView &view, const sceneFx_t &fx, float range);

    sceneFrame_t &frame;
    const zanSceneGridPass &grid;
    zanSceneTrailPass &trails;
    // The fog, environment colour and blood colour in each effect program the pass has met.
    zanUniformLocations uniforms;
    // The effects' queued particles and lens flares of this frame.
    std::vector<particleInstance_t> particleInstances;
    std::vector<lensFlareFx_t> lensFlareFx;
};

// What every pass of the scene reads of the frame being drawn: the level's record, which drawing
// of the scene it is (the main view, the water's mirrored view, the light scatter's occluders),
// the viewer the game handed for the frame and where he stands, the fog the view eases towards, the water
// plane the reflection mirrors in and its clip plane, and the overlay switches the console toggles. The scene
// renderer owns the one record and fills it as the frame goes; the passes hold a reference to it. Only the
// scene's own files and its tests include this header.
#pragma once

#include "math/plane.h"
#include "renderer/sceneLevel.h"

#include <cstdint>
#include <functional>
#include <vector>

class zanRHIShader;
class zanVec4;

// The overlay switches, one set for every scene: each console command of the same name toggles
// its flag.
class zanSceneSwitches {
  public:
    static bool bPrintStats;
    static bool bShowBounds;
    static bool bShowStaticBounds;
    static bool bShowOrigins;
    static bool bHideMeshes;
    static bool bHideActors;
    static bool bHideFx;
    static bool bNoAnimation;
    static bool bShowGridBounds;
    static bool bShowRadius;
    static bool bShowLinkedAreaNodes;
};

struct sceneFrame_t {
    // The drawings of the scene a frame makes, in renderPass.
    static constexpr int32_t PASS_MAIN = 0;
    static constexpr int32_t PASS_REFLECTION = 1;
    static constexpr int32_t PASS_OCCLUDERS = 2;

    // The record InitScene was handed, null between levels: every pass and every drawing of the
    // frame walks this one.
    const sceneLevel_t *level = nullptr;
    int32_t renderPass = PASS_MAIN;
    // The viewer of the frame being drawn, as the game handed it.
    sceneViewer_t viewer;
    // The viewer's sector (-1 for none), his eye's height over its floor, and his grid cell.
    int viewSector = -1;
    float viewHeight = 0.0f;
    int32_t viewColumn = 0;
    int32_t viewRow = 0;
    // The viewer's area's mask of the static meshes it shows.
    int32_t meshMask = 255;
    // The fog and the sky's height, eased from frame to frame towards the viewer's area.
    float fogColor[3] = {};
    float fogFar = 0.0f;
    float fogNear = 0.0f;
    float skyHeight = 0.0f;
    // The water plane of the reflection, and its clip plane in the mirrored view's eye space.
    zanPlane reflectPlane;
    float clipPlane[4] = {0.0f, 0.0f, 1.0f, 1e30f};
    // The programs that drew the reflection with its clip plane (storage kept from frame to frame).
    std::vector<zanRHIShader *> reflectionPrograms;
    // The clock spirit mode and the sky animate by, in milliseconds.
    std::function<int64_t()> clock;
    // The times the "statscene" overlay shows, in performance-counter ticks.
    int64_t drawMeshTime = 0;
    int64_t drawFxTime = 0;

    // Whether the viewer's area has the flag; false without a viewer's area.
    bool ViewAreaHas(uint32_t flag) const;
    // Sends the pass's clip plane to the program just bound: the reflection's in the water
    // reflection, one that clips nothing otherwise.
    void SendClipPlane(zanRHIShader *program);
    // Gives every program the reflection sent its plane to the plane that clips nothing again.
    void ClearReflectionClipPlanes();
    void SetClipPlane(const zanVec4 &plane);
};

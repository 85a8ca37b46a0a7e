// What the scene's sky reads of the loaded level beyond its sectors and areas: the name of the
// level's sky material, empty for a level without one. The game sits above the renderer, so it
// implements this interface and the start-up wiring installs it behind zanRender::cSceneSky;
// until it does, no level has a sky material and outdoor areas show only the sun.
//
//     zanRender::cSceneSky = &gameSceneSky;                        // the game, at start-up
//     const char *name = zanRender::cSceneSky->SkyMaterialName();  // "materials/sky/clouds"
//
// Main thread only.
#pragma once

class zanSceneSky {
  public:
    virtual ~zanSceneSky() = default;

    // Never null; valid until the level unloads.
    virtual const char *SkyMaterialName() = 0;
};

namespace zanRender {
extern zanSceneSky *cSceneSky;
} // namespace zanRender

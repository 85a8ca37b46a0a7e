#include "game/view/skyScene.h"

#include "game/world/world.h"

namespace {

// A level names its sky material in its text block, the one free text of the map file; a level
// without the block, or without a loaded level, has no sky material.
class zanGameSceneSky : public zanSceneSky {
  public:
    const char *SkyMaterialName() override {
        const zanWorld *world = zanGame::cWorld;
        return world != nullptr && world->bLoaded ? world->mapText.c_str() : "";
    }
};

zanGameSceneSky gameSceneSky;

} // namespace

zanSceneSky &zanGameSceneView::SceneSky() {
    return gameSceneSky;
}

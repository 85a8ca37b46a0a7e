// The automap: a top-down line map of the level that fades in over the 3-D view. While the player
// moves, the sectors around the player's sector are marked as mapped, in the sectors themselves
// and in the current map's persistent mask of mapped sectors, which save games keep. It draws the
// edges of mapped sectors coloured by their area, the player as a yellow arrowhead, optionally
// other objects, and a north indicator.
//
//     zanGame::cAutomap->Update();          // every play tic, also while paused
//     zanGame::cAutomap->Draw();            // every frame, after the HUD
//     zanGame::cAutomap->ZoomAutomap(-128); // the player's zoom buttons
//
// The "automap" command toggles it while the camera is idle; a camera sequence hides it and puts
// it back when the sequence hands control back to the player. The play view (origin, yaw, field of
// view) comes from the play loop through zanGame::cCameraHost; without one there is nothing to mark
// from or draw. Main thread only.
#pragma once

#include "game/view/camera.h"

#include "framework/stack.h"
#include "math/color.h"
#include "math/vector.h"

#include <cstdint>

class zanRenderView;
class zanWorldObject;
struct sector_t;

// The arrow an object gets on the automap.
struct automapArrow_t {
    float angle = 0.0f;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

class zanAutomap : public zanCameraOverlay {
  public:
    static constexpr float MIN_ZOOM = 2048.0f;
    static constexpr float MAX_ZOOM = 32768.0f;
    static constexpr float FADE_STEP = 0.025f;
    // Sectors whose three corners all lie this far (squared, in x and y) from the view end a pass.
    static constexpr float MARK_DISTANCE_SQ = 671088.5625f;

    void Update();
    void ZoomAutomap(float delta);
    // The "automap" command: switches the map on or off, only while the camera is idle.
    void Toggle();
    void Draw();
    void MarkSectors();
    // Forgets the sector of the last pass, so that the next one marks again (a new level).
    void Reset() { prevSector = nullptr; }
    bool HideForCamera() override {
        const bool wasShown = bShown;
        bShown = false;
        return wasShown;
    }
    void ShowAfterCamera() override { bShown = true; }

    void SetupRenderView(zanRenderView &view);
    void DrawEdges(zanRenderView &view);
    void DrawObjects(zanRenderView &view);
    // Whether an object other than the body gets an arrow, with every object mapped (mapAll) or
    // the enemies only, and which.
    static bool ObjectArrow(const zanWorldObject *object, bool mapAll, automapArrow_t &arrow);
    void AddLine(const sector_t *sector, int edge);
    void AddArrow(const zanVec3 &position, float angle, uint8_t red, uint8_t green, uint8_t blue);
    void DrawCentralArrow();

    // The colour of an area's automapColor; any other value is green.
    static zanColor AreaColor(unsigned index);

    bool bShown = false;
    bool bVisible = false;
    bool bMapAll = false;
    bool bShowEnemies = false;
    float zoom = MIN_ZOOM;
    float fade = 0.0f;
    sector_t *prevSector = nullptr;

  private:
    zanStack<sector_t *> sectorList{128};
};

namespace zanGame {
extern zanAutomap *cAutomap;
}

namespace zanGameView {
// The one Automap, which the wiring installs behind zanGame::cAutomap.
zanAutomap &Automap();
} // namespace zanGameView

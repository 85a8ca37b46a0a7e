// The virtual 2-D screen the HUD, the menus, the camera fades, the credits and the mouse cursor
// are laid out on: usually 320 x 240 units whatever the window size. SetOrtho maps it onto the
// window; on a window that is not 4:3 the projected area is widened at the sides (pillarbox
// margins) or at the top and bottom (letterbox margins) by amounts fixed by the window's ratio,
// and the whole is stretched over the window. The margins do not keep the virtual screen at
// 4:3 proportions: on a 16:9 window its 320 x 240 units span 80 % of the width and all of the
// height. The mouse's window position converts back to virtual units, and single quads are
// drawn in virtual units, each at once with its own four vertices (not through the shared
// batch):
//
//     zanRender::cScreen->SetOrtho( false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT );
//     zanRender::cScreen->DrawTexture( picture, 10, 10, 0, 0 );   // at the picture's buffer size
//
// Callers push and pop the matrices around their drawing and set blending themselves. The
// window's shape is read from the system object at each call. Main thread only.
#pragma once

class zanTexture;

class zanRenderScreen {
  public:
    static constexpr int SCREEN_WIDTH = 320;
    static constexpr int SCREEN_HEIGHT = 240;
    // The 16.16 window ratio that counts as exactly 4:3 (1024 x 768, 800 x 600, 640 x 480).
    static constexpr long long RATIO_4_3 = 0x15555;

    // The margins of a virtual screen of width x height on the current window.
    struct margins_t {
        float x;      // added on the left and on the right (windows wider than 4:3)
        float y;      // added at the top and at the bottom (windows narrower than 4:3)
        float wide;   // f = 4 / (3 r): the share of the width the virtual width covers; 1 otherwise
        float height; // m = W x 3 / (4 r): the virtual height the window's shape gives; H otherwise
        int shape;    // 1 wider than 4:3, -1 narrower, 0 exactly 4:3
    };

    // Orthographic matrices over the virtual screen, widened by the margins unless stretch is
    // set or the window is 4:3: projection identity, model-view ortho(-mx, W + mx, H + my, -my).
    void SetOrtho(bool stretch, float width, float height);
    // Window pixels (y down) to virtual units, in place, always with the margins of the size
    // given to the last SetOrtho (also after a stretched one).
    void CoordsToRenderScreenCoords(float &x, float &y) const;
    // A rectangle of the 4:3 area to virtual units, in place.
    void SetAspectDimentions(float &x, float &y, float &w, float &h) const;
    // Whether (px, py) lies in the picture's rectangle at (x, y), edges included.
    bool PointOnPic(const zanTexture *tex, float x, float y, float px, float py) const;

    // The texture at (x, y); w or h not above 0 means the texture's buffer width or height.
    void DrawTexture(zanTexture *tex, float x, float y, unsigned char r, unsigned char g, unsigned char b,
                     unsigned char a, float w, float h) const;
    void DrawTexture(zanTexture *tex, float x, float y, float w, float h) const;
    // The quad widened by the margins on every side, so the virtual screen's own rectangle
    // covers the whole window.
    void DrawStretchPic(zanTexture *tex, float x, float y, float w, float h, unsigned char r, unsigned char g,
                        unsigned char b, unsigned char a) const;
    void DrawStretchPic(zanTexture *tex, float x, float y, float w, float h) const;
    // The texture repeated at one texel per unit over the rectangle.
    void DrawFillPic(zanTexture *tex, float x, float y, float w, float h) const;
    // With whatever texture is bound; mind the order x, width, y, height.
    void DrawQuad(float x, float w, float y, float h) const;
    void DrawQuad(float x, float w, float y, float h, unsigned char r, unsigned char g, unsigned char b,
                  unsigned char a) const;
    void DrawQuad(float x, float w, float y, float h, float s0, float s1, float t0, float t1, unsigned char r,
                  unsigned char g, unsigned char b, unsigned char a) const;

    float GetWidth() const { return width; }
    float GetHeight() const { return height; }

    // The margins for a virtual screen of W x H on a window of windowWidth x windowHeight
    // pixels. A window without height (minimised) counts as 4:3.
    static margins_t ComputeMargins(float W, float H, int windowWidth, int windowHeight);
    // The same on the current window.
    static margins_t WindowMargins(float W, float H);

  private:
    // One quad from (x0, y0) to (x1, y1) with the default program and the bound texture.
    static void DrawRect(float x0, float y0, float x1, float y1, float s0, float s1, float t0, float t1,
                         unsigned char r, unsigned char g, unsigned char b, unsigned char a);

    float width = SCREEN_WIDTH;
    float height = SCREEN_HEIGHT;
};

namespace zanRender {
extern zanRenderScreen *cScreen;
}

/*
 * Draws the console over the current screen from the state of the zanConsole it is given, changing
 * nothing in it. Init must have fetched the font first, or Draw returns at once. Draw sets up
 * flat, blended drawing, shows the frame rate if asked, and then either stops for a closed console
 * or paints panel, banners, input line and scrollback in that order, later items over earlier
 * ones.
 */
#include "renderer/consoleView.h"

#include "core/cvar.h"
#include "core/session.h"
#include "renderer/font.h"
#include "renderer/renderUtils.h"
#include "renderer/renderUtilsLocal.h"
#include "renderer/renderWiring.h"
#include "renderer/texture.h"
#include "rhi/rhi.h"
#include "system/window.h"

class zanConsoleViewLocal : public zanConsoleView {
  public:
    // Takes the console font.
    void Init() override;
    void Draw(const zanConsole &console) override;

  private:
    void DrawScrollBack(const zanConsole &console, float bottom);

    zanFont *font = nullptr;
};

namespace {

zanConsoleViewLocal viewLocal;

} // namespace

zanConsoleView *zanRender::cConsoleView = nullptr;

zanConsoleView &zanRender::ConsoleView() {
    return viewLocal;
}

void zanConsoleViewLocal::Init() {
    font = zanFont::Alloc("confont");
}

//
// Drawing
//

namespace {

constexpr zanColor backdropColor{0x04, 0x08, 0x10, 0xc0};
constexpr zanColor edgeColor{0x00, 0x80, 0xff, 0xff};
constexpr zanColor engineBannerColor{0xff, 0x00, 0x00, 0xff};
constexpr zanColor gameBannerColor{0xff, 0xff, 0x00, 0xff};
// The console covers the top 11/16 of the window.
constexpr float CONSOLE_HEIGHT = 0.6875f;
constexpr float LINE_STEP = 16.0f;
constexpr float INPUT_X = 16.0f;
constexpr float BANNER_MARGIN = 8.0f;

void DrawWhiteQuad(float x, float y, float w, float h, const zanColor &color) {
    zanRenderUtilsLocal::DrawTexturedRect(x, y, w, h, color, zanRender::g_cWhiteTexture.GetTexture());
}

} // namespace

// Puts line scrollOffset at bottom and higher indexes above it, until the lines or the space run
// out. In a window 600 high the panel is 412.5, bottom is 378.5, and 24 lines fit, the last at y =
// 10.5.
void zanConsoleViewLocal::DrawScrollBack(const zanConsole &console, float bottom) {
    const unsigned linesUsed = console.GetLinesUsed();
    const int scrollOffset = console.GetScrollOffset();
    if (linesUsed == 0) {
        return;
    }
    // An offset at or past the end gives 0; the unsigned subtraction would wrap there.
    const unsigned available = scrollOffset < static_cast<int>(linesUsed) ? linesUsed - scrollOffset : 0;
    float y = bottom;
    for (unsigned i = 0; i < available && y >= 0.0f; i++, y -= LINE_STEP) {
        zanColor color;
        const char *line = console.GetLine(static_cast<unsigned>(scrollOffset) + i, &color);
        font->DrawString(line, 0.0f, y, 1.0f, false, color, color);
    }
}

void zanConsoleViewLocal::Draw(const zanConsole &console) {
    if (zanRHI::cState == nullptr || zanRHI::cShaders == nullptr || font == nullptr) {
        return;
    }
    const float w = static_cast<float>(zan::cWindow->GetVideoWidth());
    const float h = static_cast<float>(zan::cWindow->GetVideoHeight());
    const float height = h * CONSOLE_HEIGHT;

    zanRenderUtils::SetOrtho();
    zanRHI::cState->SetDepth(false);
    zanRHI::cState->SetBlend(true);
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRHI::cShaders->SetDefaultShaders();

    // Comes before the open test, so the frame rate also shows with the console closed.
    if (zanConsole::cvarShowFPS.GetBool()) {
        font->DrawString(zanStr::Format("fps: %i", zan::cSession->GetFPS()), w - 64.0f, 32.0f, 1.0f, false);
    }
    if (!console.IsOpen()) {
        // A closed console can still show its lines, without the panel but at the same place as
        // when open.
        if (zanConsole::cvarDisplayConsole.GetBool()) {
            DrawScrollBack(console, height - 34.0f);
        }
        return;
    }

    DrawWhiteQuad(0.0f, 0.0f, w, height, backdropColor);
    // The two edge lines enclose the input row, which is drawn at height - 15.
    DrawWhiteQuad(0.0f, height - 17.0f, w, 1.0f, edgeColor);
    DrawWhiteQuad(0.0f, height, w, 1.0f, edgeColor);

    const char *engineBanner = zanStr::Format("%s %i.%i (%s)", "Zan Engine", 3, 4, "Orvane");
    // Right-aligned: in a window 800 wide, a banner 120 wide starts at 800 - 8 - 120 = 672.
    font->DrawString(engineBanner, w - BANNER_MARGIN - font->StringWidth(engineBanner, 1.0f, 0),
                     height - 49.0f, 1.0f, false, engineBannerColor, engineBannerColor);
    const char *gameBanner = zanStr::Format("%s %i.%i.%i", "Vantor EX", 2, 0, 0);
    font->DrawString(gameBanner, w - BANNER_MARGIN - font->StringWidth(gameBanner, 1.0f, 0), height - 34.0f,
                     1.0f, false, gameBannerColor, gameBannerColor);

    const float inputY = height - 15.0f;
    font->DrawString("> ", 0.0f, inputY, 1.0f, false);
    const zanStr &typeStr = console.GetTypeString();
    const int typePos = console.GetTypePos();
    // The cursor sits under the character at typePos, found by measuring the text before it, and
    // is drawn separately so that blinking never shifts the text.
    if (console.IsCursorShown()) {
        // A length of 0 would measure the whole line.
        const float before = typePos > 0 ? font->StringWidth(typeStr.c_str(), 1.0f, typePos) : 0.0f;
        font->DrawString("_", INPUT_X + before, inputY, 1.0f, false);
    }
    font->DrawString(typeStr.c_str(), INPUT_X, inputY, 1.0f, false);

    DrawScrollBack(console, height - 34.0f);
}

/*
 * Checks how a fixed virtual screen, 320 x 240 units in the drawing tests, is laid over windows of
 * different shapes. The margin arithmetic is tested first, without a window. The drawing tests
 * then use one window size per fixture, fill the virtual rectangle with red over blue, read where
 * the red begins and ends, and put mouse positions and stretched pictures through the same
 * margins. SetOrtho comes before the draws, since it decides how their units map to pixels.
 */
#include "renderer/renderScreen.h"

#include "renderer/image.h"
#include "renderer/render2DFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RenderScreenMargins, WindowShapesGiveTheMarginsOfTheirRatio) {
    struct Case {
        int windowWidth, windowHeight;
        float W, H;
        float mx, my;
        int shape;
    };
    // Margins are in virtual units, one at each of two opposite sides. For 1920 x 1080 the
    // expected value is 320 x (1 - (4/3) / (16/9)) / 2 = 320 x 0.25 / 2 = 40, and a virtual screen
    // of 640 doubles it to 80. The shape is 1 for a window wider than 4:3, -1 for a narrower one
    // and 0 when there are no margins.
    const Case cases[] = {
        {1024, 768, 320, 240, 0, 0, 0},
        {800, 600, 320, 240, 0, 0, 0},
        {640, 480, 320, 240, 0, 0, 0},
        {1920, 1080, 320, 240, 40.0f, 0, 1},
        {1680, 1050, 320, 240, 26.667f, 0, 1},
        {2560, 1080, 320, 240, 70.0f, 0, 1},
        {1280, 1024, 320, 240, 0, 24.0f, -1},
        {1920, 1080, 640, 480, 80.0f, 0, 1},
        // A window without height (minimised) counts as 4:3 instead of dividing by zero.
        {1920, 0, 320, 240, 0, 0, 0},
        // Widths past 32767 still compute the ratio in full.
        {40000, 22500, 320, 240, 40.0f, 0, 1},
    };
    for (const Case &c : cases) {
        const zanRenderScreen::margins_t m =
            zanRenderScreen::ComputeMargins(c.W, c.H, c.windowWidth, c.windowHeight);
        EXPECT_NEAR(c.mx, m.x, 0.01f) << c.windowWidth << " x " << c.windowHeight;
        EXPECT_NEAR(c.my, m.y, 0.01f) << c.windowWidth << " x " << c.windowHeight;
        EXPECT_EQ(c.shape, m.shape) << c.windowWidth << " x " << c.windowHeight;
    }
}

// A red quad over the virtual screen's own rectangle shows where the margins are.
template <int width, int height> class RenderScreenOn : public zan2DTest {
  public:
    // The test framework runs the constructor before SetUp, so the size is in place by the time
    // SetUp runs.
    RenderScreenOn() {
        windowWidth = width;
        windowHeight = height;
    }

  protected:
    void DrawVirtualScreen(bool stretch) {
        Clear(Blue);
        zanRender::cScreen->SetOrtho(stretch, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
        // The quad draws with whatever texture is bound; white leaves its vertex colour unchanged,
        // so the red can be compared exactly.
        BindWhite();
        zanRender::cScreen->DrawQuad(0, 320, 0, 240, 255, 0, 0, 255);
    }
    std::pair<float, float> Mouse(float x, float y) const {
        // The call overwrites its arguments with the converted position, so the by-value
        // parameters serve as both input and result.
        zanRender::cScreen->CoordsToRenderScreenCoords(x, y);
        return {x, y};
    }
};

// 16:9: the 400 units from -40 to 360 cover 160 pixels, 0.4 a unit.
using RenderScreenWide = RenderScreenOn<160, 90>;
// 5:4: the 288 units from -24 to 264 cover 144 pixels, 0.5 a unit.
using RenderScreenTall = RenderScreenOn<180, 144>;
using RenderScreen43 = RenderScreenOn<320, 240>;

TEST_F(RenderScreenWide, PillarboxMarginsAtTheSides) {
    DrawVirtualScreen(false);
    // The left margin is 40 x 0.4 = 16 pixels and the virtual screen ends at 360 x 0.4 = 144, so
    // red fills columns 16 to 143. There is no margin at top or bottom, hence the first and last
    // rows are checked too.
    for (int y : {0, 45, 89}) {
        EXPECT_EQ(std::make_pair(16, 143), Span(Row(y), Red)) << "row " << y;
    }
    EXPECT_EQ(Blue, PixelFromTop(15, 45));
    EXPECT_EQ(Blue, PixelFromTop(144, 45));
    EXPECT_EQ(std::make_pair(0, 89), Span(Column(16), Red));

    zanMatrix ortho;
    ortho.SetOrtho(-40.0f, 360.0f, 240.0f, 0.0f, -1.0f, 1.0f);
    const zanMatrix modelView = BlockMatrix(cUniformBufferRenderView::MODELVIEW_OFFSET);
    const zanMatrix projection = BlockMatrix(cUniformBufferRenderView::PROJECTION_OFFSET);
    // The whole orthographic transform, margins included, sits in the model-view block, and the
    // projection block equals a default matrix.
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(ortho[i], modelView[i], 1e-5f) << i;
        EXPECT_EQ(zanMatrix()[i], projection[i]) << i;
    }
}

TEST_F(RenderScreenWide, StretchedScreenCoversTheWindowButMouseAndStretchPicKeepTheMargins) {
    DrawVirtualScreen(true);
    EXPECT_EQ(std::make_pair(0, 159), Span(Row(45), Red));

    // The stretched set-up has no margins, yet a stretch picture still adds them.
    Clear(Blue);
    // The picture is widened by one margin at each side: x becomes 40 - 40 = 0 and the width 240 +
    // 80 = 320, which is the full width of the stretched set-up.
    zanRender::cScreen->DrawStretchPic(zanRender::g_cWhiteTexture.GetTexture(), 40, 0, 240, 240, 255, 0, 0,
                                       255);
    EXPECT_EQ(std::make_pair(0, 159), Span(Row(45), Red));

    struct Case {
        float x, y, expectedX, expectedY;
    };
    // Horizontally 160 pixels span 400 units, so x gives x * 2.5 - 40: 80 becomes 160 and 16
    // becomes 0. Vertically 90 pixels span 240 units, so 9 becomes 24.
    const Case cases[] = {{0, 0, -40, 0}, {160, 90, 360, 240}, {80, 45, 160, 120}, {16, 9, 0, 24}};
    for (const Case &c : cases) {
        const auto mouse = Mouse(c.x, c.y);
        EXPECT_NEAR(c.expectedX, mouse.first, 1e-3f) << c.x << ", " << c.y;
        EXPECT_NEAR(c.expectedY, mouse.second, 1e-3f) << c.x << ", " << c.y;
    }
}

TEST_F(RenderScreenWide, StretchPicOverTheVirtualScreenCoversTheWholeWindow) {
    Clear(Blue);
    zanRender::cScreen->SetOrtho(false, 320, 240);
    zanRender::cScreen->DrawStretchPic(zanRender::g_cWhiteTexture.GetTexture(), 0, 0, 320, 240, 0, 255, 0,
                                       255);
    for (int y : {0, 89}) {
        EXPECT_EQ(std::make_pair(0, 159), Span(Row(y), Green)) << y;
    }
    float x = 0, y = 0, w = 320, h = 240;
    // This goes the opposite way to the stretch picture and moves the rectangle inward, in place:
    // x is 0 + 40 and the width is 320 - 80 = 240. The vertical values must come back untouched.
    zanRender::cScreen->SetAspectDimentions(x, y, w, h);
    EXPECT_NEAR(40.0f, x, 1e-3f);
    EXPECT_NEAR(240.0f, w, 1e-3f);
    EXPECT_EQ(0.0f, y);
    EXPECT_EQ(240.0f, h);
}

TEST_F(RenderScreenTall, LetterboxMarginsAtTopAndBottom) {
    DrawVirtualScreen(false);
    // The top margin is 24 x 0.5 = 12 pixels and the bottom edge lies at 264 x 0.5 = 132, so red
    // fills rows 12 to 131.
    for (int x : {0, 90, 179}) {
        EXPECT_EQ(std::make_pair(12, 131), Span(Column(x), Red)) << "column " << x;
    }
    EXPECT_EQ(Blue, PixelFromTop(90, 11));
    EXPECT_EQ(Blue, PixelFromTop(90, 132));
    EXPECT_EQ(std::make_pair(0, 179), Span(Row(12), Red));

    const auto top = Mouse(0, 0);
    EXPECT_NEAR(0.0f, top.first, 1e-3f);
    EXPECT_NEAR(-24.0f, top.second, 1e-3f);
    const auto bottom = Mouse(180, 144);
    EXPECT_NEAR(320.0f, bottom.first, 1e-3f);
    EXPECT_NEAR(264.0f, bottom.second, 1e-3f);

    float x = 10, y = 0, w = 100, h = 240;
    // In a tall window just the vertical values move: y is 0 + 24 and the height 240 - 48 = 192.
    zanRender::cScreen->SetAspectDimentions(x, y, w, h);
    EXPECT_EQ(10.0f, x);
    EXPECT_EQ(100.0f, w);
    EXPECT_NEAR(24.0f, y, 1e-3f);
    EXPECT_NEAR(192.0f, h, 1e-3f);
}

TEST_F(RenderScreen43, FourByThreeHasNoMargins) {
    DrawVirtualScreen(false);
    EXPECT_EQ(std::make_pair(0, 319), Span(Row(0), Red));
    EXPECT_EQ(std::make_pair(0, 239), Span(Column(319), Red));
    const auto corner = Mouse(320, 240);
    EXPECT_EQ(320.0f, corner.first);
    EXPECT_EQ(240.0f, corner.second);
}

TEST_F(RenderScreen43, TexturesDrawAtTheirBufferSizeAndPointOnPicUsesTheImage) {
    // A 6 x 3 red picture in an 8 x 4 buffer whose unused part is transparent black.
    zanImage image(6, 3, TCM_RGBA);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 6; x++) {
            // Rows are spaced by the buffer width of 8, not the picture width of 6; using 6 would
            // shift the second and third rows.
            uint8_t *p = image.GetPixels() + (y * image.GetBufferWidth() + x) * 4;
            p[0] = 255;
            p[3] = 255;
        }
    }
    zanRefCountPtr<zanTexture> picture =
        zanRender::g_cTextureResources.AllocateTexture(image, "test/picture", RTC_CLAMP_TO_EDGE, RTF_NEAREST);
    ASSERT_EQ(8, picture->GetBufferWidth());

    zanRender::cScreen->SetOrtho(false, 320, 240);
    // With blending on, the transparent part of the buffer could let the blue through and the
    // black checks below would not hold.
    zanRHI::cState->SetBlend(false);
    Clear(Blue);
    zanRender::cScreen->DrawTexture(picture.Get(), 10, 20, 0, 0);
    // Window and virtual screen are both 320 x 240, so one unit is one pixel: the 6 x 3 picture at
    // (10, 20) covers columns 10 to 15 and rows 20 to 22.
    EXPECT_EQ(std::make_pair(10, 15), Span(Row(20), Red));
    EXPECT_EQ(std::make_pair(20, 22), Span(Column(10), Red));
    // The buffer's empty part is drawn too.
    EXPECT_EQ(Black, PixelFromTop(17, 20));
    EXPECT_EQ(Black, PixelFromTop(10, 23));
    EXPECT_EQ(Blue, PixelFromTop(18, 20));
    EXPECT_EQ(Blue, PixelFromTop(10, 24));

    // A given size stretches the whole buffer over it.
    Clear(Blue);
    zanRender::cScreen->DrawTexture(picture.Get(), 0, 0, 255, 255, 255, 255, 16, 8);
    // Eight texels over 16 pixels give two pixels each, so the six red ones fill columns 0 to 11.
    EXPECT_EQ(std::make_pair(0, 11), Span(Row(0), Red));

    struct Case {
        float px, py;
        bool inside;
    };
    // The test uses the 6 x 3 picture, not the 8 x 4 buffer, and its edges count as inside: 10 + 6
    // = 16 and 20 + 3 = 23 still hit, while 16.01 and 23.01 miss.
    const Case cases[] = {
        {10, 20, true}, {16, 23, true}, {16.01f, 20, false}, {13, 23.01f, false}, {9.99f, 21, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.inside, zanRender::cScreen->PointOnPic(picture.Get(), 10, 20, c.px, c.py))
            << c.px << ", " << c.py;
    }
}

TEST_F(RenderScreen43, FillPicRepeatsOneTexelPerUnitAndQuadsTakeTheirTextureCorners) {
    // A 2 x 1 texture: a red texel and a green one, repeated.
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    // Repeat wrapping is needed because a fill 6 units wide runs three times across the two
    // texels.
    zanRefCountPtr<zanTexture> stripes =
        new zanTexture(pixels, 2, 1, RPF_RGBA8, RTC_REPEAT, RTF_NEAREST,
                       zanTextureResources::BucketOf("test/stripes"), "test/stripes");
    zanRender::cScreen->SetOrtho(false, 320, 240);
    Clear(Blue);
    zanRender::cScreen->DrawFillPic(stripes.Get(), 0, 0, 6, 2);
    const std::vector<rgb_t> row = Row(1);
    for (int x = 0; x < 6; x++) {
        EXPECT_EQ(x % 2 == 0 ? Red : Green, row[static_cast<size_t>(x)]) << x;
    }
    EXPECT_EQ(Blue, row[6]);

    // The quad keeps whatever texture is bound; s runs from 0.5 to 1 across: all green.
    Clear(Blue);
    zanRender::cScreen->DrawQuad(0, 4, 10, 2, 0.5f, 1.0f, 0.0f, 1.0f, 255, 255, 255, 255);
    EXPECT_EQ(std::make_pair(0, 3), Span(Row(10), Green));
}

} // namespace

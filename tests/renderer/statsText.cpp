/*
 * Checks the queue of statistics rows and the text drawn from it at a frame's end. The first group
 * looks at the queue alone, with no render state present. The second opens a small window, mounts
 * a font of solid blocks and reads pixel columns back to see where each label and value landed.
 * Both groups use the one global queue, so a test must know what it holds before it counts rows or
 * picks one by index.
 */
#include "renderer/statsText.h"

#include "core/profiler.h"
#include "renderUtilsFixture.h"
#include "renderer/font.h"
#include "renderer/sessionFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Statistics rows, without drawing
// ---------------------------------------------------------------------------------------------

class StatsRows : public ::testing::Test {
  protected:
    // The queue outlives a test, so it is cleared on both sides: leftover rows would shift every
    // index the tests check.
    void SetUp() override { zanRenderUtils::ClearStatTexts(); }
    void TearDown() override { zanRenderUtils::ClearStatTexts(); }
    static zanStack<queuedStatsText_t> &Queue() { return zanRender::g_cQueuedStatsText; }
};

TEST_F(StatsRows, RowsQueueInOrderAndAClearEmptiesTheQueue) {
    zanRenderUtils::PrintStatsText("Visible Cells", "%i", 42);
    zanRenderUtils::AddDebugLineSpacing();
    // A null label queues an empty one, and a null format, as in the next row, queues an empty
    // value without formatting.
    zanRenderUtils::PrintStatsText(nullptr, "%s ms", "1.5");
    zanRenderUtils::PrintStatsText("Label only", nullptr);
    ASSERT_EQ(4u, Queue().Count());
    struct Row {
        const char *label;
        const char *value;
        bool spacing;
    };
    const Row expected[] = {
        {"Visible Cells", "42", false}, {"", "", true}, {"", "1.5 ms", false}, {"Label only", "", false}};
    for (unsigned i = 0; i < 4; i++) {
        EXPECT_STREQ(expected[i].label, Queue()[i].label.c_str()) << i;
        EXPECT_STREQ(expected[i].value, Queue()[i].value.c_str()) << i;
        EXPECT_EQ(expected[i].spacing, Queue()[i].bLineSpacing) << i;
    }
    zanRenderUtils::ClearStatTexts();
    EXPECT_EQ(0u, Queue().Count());
    // A reused row forgets what it held.
    zanRenderUtils::PrintStatsText("X", nullptr);
    // This lands in slot 1, which held the spacing row before the clear, so its flag must have
    // been reset; slot 0 likewise held "42".
    zanRenderUtils::PrintStatsText("Y", "%d", 1);
    EXPECT_STREQ("", Queue()[0].value.c_str());
    EXPECT_FALSE(Queue()[1].bLineSpacing);
}

TEST_F(StatsRows, ValuesAreCutAt1023CharactersAndRowsSurviveGrowth) {
    const std::string longValue(3000, 'v');
    zanRenderUtils::PrintStatsText("long", "%s", longValue.c_str());
    EXPECT_EQ(1023, Queue()[0].value.Length());
    // Row 0 is the long one, so the row at index i holds the number i and the total is 300. Row 0
    // is measured again afterwards to show that growth kept its text.
    for (int i = 1; i < 300; i++) {
        zanRenderUtils::PrintStatsText("row", "%d", i);
    }
    ASSERT_EQ(300u, Queue().Count());
    EXPECT_EQ(1023, Queue()[0].value.Length());
    EXPECT_STREQ("299", Queue()[299].value.c_str());
    EXPECT_STREQ("128", Queue()[128].value.c_str());
}

TEST_F(StatsRows, LongLabelsPushTheValueRightIn160PixelSteps) {
    struct Case {
        size_t labelLength;
        float x;
    };
    // The cases sit on both sides of the steps. Up to 19 characters the value stays at 192; from
    // 20 on, each further 16 characters add 160. A label of 36 characters gives 192 + 2 * 160 =
    // 512.
    const Case cases[] = {{0, 192}, {19, 192}, {20, 352}, {35, 352}, {36, 512}, {52, 672}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.x, zanRenderUtils::StatsValueX(c.labelLength)) << c.labelLength;
    }
}

TEST_F(StatsRows, ProfilingItemsAreARowEachWithABlankRowAfterThem) {
    zanProfilerSet set;
    zanRenderUtils::DisplayProfiles(set);
    EXPECT_EQ(0u, Queue().Count()) << "an empty set shows nothing, not even the blank row";
    // The items join the set through their constructors and show in that order. Neither has timed
    // anything, hence the zero times.
    zanProfileItem world("Draw World", set);
    zanProfileGPUItem post("Post Process", set);
    zanRenderUtils::DisplayProfiles(set);
    ASSERT_EQ(3u, Queue().Count());
    EXPECT_STREQ("Draw World", Queue()[0].label.c_str());
    EXPECT_STREQ("0.000000ms", Queue()[0].value.c_str());
    EXPECT_STREQ("Post Process", Queue()[1].label.c_str());
    EXPECT_STREQ("0.000000ms", Queue()[1].value.c_str());
    EXPECT_TRUE(Queue()[2].bLineSpacing);
}

TEST_F(StatsRows, AnEmptyQueueDrawsNothingAndTouchesNoMatrix) {
    // Without a render state any drawing would crash.
    ASSERT_EQ(nullptr, zanRHI::cState);
    zanMatrixStackLocal &stack = zanRender::MatrixStackLocal();
    stack.Init();
    // NORMAL serves as a marker: a mode switched for drawing and not put back would show. The
    // depths of 1 below mean no matrix was left pushed.
    stack.SetMatrixMode(zanMatrixStack::NORMAL);
    zanRenderUtils::ProcessStatsText();
    EXPECT_EQ(zanMatrixStack::NORMAL, stack.GetMatrixMode());
    EXPECT_EQ(1u, stack.Depth(zanMatrixStack::PROJECTION));
    EXPECT_EQ(1u, stack.Depth(zanMatrixStack::MODELVIEW));
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

using RenderUtils = zanRenderUtilsTest;

// A bitmap font whose every glyph is a solid 6 x 12 block, so a drawn string's extent tells
// exactly where it was put.
std::string SolidGlyphFont() {
    std::string font = "filter nearest\ntexture \"fonts/solid.tga\"\nmapchar\n{\n";
    // The printable ASCII range, 32 to 126. All codes map to the same block, the space included,
    // so a string of n characters covers 6 * n pixels without gaps.
    for (int c = 32; c < 127; c++) {
        font += "    " + std::to_string(c) + " 0 0 6 12 0\n";
    }
    return font + "}\n";
}
std::string WhiteTGA() {
    // Uncompressed true-colour, 8 x 8, 32 bits, top-left origin with 8 alpha bits.
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 32, 0x28};
    // White, opaque texels leave the text's own colour unchanged on screen, which is what IsLabel
    // and IsValue match exactly.
    tga += std::string(8 * 8 * 4, static_cast<char>(0xFF));
    return tga;
}

class StatsText : public RenderUtils {
  public:
    // Wide enough for a value pushed to x 352, and high enough for four rows from y 32 in steps of
    // 16, the last ending at y 91.
    StatsText() {
        windowWidth = 480;
        windowHeight = 112;
    }

  protected:
    void SetUp() override {
        RenderUtils::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to
        // be checked here before the renderer is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        MountSources({{"fonts/confont.zfont", SolidGlyphFont()}, {"fonts/solid.tga", WhiteTGA()}},
                     "font.qar");
        // The console's start-up takes its font by this name.
        ASSERT_TRUE(zanFont::Alloc("confont")->IsLoaded());
    }
    static bool IsLabel(rgb_t p) { return p.r == 0 && p.g == 255 && p.b == 0; }
    static bool IsValue(rgb_t p) { return p.r == 255 && p.g == 255 && p.b == 0; }
    // The first and last column whose pixel passes the test in a row (from the top).
    std::pair<int, int> Extent(int y, bool (*test)(rgb_t)) const {
        // Both ends are inclusive, and {-1, -1} means that no pixel in the row passed.
        const std::vector<rgb_t> row = Row(y);
        int first = -1;
        int last = -1;
        for (int x = 0; x < windowWidth; x++) {
            if (test(row[static_cast<size_t>(x)])) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return {first, last};
    }
    bool RowIsEmpty(int y) const {
        for (const rgb_t &p : Row(y)) {
            if (!(p == Black)) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(StatsText, RowsQueuedDuringAFrameAreDrawnAtItsEnd) {
    zanRenderUtils::ClearStatTexts();
    Clear(Black);
    zanRenderUtils::PrintStatsText("Frame", "%d", 60);
    zanRenderUtils::AddDebugLineSpacing();
    zanRenderUtils::PrintStatsText("Twenty characters!!!", "%s", "v");
    zanRenderUtils::PrintStatsText(nullptr, "only");
    // Nothing shows until the frame's end.
    EXPECT_TRUE(RowIsEmpty(36));
    // An unusual projection, so that the comparison after the frame can tell a restored matrix
    // from a reset one.
    zanRender::cMatrixStack->LoadProjectionMatrix(zanMatrix(0.3f, 1));
    zanRender::PostFrame();

    struct Line {
        int top;
        std::pair<int, int> label, value;
    };
    // Glyphs are 6 pixels wide: "Frame" covers 32 to 32 + 5 * 6 - 1 = 61. The label of 20
    // characters ends at 151 and pushes its value to 352. The row without a label still has its
    // value at 192. The missing top, 48, is the spacing row.
    const Line lines[] = {
        {32, {32, 61}, {192, 203}},
        {64, {32, 151}, {352, 357}},
        {80, {-1, -1}, {192, 215}},
    };
    for (const Line &line : lines) {
        // The first and last pixel rows of a 12 pixel glyph; the row just below must be empty
        // again.
        for (int y : {line.top, line.top + 11}) {
            EXPECT_EQ(line.label, Extent(y, IsLabel)) << "row at " << line.top << ", y " << y;
            EXPECT_EQ(line.value, Extent(y, IsValue)) << "row at " << line.top << ", y " << y;
        }
        EXPECT_TRUE(RowIsEmpty(line.top + 12)) << line.top;
    }
    // The spacing row draws nothing but moves the rows below down 16 pixels.
    for (int y = 44; y < 64; y++) {
        EXPECT_TRUE(RowIsEmpty(y)) << y;
    }
    EXPECT_TRUE(RowIsEmpty(31));
    // The queue stays for the frame; the matrices are as they were.
    EXPECT_EQ(4u, zanRender::g_cQueuedStatsText.Count());
    EXPECT_EQ(zanMatrix(0.3f, 1)[2], zanRender::cMatrixStack->CurrentMatrix(zanMatrixStack::PROJECTION)[2]);
    EXPECT_EQ(1u, zanRender::MatrixStackLocal().Depth(zanMatrixStack::PROJECTION));
}

// The engine's profiling items are rows of every frame's statistics.
TEST_F(StatsText, AFrameDrawsARowPerProfilingItem) {
    zanProfileItem world("Draw World", zan::profiles);
    zanProfileGPUItem post("Post Process", zan::profiles);
    zanRender::cSessionFrame->Begin();
    Clear(Black);
    zanRender::cSessionFrame->DrawOverlays(false);
    // Two items and the blank row that follows them.
    ASSERT_EQ(3u, zanRender::g_cQueuedStatsText.Count());
    EXPECT_TRUE(zanRender::g_cQueuedStatsText[2].bLineSpacing);
    for (int top : {32, 48}) {
        // Only the starting columns are compared, since the width of a time depends on its digits.
        EXPECT_EQ(32, Extent(top, IsLabel).first) << top;
        EXPECT_EQ(192, Extent(top, IsValue).first) << top;
    }
    // The second row covers y 48 to 59, so everything from 60 down, the blank row included, must
    // stay black.
    for (int y = 60; y < windowHeight; y++) {
        EXPECT_TRUE(RowIsEmpty(y)) << y;
    }
}

} // namespace

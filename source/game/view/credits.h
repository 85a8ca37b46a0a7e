// The credits roll: a static table of lines that rises over the camera view while a camera
// sequence carries CMF_SHOW_CREDITS. The rows come in three styles (headings, sub-headings and
// entries) with blank rows between them; each is 18 units below the one before and all rise 0.25
// units per tic (15 a second) on the 240-unit virtual screen, starting just below its bottom edge.
// When the roll starts, the cheats for the difficulty just finished are unlocked; when the last
// row has left the screen the play loop's game over follows. The operations are zanCamera's
// (InitCredits, UpdateCredits, DrawCredits); this header gives the table to read.
#pragma once

class zanColor;

struct creditEntry_t {
    float scale;
    const zanColor *color;
    const char *text;
    float y; // screen position, set when the roll starts
};

namespace zanCredits {
constexpr int NUM_ROWS = 384;
constexpr float ROW_SPACING = 18.0f;
constexpr float SPEED = 0.25f;
// The rows as they stand in the roll.
creditEntry_t *Rows();
} // namespace zanCredits

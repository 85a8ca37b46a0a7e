/*
 * Holds the moving parts of the display: slides, the help box, timers and the weapon wheel. Their
 * Update methods count in tics and change the state, while the drawing methods only read it, so
 * speed doesn't depend on the frame rate. A slide draws nothing itself; it supplies coordinates to
 * whoever draws the item. The help box and the two timers are shared static objects and need Set
 * before they show. The wheel needs Init for its slots, and then a table, count and target from
 * its owner.
 */
#include "game/ui/hudAnimators.h"

#include "core/session.h"
#include "framework/dict.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/hubProgress.h"
#include "game/base/playView.h"
#include "game/ui/hudLocal.h"
#include "game/ui/menuLocal.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/texture.h"
#include "social/socialAchievements.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;
// The help box's text, at a quarter of the big font's size.
constexpr float HELP_SCALE = 0.25f;
// A full fade takes 30 tics.
constexpr float HELP_FADE_STEP = 1.0f / 30.0f;

} // namespace

zanHelpMessage zanHelpMessage::cHelpMessage;
zanHudTimer zanHudTimer::cCurrentTime;
zanHudTimer zanHudTimer::cBestTime;

// Slides ----------------------------------------------------------------------------------------

void zanHudSlideCoords::Init(float x0, float y0, float x1, float y1, float slide, float hold) {
    startX = x0;
    startY = y0;
    endX = x1;
    endY = y1;
    slideTics = slide;
    holdTics = hold;
    x = x0;
    y = y0;
}

// Brings the item into view or keeps it there, whatever its phase. A call during the slide in
// changes nothing, so it may be made in every tic.
void zanHudSlideCoords::Invoke() {
    switch (state) {
    case IDLE:
        active = true;
        x = startX;
        y = startY;
        t = 0.0f;
        state = SLIDING_IN;
        break;
    case HOLDING:
        // Starts the hold over.
        t = 0.0f;
        break;
    case SLIDING_OUT:
        // Turns round from where the item is. Both slides use t as the same position along the
        // path, so there is no jump.
        state = SLIDING_IN;
        break;
    default:
        break;
    }
}

// Turns the even run of t into a soft start and stop: t of 0.25 gives 0.15 of the way, 0.5 gives
// half. A path from -100 to 32 is at -34 when t is 0.5.
void zanHudSlideCoords::Ease() {
    const float e = 0.5f - 0.5f * std::cos(PI * t);
    x = startX + (endX - startX) * e;
    y = startY + (endY - startY) * e;
}

void zanHudSlideCoords::Update() {
    if (!active) {
        return;
    }
    // A duration of 0 finishes its phase at once instead of dividing by it.
    switch (state) {
    case SLIDING_IN:
        t += slideTics > 0.0f ? 1.0f / slideTics : 1.0f;
        Ease();
        if (t >= 1.0f) {
            // The hold counts with the same t, so it has to begin at 0 again.
            t = 0.0f;
            state = HOLDING;
        }
        break;
    case HOLDING:
        t += holdTics > 0.0f ? 1.0f / holdTics : 1.0f;
        if (t >= 1.0f) {
            // The slide out counts t down, starting from the end of the path.
            t = 1.0f;
            state = SLIDING_OUT;
        }
        break;
    case SLIDING_OUT:
        t -= slideTics > 0.0f ? 1.0f / slideTics : 1.0f;
        Ease();
        if (t <= 0.0f) {
            t = 0.0f;
            state = IDLE;
            active = false;
            x = startX;
            y = startY;
        }
        break;
    default:
        break;
    }
}

// Help box --------------------------------------------------------------------------------------

zanHelpMessage::zanHelpMessage() = default;

// Puts translated words in place of the three markers. A null text becomes an empty one.
zanStr zanHelpMessage::ReplaceVars(const char *text) {
    zanDict words;
    words.SetAdd("$escape$", zanMenuLocal::Translate("$training_escape"));
    words.SetAdd("$key$", zanMenuLocal::Translate("$word_key"));
    words.SetAdd("$keys$", zanMenuLocal::Translate("$word_training_keys"));
    return zanStr(text != nullptr ? text : "").ReplaceAll(words);
}

// Keeps at most maxLines lines of at most maxLineChars characters. With 2 and 3, "abcde\nfg\nhi"
// becomes "abc\nfg". Null text or no lines gives an empty string.
zanStr CutHudText(const char *text, int maxLines, int maxLineChars) {
    zanStr cut;
    if (text == nullptr || maxLines <= 0) {
        return cut;
    }
    int lines = 1;
    int lineChars = 0;
    for (const char *c = text; *c != '\0'; c++) {
        if (*c == '\n') {
            if (lines == maxLines) {
                break;
            }
            lines++;
            lineChars = 0;
        } else if (lineChars++ >= maxLineChars) {
            // Drops the character but reads on, because the line break after it still has to be
            // found.
            continue;
        }
        cut += *c;
    }
    return cut;
}

void zanHelpMessage::Set(const char *text, bool restartGame) {
    // A message that ends in a restart can't be replaced, or the restart would be lost with it.
    // Only Reset clears the flag.
    if (restart) {
        return;
    }
    lines.Empty();
    lineWidths.Empty();
    lineHeight = 0.0f;
    width = 0.0f;
    height = 0.0f;
    x = 0.0f;
    y = 0.0f;
    restart = restartGame;
    if (restart && zanGame::cLocal->Progress().currentMapID == zanHudLocal::TRAINING_MAP_ID &&
        zanSocial::cAchievements != nullptr) {
        zanSocial::cAchievements->Unlock(ACH_TRAINING_COURSE);
    }
    if (!visible) {
        // A box already in view keeps its alpha, so new text appears without another fade in.
        alpha = 0.0f;
    }
    // Cut again once the words are replaced: a replacement may lengthen a line.
    const zanStr replaced =
        CutHudText(ReplaceVars(CutHudText(text, MAX_HELP_LINES, MAX_HUD_LINE_CHARS).c_str()).c_str(),
                   MAX_HELP_LINES, MAX_HUD_LINE_CHARS);
    zanStr::Split(replaced.c_str(), lines, '\n');
    zanFont *font = zanGame::cLocal != nullptr ? zanGame::cLocal->BigFont() : nullptr;
    for (unsigned i = 0; i < lines.Length(); i++) {
        if (lines[i].IsEmpty()) {
            // A space gives the empty line something to measure and draw, so it keeps its place in
            // the box.
            lines[i] = " ";
        }
        const float w = font != nullptr ? font->StringWidth(lines[i].c_str(), HELP_SCALE, -1) : 0.0f;
        const float h = font != nullptr ? font->StringHeight(lines[i].c_str(), HELP_SCALE, -1) : 0.0f;
        lineWidths.Push(w);
        width = std::max(width, w);
        // Draw spaces all lines by the tallest one, with 2 units between them.
        lineHeight = std::max(lineHeight, h + 2.0f);
        height += h + 2.0f;
    }
    // Five units of margin on each side. Three lines of height 10 make a box 3 x 12 + 10 = 46
    // high, whose top is then at 240 - 46 - 40 = 154.
    width += 10.0f;
    height += 10.0f;
    x = (zanRenderScreen::SCREEN_WIDTH - width) / 2.0f;
    // The box ends 40 units above the bottom of the screen.
    y = zanRenderScreen::SCREEN_HEIGHT - height - 40.0f;
    visible = true;
    // Longer texts stay longer. The fade out is part of this time.
    ticks = TICS_PER_LINE * static_cast<int>(lines.Length());
}

// Fades in and holds until fewer than FADE_OUT_TICS are left, then fades out. When the time is up
// the box is hidden, and a restart that was asked for is requested.
void zanHelpMessage::Update() {
    if (!visible) {
        return;
    }
    if (ticks >= FADE_OUT_TICS) {
        alpha = std::min(1.0f, alpha + HELP_FADE_STEP);
        ticks--;
        return;
    }
    alpha = std::max(0.0f, alpha - HELP_FADE_STEP);
    if (ticks <= 1) {
        ticks = 0;
        // Hidden before the restart is requested, so later updates return early and the request is
        // made once.
        visible = false;
        if (restart) {
            zanGame::cLocal->Requests().Restart(false);
        }
        return;
    }
    ticks--;
}

void zanHelpMessage::Draw() {
    if (!visible || zanRender::cScreen == nullptr) {
        return;
    }
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    // The black box goes up to an alpha of 150 only and lets the view through, while the text
    // reaches 255.
    zanRender::cScreen->DrawTexture(zanRender::g_cWhiteTexture.GetTexture(), x, y, 0, 0, 0,
                                    static_cast<unsigned char>(alpha * 150.0f), width, height);
    const uint32_t a = static_cast<uint32_t>(alpha * 255.0f) << 24;
    for (unsigned i = 0; i < lines.Length(); i++) {
        zanMenuLocal::DrawBigString(lines[i].c_str(), x + (width - lineWidths[i]) / 2.0f,
                                    y + 5.0f + static_cast<float>(i) * lineHeight, HELP_SCALE, false,
                                    a | 0x4e758e, a | 0x8ac8c8);
    }
}

// Also drops a pending restart, which lets Set accept text again.
void zanHelpMessage::Reset() {
    lines.Empty();
    lineWidths.Empty();
    ticks = 0;
    visible = false;
    restart = false;
}

// Timers ----------------------------------------------------------------------------------------

zanHudTimer::zanHudTimer() = default;

void zanHudTimer::Reset() {
    ticks = 0;
    visible = false;
    running = false;
    tinted = false;
    newRecord = false;
    x = 0.0f;
    y = 0.0f;
    color = 0xff000000;
    label = "";
}

// Shows the value without starting the count. A timer that is only set, like the best time, stands
// still.
void zanHudTimer::Set(int value) {
    ticks = value;
    visible = true;
}

void zanHudTimer::Update() {
    // The time stands still while the game loop is blocked.
    if (visible && running && (zanGame::cLocal == nullptr || !zanGame::cLocal->Requests().LoopBlocked())) {
        ticks++;
    }
}

// There are 60 tics to a second and 3600 to a minute: 9900 becomes 02:45. Minutes stop at 99 to
// keep the two digits.
const char *zanHudTimer::TicksToString() const {
    const int minutes = ticks > 359999 ? 99 : ticks / 3600;
    const int seconds = (ticks % 3600) / 60;
    return zanStr::Format("%02d:%02d", minutes, seconds);
}

void zanHudTimer::Draw() {
    if (!visible || zanRender::cScreen == nullptr) {
        return;
    }
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    uint32_t top = 0xffffffff;
    // The digits take the timer's own colour only if it is tinted; the label uses that colour
    // either way.
    uint32_t digits = tinted ? color : 0xffffffff;
    // A new record blinks red for one tic in eight.
    if (newRecord && (zanGame::cPlayView->GameTicks() & 7) == 0) {
        top = 0xff8e8eff;
        digits = 0xff0000db;
    }
    zanFont *font = zanGame::cLocal != nullptr ? zanGame::cLocal->SmallFont() : nullptr;
    const float labelHeight = font != nullptr ? font->StringHeight(label, 1.0f, -1) : 0.0f;
    zanMenuLocal::DrawSmallString(label, x, y, 1.0f, true, top, color);
    zanMenuLocal::DrawSmallString(TicksToString(), x, y + labelHeight + 3.0f, 2.0f, true, top, digits);
}

// Weapon wheel ----------------------------------------------------------------------------------

void zanImageWheel::Init(float rx, float ry, float speed, int slotCount, int capacity) {
    currentIndex = 0;
    targetIndex = 0;
    currentAngle = 0.0f;
    targetAngle = 0.0f;
    difference = 0.0f;
    lastStep = 0.0f;
    spinOffset = 0.0f;
    x = 0.0f;
    y = 0.0f;
    radiusX = rx;
    radiusY = ry;
    speedDivisor = speed;
    slots = slotCount;
    angleStep = slots > 0 ? 2.0f * PI / static_cast<float>(slots) : 0.0f;
    direction = 0;
    pictures.Empty();
    slotTable.Empty();
    for (int i = 0; i < capacity; i++) {
        pictures.Push(zanRefCountPtr<zanTexture>());
        slotTable.Push(-1);
    }
}

// Sets the direction of the next turn and ends the present one at its target, so that the new turn
// starts from a resting place.
void zanImageWheel::Cycle(bool next) {
    direction = next ? 1 : 0;
    currentIndex = targetIndex;
    currentAngle = targetAngle;
    lastStep = 0.0f;
    spinOffset = 0.0f;
}

void zanImageWheel::Update() {
    // Without items or slots a full turn is 0: the turns below would never end.
    if (count <= 0 || slots <= 0) {
        return;
    }
    // Angles run over the items, not the whole drum: a full round is count steps, after which the
    // first item follows the last.
    targetAngle = static_cast<float>(targetIndex) * angleStep;
    if (targetAngle != currentAngle) {
        const float full = static_cast<float>(count) * angleStep;
        difference = targetAngle - currentAngle;
        // Makes the difference agree with the direction. With 4 items at 45 degrees a round is
        // 180, so going on from item 3 to item 0 is -135 + 180 = 45, one step forward instead of
        // three back.
        if (direction == 1) {
            while (difference < 0.0f) {
                difference += full;
            }
        } else {
            while (difference > 0.0f) {
                difference -= full;
            }
        }
        // Each tic covers a fixed part of what is left, an eighth with a divisor of 8, so the turn
        // slows as it nears the target.
        lastStep = speedDivisor != 0.0f ? difference / speedDivisor : difference;
        currentAngle += lastStep;
        if (currentAngle < 0.0f) {
            currentAngle += full;
        } else if (currentAngle > full) {
            currentAngle -= full;
        }
        spinOffset += lastStep;
        // The shrinking steps would never quite arrive. Close enough, the wheel snaps to the
        // target and drops the remaining offset.
        if (std::fabs(difference) < 0.01f) {
            currentAngle = targetAngle;
            currentIndex = targetIndex;
            lastStep = 0.0f;
            spinOffset = 0.0f;
        }
    }
    // Each whole step of offset becomes a move of currentIndex by one item. Display uses both, so
    // the picture doesn't jump when the step is handed over.
    while (spinOffset >= angleStep) {
        spinOffset -= angleStep;
        currentIndex = currentIndex + 1 >= count ? 0 : currentIndex + 1;
    }
    while (spinOffset <= -angleStep) {
        spinOffset += angleStep;
        currentIndex = currentIndex - 1 < 0 ? count - 1 : currentIndex - 1;
    }
}

void zanImageWheel::Display() {
    if (count <= 0 || slots <= 0 || zanRender::cScreen == nullptr) {
        return;
    }
    // Starts half a drum before the current item, so that with 8 slots the item comes up at i = 4,
    // at angle 0. The double modulo keeps the index positive: item 0 of 3 gives -4, then -1, then
    // 2. With fewer items than slots they repeat round the drum.
    int item = ((currentIndex - slots / 2) % count + count) % count;
    // Swings between 129 and 255.
    const int pulse =
        static_cast<int>(63.0f * std::cos(0.25f * static_cast<float>(zan::cSession != nullptr
                                                                         ? zan::cSession->GetTicCount()
                                                                         : 0))) +
        192;
    for (int i = 0; i < slots; i++) {
        const int entry = item < static_cast<int>(slotTable.Length()) ? slotTable[item] : -1;
        if (entry < 0) {
            continue;
        }
        const float angle = static_cast<float>(i) * 2.0f * PI / static_cast<float>(slots) + PI - spinOffset;
        zanTexture *picture = entry < static_cast<int>(pictures.Length()) ? pictures[entry].Get() : nullptr;
        if (picture == nullptr) {
            picture = zanRender::g_cTextureResources.GetDefaultTexture();
        }
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // The cosine stands for depth. At the front the alpha is 255 and the size factor 1; at the
        // back they are 1 and 0.2.
        const float e = 127.0f * c + 128.0f;
        if (e > 0.0f) {
            const float f = 0.4f * c + 0.6f;
            // The target item pulses. The others get half their alpha value as grey, at most 127,
            // and so stay darker than it.
            const int grey = item == targetIndex ? pulse : static_cast<int>(e) / 2;
            const unsigned char g = static_cast<unsigned char>(std::clamp(grey, 0, 255));
            zanRender::cScreen->DrawTexture(
                picture, radiusX * c + x, radiusY * s + y, g, g, g, static_cast<unsigned char>(e),
                0.75f * picture->GetBufferWidth() * f, 0.75f * picture->GetBufferHeight() * f);
        }
        item = item + 1 >= count ? 0 : item + 1;
    }
}

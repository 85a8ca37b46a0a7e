// The HUD's small moving parts: an eased slide-in / hold / slide-out animator for an element's
// position, the framed help box of the training level, the two minutes:seconds clocks of the
// training course (the current and the best time), and the drum of weapon icons that turns to
// the chosen weapon. The help box and the clocks are single static objects; the animators and the
// drum are the HUD's members. All of them advance once a game tic (60 a second).
//
//     slide.Init( -100, 32, 32, 32, 20, 120 );   // from (-100, 32) to (32, 32), 20 tics each way
//     slide.Invoke();                            // then slide.Update() every tic
//     zanHelpMessage::cHelpMessage.Set( "Press $key$ to jump", false );
//
// Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "renderer/texture.h"
#include "rhi/rhiResource.h"

#include <cstdint>

class zanHudSlideCoords {
  public:
    enum state_t : int { IDLE = -1, SLIDING_IN = 0, HOLDING = 1, SLIDING_OUT = 2 };

    // Start, end and durations; the position goes to the start, the state stays.
    void Init(float x0, float y0, float x1, float y1, float slideTics, float holdTics);
    void Invoke();
    void Update();

    bool Active() const { return active; }
    int State() const { return state; }

    float x = 0.0f;
    float y = 0.0f;
    float t = 0.0f; // progress of the current phase, 0..1

  private:
    void Ease();

    float startX = 0.0f;
    float startY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    float slideTics = 0.0f;
    float holdTics = 0.0f;
    int state = IDLE;
    bool active = false;
};

// The most of a HUD text the screen can show, kept generous: a line of the message slots or the
// help box never holds more characters than this, the help box never more lines.
constexpr int MAX_HUD_LINE_CHARS = 256;
constexpr int MAX_HELP_LINES = 32;

// The first maxLines lines of text (split at '\n', which is kept), each cut to maxLineChars
// characters. A script's text of megabytes is cut here, before it is stored, measured or laid
// out, or every frame would measure and draw each of its characters.
zanStr CutHudText(const char *text, int maxLines, int maxLineChars);

class zanHelpMessage {
  public:
    // Each line shows 75 tics; the box fades in over 30 and fades out once fewer than 38 are left.
    static constexpr int TICS_PER_LINE = 75;
    static constexpr int FADE_OUT_TICS = 38;

    zanHelpMessage();

    // Ignored while a box that restarts the game is pending (until Reset).
    void Set(const char *text, bool restart);
    void Update();
    void Draw();
    void Reset();
    // "$escape$", "$key$" and "$keys$" replaced by their translations.
    static zanStr ReplaceVars(const char *text);

    bool Visible() const { return visible; }
    int Ticks() const { return ticks; }
    float Alpha() const { return alpha; }
    const zanArray<zanStr> &Lines() const { return lines; }

    static zanHelpMessage cHelpMessage;

  private:
    zanArray<zanStr> lines;
    zanArray<float> lineWidths;
    int ticks = 0;
    bool visible = false;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float lineHeight = 0.0f;
    bool restart = false;
    float alpha = 0.0f;
};

class zanHudTimer {
  public:
    zanHudTimer();

    void Reset();
    // Visible with that value.
    void Set(int value);
    void Start() { running = true; }
    void Stop() { running = false; }
    void Update();
    // "mm:ss"; the minutes stop at 99, the seconds still come from the remainder.
    // From the formatter's ring of buffers: good until a few more texts are formatted.
    const char *TicksToString() const;
    void Draw();

    int ticks = 0;
    bool visible = false;
    bool running = false;
    bool tinted = false;    // the digits in the timer's colour instead of white
    bool newRecord = false; // blinks red as a new best time
    float x = 0.0f;
    float y = 0.0f;
    uint32_t color = 0xff000000; // packed, red in the lowest byte
    const char *label = "";

    static zanHudTimer cCurrentTime;
    static zanHudTimer cBestTime;
};

class zanImageWheel {
  public:
    // Radii of the drum, the easing divisor, the visible slots and the number of items it can
    // show a picture for.
    void Init(float rx, float ry, float speed, int slots, int capacity);
    // Does nothing while no item or no slot is in use.
    void Update();
    void Display();
    // The player cycled: the drum settles on its last choice at once and then turns forwards
    // (next) or backwards to the target.
    void Cycle(bool next);

    float x = 0.0f;
    float y = 0.0f;
    int targetIndex = 0;
    int count = 0;
    zanArray<zanRefCountPtr<zanTexture>> pictures;
    zanArray<int> slotTable; // item per slot, -1 empty
    int currentIndex = 0;
    float currentAngle = 0.0f;
    float targetAngle = 0.0f;
    float difference = 0.0f;
    float lastStep = 0.0f;
    float spinOffset = 0.0f;
    int slots = 0;
    float angleStep = 0.0f;
    float speedDivisor = 1.0f;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
    int direction = 0;
};

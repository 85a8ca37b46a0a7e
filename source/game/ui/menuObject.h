// Menu items: the widgets a zanMenu creates by class name in its Init and then places, labels and
// binds directly. Each item has a rectangle in the menu's virtual-screen units, a label (a text
// beginning with '$' is a translation key, looked up each time it is drawn), two gradient colours
// and a select callback. Items react to the game's menu action bits while they are selected:
//
//     zanMenuObjectSlidebar *volume =
//         static_cast<zanMenuObjectSlidebar *>( AllocateMenuObject( "zanMenuObjectSlidebar" ) );
//     volume->label = "$str_020";
//     volume->cvar = &zanAudio::cvarVolume;    // left and right step it by 0.1 within its range
//
// A slide bar, toggle or cycle without a cvar changes nothing. Main thread only.
#pragma once

#include "core/object.h"
#include "framework/array.h"
#include "framework/zstring.h"

#include <cstdint>

class zanCvar;
class zanMenuBase;

class zanMenuObject : public zanObject {
    ZAN_DECLARE_CLASS(zanMenuObject);

  public:
    // Label placement of DrawLabel.
    enum labelStyle_e : int {
        LABEL_LEFT = 0,
        LABEL_CENTRED = 1,
        LABEL_RIGHT = 2,
        LABEL_CENTRED_WIDTH = 3, // centred, x2 read as a width
    };

    virtual void Draw() = 0;
    // Once a tic, from the menu's UpdateItems.
    virtual void Tick() = 0;
    // Whether (x, y) in virtual-screen units is on the item; the selected flag becomes the answer.
    virtual bool CheckMouseSelect(float x, float y) = 0;
    virtual void Reset();

    // The text translated, in the item's colours (grey when disabled, brighter when selected) at
    // the menu's fade; measures it into textWidth and textHeight first.
    void DrawLabel(const zanStr &text, int style, bool small);
    void DrawLabel();
    // The luminance, halved, in all three channels.
    static void Grayscale(float &r, float &g, float &b);

    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 100.0f;
    float y2 = 64.0f;
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    zanStr label = " ";
    int labelStyle = LABEL_CENTRED;
    int id = 0;
    bool selected = false;
    bool smallFont = false;
    bool disabled = false;
    // Packed, red in the lowest byte and alpha in the highest.
    uint32_t topColor = 0xff7cb4b4;
    uint32_t bottomColor = 0xff2a3f4d;
    zanMenuBase *owner = nullptr;
    void (*selectCallback)(zanMenuObject *item) = nullptr;

  protected:
    // The rectangle's hit test of buttons, toggles and cycles, edges included.
    bool InRectangle(float x, float y) const;
};

// Select runs the callback; the pressed flag lasts from the press to the release.
class zanMenuObjectButton : public zanMenuObject {
    ZAN_DECLARE_CLASS(zanMenuObjectButton);

  public:
    void Draw() override;
    void Tick() override;
    bool CheckMouseSelect(float x, float y) override;
    void Reset() override;

    bool pressed = false;
};

// A bar under the label showing the cvar's float value within its range. (x1, y1) is the
// position, x2 and y2 the bar's width and height. Left and right step the value; select with the
// cursor shown sets it where the pointer is.
class zanMenuObjectSlidebar : public zanMenuObject {
    ZAN_DECLARE_CLASS(zanMenuObjectSlidebar);

  public:
    zanMenuObjectSlidebar();

    void Draw() override;
    void Tick() override;
    bool CheckMouseSelect(float x, float y) override;

    // The value shown on the bar, as the row steps it: a whole-number setting as its readers take
    // it, others with the decimals of the step (one for tenths), so that a value the pointer set
    // reads as the arrows' values and the default do.
    void ValueText(char *text, size_t size) const;

    zanCvar *cvar = nullptr;
    float step = 0.1f;

  private:
    float BarTop() const;
};

// "on" or "off" for a cvar read as a bool: right sets it, left clears it, select flips it.
class zanMenuObjectToggle : public zanMenuObject {
    ZAN_DECLARE_CLASS(zanMenuObjectToggle);

  public:
    zanMenuObjectToggle();

    void Draw() override;
    void Tick() override;
    bool CheckMouseSelect(float x, float y) override;

    zanCvar *cvar = nullptr;
};

// One of a list of choices: left and right step through them with wrap, select steps forward;
// the cvar gets the chosen value's string, and the shown choice follows the cvar.
class zanMenuObjectCycle : public zanMenuObject {
    ZAN_DECLARE_CLASS(zanMenuObjectCycle);

  public:
    zanMenuObjectCycle();

    void Draw() override;
    void Tick() override;
    bool CheckMouseSelect(float x, float y) override;

    // value is written to the cvar, label is shown.
    void AddItem(const char *value, const char *label);

    int index = 0;
    zanCvar *cvar = nullptr;
    zanArray<zanStr> values;
    zanArray<zanStr> labels;

  private:
    // Moves the index by step with wrap and writes the cvar.
    void Step(int step);
};

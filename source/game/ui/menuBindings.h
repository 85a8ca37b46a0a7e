// The key-binding screens: one implementation, zanMenuBindingMgr, over a constant table of rows
// (a label, the input action it stands for or -1, the command bound to the key). Choosing a row
// starts a capture: the next key, mouse button or pad button toggles its binding to the row's
// command, and 300 tics without one end the capture with nothing changed. The bindings live in
// the input layer (zan::cActions) and reach config.cfg when the options hub is left.
//
//     const zanMenuBindingMgr::binding_t rows[] = {{"Jump", 1, "jump"}};
//     void zanMenuActionBindings::Init() { Setup("action bindings", rows, 1); }
//
// Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "game/ui/menuBase.h"

#include <cstddef>
#include <cstdint>

class zanMenuBindingMgr : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuBindingMgr);

  public:
    struct binding_t {
        const char *label;   // shown as it stands, not a translation key
        int32_t action;      // position in the input layer's action list, or -1 for a plain command
        const char *command; // the text bound to the key
    };

    // How long a capture waits for an input.
    static constexpr int CAPTURE_TICS = 300;

    zanMenuBindingMgr() = default;
    explicit zanMenuBindingMgr(int id) : zanMenuBase(id) {}

    // The rows' buttons and the back button, placed for the number of rows.
    void Init() override;
    void Display() override;
    // The rows' texts follow the bindings; the items rest while a capture runs.
    void Update() override;
    // During a capture every event goes to SetBinding.
    bool ProcessInput(const inputEvent_t *event) override;
    void OnShow() override;

    // A row's button: starts its capture unless one runs.
    static void OnSelect(zanMenuObject *item);
    static void OnExit(zanMenuObject *item);
    // Toggles the pending row's binding on the key, mouse button or pad button pressed; false for
    // any other event, which leaves the capture running.
    bool SetBinding(const inputEvent_t *event);
    // What row r shows beside its label: the keys bound to it, or the word for none.
    const char *RowText(unsigned r) const { return r < rowTexts.Length() ? rowTexts[r].c_str() : ""; }
    // The capture box's lines: what it is binding, and how.
    const char *CaptureLine(int i) const { return i >= 0 && i < 3 ? captureLines[i].c_str() : ""; }

    const char *title = "";
    const binding_t *bindings = nullptr;
    uint64_t rowCount = 0;
    const binding_t *pending = nullptr;
    int32_t countdown = 0;

  protected:
    // What a screen's Init gives before the items are made.
    void Setup(const char *screenTitle, const binding_t *rows, size_t count);

  private:
    // The keys bound to each row, joined and in upper case, made again only when the bindings or
    // the language changed, so that a frame formats nothing.
    void RebuildRowTexts();
    void DrawCaptureBox();

    zanArray<zanStr> rowTexts;
    uint32_t textsRevision = 0;
    int textsLanguage = -1;
    // The capture box's three lines, made when the capture starts.
    zanStr captureLines[3];
};

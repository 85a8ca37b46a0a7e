// The console's implementation, for core and the tests; everything else goes through
// zanConsole (core/console.h) and zan::cConsole.
#pragma once

#include "core/console.h"

#include <bitset>

class zanConsoleLocal final : public zanConsole {
  public:
    // A console on core's platform until SetPlatform.
    zanConsoleLocal();
    explicit zanConsoleLocal(zanConsolePlatform &platform);
    zanConsoleLocal(const zanConsoleLocal &) = delete;
    zanConsoleLocal &operator=(const zanConsoleLocal &) = delete;

    void SetPlatform(zanConsolePlatform &source) override { platform = &source; }
    void SetView(zanConsoleView *newView) override { view = newView; }
    void Init() override;
    void Print(const zanColor &color, const char *text) override;
    void OutputTextLine(const zanColor &color, const char *line) override;
    bool ProcessInput(const inputEvent_t *event) override;
    void Tick() override;
    void Draw() override;
    void Clear() override;
    void ClearOutput() override;
    void AddToHistory() override;
    void GetHistory(bool next) override;
    void LineScroll(bool up) override;
    void BackSpace() override;
    void DeleteChar() override;
    void MoveTypePos(bool right) override;
    void HandlePaste() override;
    void ParseInput() override;
    void ParseKey(int key) override;
    void AutoComplete() override;
    void CheckStickyKeys(const inputEvent_t *event) override;
    void StickyKeyTick() override;
    void UpdateBlink() override;
    void CheckShift(const inputEvent_t *event) override;
    bool IsOpen() const override { return state == STATE_OPEN; }
    void Open() override;
    void Close() override { state = STATE_CLOSED; }
    const zanStr &GetTypeString() const override { return typeStr; }
    int GetTypePos() const override { return typePos; }
    void SetTypeString(const char *text) override;
    unsigned GetLinesUsed() const override { return linesUsed; }
    int GetScrollOffset() const override { return scrollOffset; }
    const char *GetLine(unsigned back, zanColor *color = nullptr) const override;
    int GetHistoryCount() const override { return historyCount; }
    int GetHistoryPos() const override { return historyPos; }
    const char *GetHistoryEntry(int index) const override;
    const zanArray<zanStr> &GetCompletions() const override { return completions; }
    bool IsCursorShown() const override { return bShowCursor; }
    bool IsRepeating() const override { return bRepeating; }
    int64_t GetBlinkTime() const override { return blinkTime; }

  private:
    // The ring slot that many lines before the newest.
    unsigned SlotBefore(unsigned back) const;
    void InsertText(const char *text);

    zanConsolePlatform *platform;
    zanConsoleView *view = nullptr;

    char lines[MAX_LINES][LINE_LENGTH] = {};
    int scrollOffset = 0;
    unsigned linesUsed = 0;
    unsigned writeLine = 0;
    zanColor lineColors[MAX_LINES];
    int historyCount = 0;
    int historyPos = -1;
    char history[MAX_HISTORY][LINE_LENGTH] = {};
    zanStr typeStr;
    int typePos = 0;
    zanArray<zanStr> completions;
    unsigned completionIndex = 0;
    zanStr lastCompletion;
    int state = STATE_CLOSED;
    int64_t blinkTime = 0;
    bool bKeyHeld = false;
    bool bRepeating = false;
    bool bWaitInput = false;
    unsigned heldKey = 0;
    int64_t pressTime = 0;
    // The keys whose press the console took: their release is the console's too, so the game
    // never hears a key go up that it never heard go down (Return closing a menu behind the
    // console that has just run a line).
    std::bitset<1024> keysTaken;
    bool bShowCursor = true;
};

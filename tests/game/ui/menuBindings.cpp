// The key-binding screens: the capture's toggle over a fake input layer (which input counts,
// which code it gives, bind or unbind), and the program's own hub and four screens driven as a
// player drives them through the game's input path: the rows each screen lists, what a row shows,
// a capture that binds, unbinds, swallows what is not a press and times out with nothing changed.
#include "game/ui/menuBindings.h"
#include "core/inputAction.h"
#include "menuSettingsFixture.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_DOWNARROW = 280;

// Remembers which (code, text) pairs are bound and every change asked of it.
class zanFakeInputAction : public zanInputAction {
  public:
    void AddAction(uint8_t, const char *) override {}
    bool ActionExists(const char *) const override { return false; }
    int FindAction(const char *) const override { return -1; }
    void BindCommand(int code, const char *text) override {
        calls.push_back("bind " + std::to_string(code) + " " + text);
        bound.insert({code, text});
        revision++;
    }
    void UnBindCommand(int code, const char *text) override {
        calls.push_back("unbind " + std::to_string(code) + " " + text);
        bound.erase({code, text});
        revision++;
    }
    void ClearAllBinds() override { bound.clear(); }
    bool IsKeyBoundToAction(int code, const char *text) const override {
        return bound.count({code, text}) > 0;
    }
    uint32_t BindingsRevision() const override { return revision; }
    void ExecuteCommand(int, bool, int, int) override {}
    int GetAction(int, int) override { return 0; }
    void ZeroActions() override {}
    void GetActionBinds(zanArray<zanStr> &, int, bool) const override {}
    void GetCommandBinds(zanArray<zanStr> &, const char *, bool) const override {}
    const char *GetFirstBoundActionKey(int, bool) const override { return nullptr; }
    const char *GetFirstBoundCommandKey(const char *, bool) const override { return nullptr; }
    void ListBindings() const override {}
    void WriteBindings(FILE *) const override {}
    void WriteBindings(zanStr &) const override {}
    unsigned GetNumActions() const override { return 0; }

    std::set<std::pair<int, std::string>> bound;
    std::vector<std::string> calls;
    uint32_t revision = 0;
};

// A screen of the test's own with one row, whose capture is started by hand.
class zanOneRowBindings : public zanMenuBindingMgr {
  public:
    void Init() override { Setup("one row", rows, 1); }
    void StartCapture() { OnSelect(items[0]); }
    static constexpr binding_t rows[] = {{"Jump", 1, "jump"}};
};

TEST(BindingCapture, EachPressTogglesItsCodeAndAnythingElseWaits) {
    zanFakeInputAction fake;
    zanTest::ServiceSwap<zanInputAction> swap(zan::cActions, &fake);
    struct Case {
        const char *name;
        inputEvent_t event;
        bool alreadyBound;
        const char *call; // null: the event does not count and the capture goes on
    };
    const Case cases[] = {
        {"a key", {IE_KEYDOWN, 'j', 0, 0, 0, -1}, false, "bind 106 jump"},
        {"the same key again", {IE_KEYDOWN, 'j', 0, 0, 0, -1}, true, "unbind 106 jump"},
        {"a mouse button", {IE_MOUSEDOWN, 1, 0, 0, 0, -1}, false, "bind 308 jump"},
        {"the wheel", {IE_MOUSEDOWN, 5, 0, 0, 0, -1}, false, "bind 312 jump"},
        {"a pad button", {IE_PADDOWN, 0, 0, 0, 0, 0}, false, "bind 316 jump"},
        {"a bound pad button", {IE_PADDOWN, 0, 0, 0, 0, 0}, true, "unbind 316 jump"},
        {"the key bound to back", {IE_KEYDOWN, KEY_ESCAPE, 0, 0, 0, -1}, false, "bind 27 jump"},
        {"a key's release", {IE_KEYUP, 'j', 0, 0, 0, -1}, false, nullptr},
        {"a mouse button's release", {IE_MOUSEUP, 1, 0, 0, 0, -1}, false, nullptr},
        {"a pad button's release", {IE_PADUP, 0, 0, 0, 0, 0}, false, nullptr},
        {"the pointer moving", {IE_MOUSEMOTION, 4, 2, 100, 100, -1}, false, nullptr},
        {"a stick", {IE_PADAXES, 30000, 0, 0, 0, 0}, false, nullptr},
        {"a typed character", {IE_CHAR, 'j', 0, 0, 0, -1}, false, nullptr},
        {"a key without a name", {IE_KEYDOWN, 0, 0, 0, 0, -1}, false, nullptr},
        {"a mouse button past the eighth", {IE_MOUSEDOWN, 9, 0, 0, 0, -1}, false, nullptr},
        {"a pad button past the 32nd", {IE_PADDOWN, 32, 0, 0, 0, 0}, false, nullptr},
    };
    zanMenuTestGame game;
    zanTest::ServiceSwap<zanGameInterface> gameSwap(zanGame::cLocal, &game);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zanOneRowBindings screen;
        screen.Init();
        fake.bound.clear();
        fake.calls.clear();
        const int code = c.event.type == IE_KEYDOWN   ? c.event.data1
                         : c.event.type == IE_PADDOWN ? zanInputAction::joystickCodeBase + c.event.data1
                                                      : zanInputAction::mouseCodeBase + c.event.data1;
        if (c.alreadyBound) {
            fake.bound.insert({code, "jump"});
        }
        screen.StartCapture();
        ASSERT_NE(nullptr, screen.pending);
        EXPECT_EQ(zanMenuBindingMgr::CAPTURE_TICS, screen.countdown);
        game.menuActionFlags = MA_BACK | MA_SELECT;
        EXPECT_TRUE(screen.ProcessInput(&c.event)) << "nothing else sees an event during a capture";
        if (c.call == nullptr) {
            EXPECT_TRUE(fake.calls.empty());
            EXPECT_NE(nullptr, screen.pending);
            EXPECT_EQ(MA_BACK | MA_SELECT, game.menuActionFlags);
        } else {
            EXPECT_EQ(std::vector<std::string>{c.call}, fake.calls);
            EXPECT_EQ(nullptr, screen.pending);
            EXPECT_EQ(0, screen.countdown);
            EXPECT_EQ(0, game.menuActionFlags) << "the press's own menu bits are dropped";
        }
        screen.Shutdown();
    }
}

class Bindings : public zanSettingsTest {
  protected:
    void SetUp() override {
        zanSettingsTest::SetUp();
        zanGame::cTranslation = &translation;
        // The game's actions, as its Init registers them, in the program's order.
        if (zan::cActions->GetNumActions() == 0) {
            const char *const actions[] = {"attack",     "jump",        "forward",   "backward",
                                           "strafeleft", "straferight", "+weapnext", "+weapprev",
                                           "mapzoomin",  "mapzoomout"};
            for (unsigned i = 0; i < 10; i++) {
                zan::cActions->AddAction(static_cast<uint8_t>(i), actions[i]);
            }
        }
        zan::cActions->BindCommand(KEY_ENTER, "*menu_select");
        zan::cActions->BindCommand(KEY_ESCAPE, "menu_back");
        zan::cActions->BindCommand(KEY_DOWNARROW, "menu_down");
    }

    zanMenuBindingMgr &Screen(menus_t id) {
        return static_cast<zanMenuBindingMgr &>(zanSettingsTest::Screen(id));
    }

    // A press and its release through the game's input path, as the platform sends them, each
    // followed by a tic of the current screen; the game clears the bits after every tic.
    void Tap(int type, int code) {
        const int up = type == IE_KEYDOWN ? IE_KEYUP : type == IE_MOUSEDOWN ? IE_MOUSEUP : IE_PADUP;
        for (const int t : {type, up}) {
            const inputEvent_t event{t, code, 0, 0, 0, -1};
            game.ProcessInput(&event);
            if (auto *menu = static_cast<zanMenuBase *>(Current())) {
                menu->Update();
            }
            Bits() = 0;
        }
    }
    // The actions screen with the selection on a row and its capture started by Return.
    zanMenuBindingMgr &Capture(int row) {
        Show(MENU_ACTIONBINDINGS);
        zanMenuBindingMgr &screen = Screen(MENU_ACTIONBINDINGS);
        Select(row);
        Tap(IE_KEYDOWN, KEY_ENTER);
        return screen;
    }

    zanMenuTestTranslation translation;
};

TEST_F(Bindings, EachScreenListsItsRowsAboveItsBackButton) {
    struct Case {
        menus_t id;
        const char *title;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {MENU_ACTIONBINDINGS,
         "action bindings",
         {"Attack", "Jump", "Forward", "Backward", "Strafe Left", "Strafe Right", "Next Weapon",
          "Prev Weapon", "Screenshot"}},
        {MENU_WEAPONBINDINGS,
         "weapon bindings",
         {"Knife", "Longbow", "Pistol", "Shotgun", "Auto Shotgun", "Assault Rifle", "Pulse Rifle", "Minigun",
          "Grenade Launcher", "Ion Rifle", "Rocket Launcher", "Shock Lance", "Arc Cannon", "Rift Staff"}},
        {MENU_AUTOMAPBINDINGS, "automap bindings", {"Toggle Map", "Zoom In", "Zoom Out"}},
        {MENU_MENUBINDINGS, "menu bindings", {"Activate", "Up", "Down", "Left", "Right", "Select", "Back"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const zanMenuBindingMgr &screen = Screen(c.id);
        EXPECT_STREQ(c.title, screen.title);
        ASSERT_EQ(c.labels.size(), screen.rowCount);
        ASSERT_EQ(c.labels.size() + 1, screen.items.Length());
        const float n = static_cast<float>(c.labels.size());
        const float top = ((272.0f - 11.0f * (n + 2.0f)) * 0.5f + 8.0f) * 448.0f / 240.0f;
        for (unsigned r = 0; r < c.labels.size(); r++) {
            EXPECT_EQ(c.labels[r], screen.items[r]->label.c_str());
            EXPECT_NEAR(top + 20.0f * static_cast<float>(r), screen.items[r]->y1, 0.01f) << r;
        }
        const zanMenuObject *back = screen.items[static_cast<unsigned>(c.labels.size())];
        EXPECT_STREQ("$str_026", back->label.c_str());
        EXPECT_NEAR(((272.0f - 11.0f * (n + 2.0f)) * 0.5f + 11.0f * (n + 2.0f) - 16.0f) * 448.0f / 240.0f,
                    back->y1, 0.01f);
    }
    // The weapon rows choose the weapon of their number.
    EXPECT_STREQ("weapon 13", Screen(MENU_WEAPONBINDINGS).bindings[13].command);
}

TEST_F(Bindings, TheHubOpensEachScreenAndItsLastRowGoesBack) {
    const std::pair<int, int> cases[] = {{0, MENU_ACTIONBINDINGS},
                                         {1, MENU_WEAPONBINDINGS},
                                         {2, MENU_AUTOMAPBINDINGS},
                                         {3, MENU_MENUBINDINGS},
                                         {4, MENU_INPUT}};
    for (const auto &[row, opens] : cases) {
        SCOPED_TRACE(row);
        Show(MENU_INPUT);
        Show(MENU_BINDINGS);
        Select(row);
        Activate();
        EXPECT_EQ(savedMenus[opens], Current());
        game.ClearMenu(true);
    }
}

TEST_F(Bindings, AReturnOnARowCapturesOneKeyThatTogglesItsBinding) {
    zanMenuBindingMgr &screen = Capture(1);
    ASSERT_NE(nullptr, screen.pending) << "Return opened the capture; its release did not end it";
    EXPECT_STREQ("jump", screen.pending->command);
    EXPECT_STREQ("<str_041>Jump", screen.CaptureLine(0));
    EXPECT_STREQ("<str_042>", screen.CaptureLine(1));
    EXPECT_STREQ("<str_043>", screen.CaptureLine(2));
    EXPECT_STREQ("<STR_040>", screen.RowText(1)) << "nothing bound yet";

    Tap(IE_KEYDOWN, 'j');
    EXPECT_EQ(nullptr, screen.pending);
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction('j', "jump"));
    EXPECT_STREQ("J", screen.RowText(1));
    zan::cActions->BindCommand(' ', "jump");
    screen.Update();
    EXPECT_STREQ("SPACE + J", screen.RowText(1)) << "in code order, display names, upper case";

    // The same row and key again: the binding goes, the other key stays.
    Tap(IE_KEYDOWN, KEY_ENTER);
    ASSERT_NE(nullptr, screen.pending);
    Tap(IE_KEYDOWN, 'j');
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('j', "jump"));
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction(' ', "jump"));
    EXPECT_STREQ("SPACE", screen.RowText(1));
    EXPECT_EQ(savedMenus[MENU_ACTIONBINDINGS], Current());
}

// Escape is bound to back here: in a capture it is bound to the row and the screen stays.
TEST_F(Bindings, TheBackKeyInACaptureIsBoundAndLeavesTheScreenOpen) {
    Show(MENU_BINDINGS);
    zanMenuBindingMgr &screen = Capture(0);
    ASSERT_NE(nullptr, screen.pending);
    Tap(IE_KEYDOWN, KEY_ESCAPE);
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction(KEY_ESCAPE, "attack"));
    EXPECT_EQ(savedMenus[MENU_ACTIONBINDINGS], Current());
    EXPECT_STREQ("ESCAPE", screen.RowText(0));
    // Outside a capture it goes back as ever.
    Tap(IE_KEYDOWN, KEY_ESCAPE);
    EXPECT_EQ(savedMenus[MENU_BINDINGS], Current());
}

TEST_F(Bindings, ACaptureLeftForItsTicsEndsWithNothingChanged) {
    const std::string before = [] {
        zanStr text;
        zan::cActions->WriteBindings(text);
        return std::string(text.c_str());
    }();
    zanMenuBindingMgr &screen = Capture(2);
    ASSERT_NE(nullptr, screen.pending);
    // Select is held on the row all along: while the capture waits the items do not react, so
    // no other capture starts and the selection does not move. Return's release took a tic.
    EXPECT_EQ(zanMenuBindingMgr::CAPTURE_TICS - 1, screen.countdown);
    while (screen.countdown > 1) {
        Tic(screen, MA_SELECT | MA_DOWN);
        ASSERT_NE(nullptr, screen.pending) << screen.countdown;
    }
    EXPECT_EQ(2, screen.selectedIndex);
    Tic(screen, MA_SELECT);
    EXPECT_EQ(nullptr, screen.pending);
    EXPECT_EQ(0, screen.countdown);
    zanStr after;
    zan::cActions->WriteBindings(after);
    EXPECT_EQ(before, after.c_str());
    EXPECT_EQ(savedMenus[MENU_ACTIONBINDINGS], Current());
    // From the next tic the rows react again.
    Tic(screen, MA_SELECT);
    EXPECT_NE(nullptr, screen.pending);
}

// Rows with an action show the keys of the action whatever they were bound with; the others the
// keys whose text is the row's command, ignoring case.
TEST_F(Bindings, ARowShowsTheKeysBoundToItsActionOrCommand) {
    zan::cActions->BindCommand('w', "forward");
    zan::cActions->BindCommand(zanInputAction::mouseCodeBase + 4, "+WEAPNEXT");
    zan::cActions->BindCommand('q', "+weapnext");
    zan::cActions->BindCommand('p', "screenshot x");
    Show(MENU_ACTIONBINDINGS);
    const zanMenuBindingMgr &screen = Screen(MENU_ACTIONBINDINGS);
    EXPECT_STREQ("W", screen.RowText(2));
    EXPECT_STREQ("Q + MOUSE WHEEL UP", screen.RowText(6));
    EXPECT_STREQ("<STR_040>", screen.RowText(8));
    EXPECT_STREQ("<STR_040>", screen.RowText(0));
}

} // namespace

// The core script opens the title screen through zGame's ShowMainMenu: the game behind cLocal
// is asked for menu 0, once per call.
#include "game/play/game.h"
#include "script/scriptHostFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class zanMenuRecordingGame : public zanGameLocal {
  public:
    void SetMenu(menus_t id) override { opened.push_back(id); }
    std::vector<int> opened;
};

class ScriptMenus : public ScriptHost {
  protected:
    void SetUp() override {
        ScriptHost::SetUp();
        previous = zanGame::cLocal;
        zanGame::cLocal = &game;
    }
    void TearDown() override {
        ScriptHost::TearDown();
        zanGame::cLocal = previous;
    }

    zanMenuRecordingGame game;
    zanGameInterface *previous = nullptr;
};

TEST_F(ScriptMenus, MainShowsTheMainMenu) {
    Start({{"scripts/main.txt", "void main(void) { Game.ShowMainMenu(); }\n"
                                "void again(void) { Game.ShowMainMenu(); }\n"}});
    EXPECT_EQ(std::vector<int>{MENU_MAIN}, game.opened);
    Host().CallCommand("void again(void)");
    EXPECT_EQ((std::vector<int>{MENU_MAIN, MENU_MAIN}), game.opened);
}

} // namespace

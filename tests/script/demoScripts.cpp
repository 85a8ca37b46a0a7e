// The demo package's scripts as the game builds them: the core script and every level script
// that the hubs of defs/mapInfo.txt name build against the whole API without a single message
// from the script engine, warnings included.
#include "game/play/game.h"

#include "script/scriptHostFixture.h"
#include "support/serviceSwap.h"
#include "support/text.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The game behind cLocal: the core script's main opens the main menu, which is only recorded.
class zanMenuRecordingGame : public zanGameLocal {
  public:
    void SetMenu(menus_t id) override { opened.push_back(id); }
    std::vector<int> opened;
};

const std::string CONTENT = ZAN_SOURCE_DIR "/content/";

// Every file under content/scripts/, by its path in the package.
scriptFiles_t PackageScripts() {
    scriptFiles_t files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(CONTENT + "scripts")) {
        if (entry.is_regular_file()) {
            const std::string path = std::filesystem::relative(entry.path(), CONTENT).generic_string();
            files.push_back({path, zanTest::ReadFile(entry.path().string())});
        }
    }
    return files;
}

// The level scripts the hubs name ("script_<n> <path>") that the package holds; a map may have
// none.
std::vector<std::string> LevelScripts(const scriptFiles_t &package) {
    const std::string mapInfo = zanTest::ReadFile(CONTENT + "defs/mapInfo.txt");
    const std::regex entry(R"re(script_\d+\s+"([^"]+)")re");
    std::vector<std::string> scripts;
    for (std::sregex_iterator it(mapInfo.begin(), mapInfo.end(), entry), end; it != end; ++it) {
        const std::string path = (*it)[1].str();
        for (const auto &file : package) {
            if (file.first == path) {
                scripts.push_back(path);
            }
        }
    }
    return scripts;
}

// The lines the script engine's messages print as: "section (row, column) : text".
std::vector<std::string> EngineMessages(const PrintCapture &printed) {
    static const std::regex message(R"(^\S+ \(\d+, \d+\) : )");
    std::vector<std::string> lines;
    for (const PrintCapture::printed_s &p : printed.Texts()) {
        if (std::regex_search(p.text, message)) {
            lines.push_back(p.text);
        }
    }
    return lines;
}

using DemoScripts = ScriptHost;

TEST_F(DemoScripts, TheCoreAndEveryLevelScriptBuildWithoutAMessage) {
    zanMenuRecordingGame game;
    zanTest::ServiceSwap<zanGameInterface> localSwap{zanGame::cLocal, &game};
    game.defs.AddDefaultGameVars();
    PrintCapture printed;
    const scriptFiles_t package = PackageScripts();
    Start(package);
    ASSERT_NE(nullptr, Host().Module()) << printed.Text();
    EXPECT_GT(Host().Module()->GetFunctionCount(), 0u) << printed.Text();
    EXPECT_EQ(std::vector<std::string>{}, EngineMessages(printed)) << "scripts/main.txt";
    EXPECT_EQ("", std::string(Host().ErrorText().c_str()));
    EXPECT_EQ(std::vector<int>{MENU_MAIN}, game.opened) << "the core script's main ran";
    // The game starts with no maps to go to; the package's own script names them.
    const std::pair<const char *, const char *> maps[] = {{"g_startmap", "maps/demo.map"},
                                                          {"g_restartmap", "maps/demo.map"},
                                                          {"g_trainingmap", "maps/room.map"}};
    for (const auto &[variable, map] : maps) {
        zanStr value;
        EXPECT_TRUE(game.defs.gameVars.GetString(variable, value)) << variable;
        EXPECT_STREQ(map, value.c_str()) << variable;
    }

    const std::vector<std::string> levels = LevelScripts(package);
    EXPECT_NE(levels.end(), std::find(levels.begin(), levels.end(), "scripts/maps/demo.txt"));
    for (const std::string &level : levels) {
        printed.Clear();
        EXPECT_TRUE(Host().LoadLevelScript(level.c_str())) << level << "\n" << printed.Text();
        EXPECT_EQ(std::vector<std::string>{}, EngineMessages(printed)) << level;
        EXPECT_EQ("", std::string(Host().ErrorText().c_str())) << level;
        Host().DestroyLevelScripts();
    }
}

} // namespace

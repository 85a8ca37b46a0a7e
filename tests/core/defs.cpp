// The demo package's definition tables, loaded the way the game loads them: a package is built
// at test time from content/defs/ and every table is read through the parser from it, so an
// error in the content fails here rather than at start-up. The tables must also agree with
// each other where one names a block of another.
#include "core/defManager.h"

#include "core/parser/lexer.h"
#include "core/parser/parser.h"
#include "framework/array.h"
#include "framework/dict.h"

#include "core/parser/parserFixture.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path contentFolder =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content";

class DemoDefinitions : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        const std::filesystem::path defs = contentFolder / "defs";
        ASSERT_TRUE(std::filesystem::is_directory(defs)) << defs;
        zanTest::zipWriter zip;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(defs)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            zip.Add(std::filesystem::relative(entry.path(), contentFolder).generic_string(), bytes.str());
        }
        Mount(zip);
    }

    // Loads the table, which must exist and hold at least one block, without a warning.
    void Load(zanDefManager &manager, const char *file) {
        PrintCapture printed;
        manager.LoadFile(file);
        EXPECT_GT(manager.GetNames().Length(), 0u) << file;
        EXPECT_EQ("", printed.Text()) << file;
        EXPECT_EQ(0, zan::cParser->GetNumLexers()) << file;
    }

    static std::string Value(const zanDict *block, const char *key) {
        zanStr value;
        return block != nullptr && block->GetString(key, value) ? value.c_str() : "";
    }

    static std::vector<std::string> List(const zanDict *block, const char *name) {
        zanArray<zanStr> list;
        block->GetStringList(name, list);
        std::vector<std::string> values;
        for (unsigned i = 0; i < list.Length(); i++) {
            values.push_back(list[i].c_str());
        }
        return values;
    }

    zanIndexDefManager actors, weapons, maps, bossWarps, environments, animActions;
    zanDefManager ammo, damage, footsteps, headTracks;
};

TEST_F(DemoDefinitions, EveryTableLoads) {
    PrintCapture printed;
    actors.LoadFilesInDirectory("defs/actors/", nullptr);
    EXPECT_EQ("", printed.Text());
    EXPECT_GT(actors.GetNames().Length(), 0u);
    Load(weapons, "defs/weaponInfo.txt");
    Load(maps, "defs/mapInfo.txt");
    Load(bossWarps, "defs/bossWarps.txt");
    Load(environments, "defs/environmentInfo.txt");
    Load(animActions, "defs/animActions.txt");
    Load(ammo, "defs/ammoInfo.txt");
    Load(damage, "defs/damageInfo.txt");
    Load(footsteps, "defs/footstepInfo.txt");
    Load(headTracks, "defs/headTrackInfo.txt");

    // The shared actor header is preprocessed into the actors that include it.
    EXPECT_EQ("19.2", Value(actors.GetEntry("quarrySentry"), "radius"));
    EXPECT_EQ("50", Value(actors.GetEntry(200), "health"));
    for (unsigned i = 0; i < animActions.GetNames().Length(); i++) {
        EXPECT_NE("", Value(animActions.GetEntry(animActions.GetNames()[i]), "decl"))
            << animActions.GetNames()[i].c_str();
    }
}

TEST_F(DemoDefinitions, TablesNameEachOthersBlocks) {
    actors.LoadFilesInDirectory("defs/actors/", nullptr);
    Load(weapons, "defs/weaponInfo.txt");
    Load(maps, "defs/mapInfo.txt");
    Load(bossWarps, "defs/bossWarps.txt");
    Load(environments, "defs/environmentInfo.txt");
    Load(ammo, "defs/ammoInfo.txt");
    Load(footsteps, "defs/footstepInfo.txt");
    Load(headTracks, "defs/headTrackInfo.txt");

    // Weapon numbers are the player's weapon slots, up to the highest; a number without a block
    // leaves its slot empty. Each names known ammunition.
    const int weaponCount = weapons.FindHighestIndex() + 1;
    for (int number = 0; number < weaponCount; number++) {
        const zanDict *weapon = weapons.GetEntry(number);
        if (weapon == nullptr) {
            continue;
        }
        for (const char *key : {"ammo", "altAmmo"}) {
            const std::string name = Value(weapon, key);
            EXPECT_TRUE(name.empty() || ammo.GetEntry(name.c_str()) != nullptr)
                << "weapon " << number << " " << name;
        }
    }

    // Hubs numbered from 1 (a number without a block is an empty hub); every map with its
    // script and ID.
    const int highestHub = maps.FindHighestIndex();
    EXPECT_GT(highestHub, 0);
    std::map<int, int> mapsPerHub;
    for (int hub = 0; hub <= highestHub; hub++) {
        const zanDict *info = maps.GetEntry(hub);
        if (info == nullptr) {
            continue;
        }
        EXPECT_NE("", Value(info, "title"));
        const std::vector<std::string> mapFiles = List(info, "map");
        EXPECT_FALSE(mapFiles.empty()) << "hub " << hub;
        EXPECT_EQ(mapFiles.size(), List(info, "script").size()) << "hub " << hub;
        EXPECT_EQ(mapFiles.size(), List(info, "mapid").size()) << "hub " << hub;
        mapsPerHub[hub] = static_cast<int>(mapFiles.size());
    }
    EXPECT_FALSE(mapsPerHub.empty());
    for (unsigned i = 0; i < bossWarps.GetNames().Length(); i++) {
        const zanDict *warp = bossWarps.GetEntry(bossWarps.GetNames()[i]);
        int hub = -1;
        int mapNumber = 0;
        warp->GetInt("hubid", hub, -1);
        warp->GetInt("mapnum", mapNumber, 0);
        ASSERT_TRUE(mapsPerHub.count(hub)) << "boss warp to hub " << hub;
        EXPECT_GE(mapNumber, 1);
        EXPECT_LE(mapNumber, mapsPerHub[hub]);
    }

    // Environment sets: numbered from 0 without a gap, which would end the table early.
    const int highestEnvironment = environments.FindHighestIndex();
    for (int number = 0; number <= highestEnvironment; number++) {
        EXPECT_NE(nullptr, environments.GetEntry(number)) << "environment " << number;
    }

    // Actors name footsteps, head tracking, ammunition, weapons and hubs by block name.
    for (unsigned i = 0; i < actors.GetNames().Length(); i++) {
        const char *name = actors.GetNames()[i].c_str();
        const zanDict *actor = actors.GetEntry(name);
        const struct {
            const char *key;
            std::function<bool(const char *)> exists;
        } references[] = {
            {"footStepSound", [&](const char *n) { return footsteps.GetEntry(n) != nullptr; }},
            {"headTrackDefinition", [&](const char *n) { return headTracks.GetEntry(n) != nullptr; }},
            {"pickup.ammo.definition", [&](const char *n) { return ammo.GetEntry(n) != nullptr; }},
            {"pickup.weapon.definition", [&](const char *n) { return weapons.GetEntry(n) != nullptr; }},
            {"pickup.key.mapDef", [&](const char *n) { return maps.GetEntry(n) != nullptr; }},
        };
        for (const auto &reference : references) {
            const std::string target = Value(actor, reference.key);
            EXPECT_TRUE(target.empty() || reference.exists(target.c_str()))
                << name << " " << reference.key << " " << target;
        }
    }
    for (unsigned i = 0; i < headTracks.GetNames().Length(); i++) {
        for (const std::string &node : List(headTracks.GetEntry(headTracks.GetNames()[i]), "nodeInfo")) {
            EXPECT_NE(nullptr, headTracks.GetEntry(node.c_str())) << node;
        }
    }
}

// The lookup tables are not blocks of pairs: a table name, then "$ N = "path"" entries.
TEST_F(DemoDefinitions, FileLookupsReadAsNumberedPaths) {
    zanLexer *lexer = zan::cParser->Open("defs/fileLookup.txt", nullptr);
    ASSERT_NE(nullptr, lexer);
    std::map<std::string, std::map<int, std::string>> tables;
    std::string table;
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        if (lexer->GetTokenType() == zanLexer::TK_IDENTIFIER) {
            table = lexer->GetToken();
            continue;
        }
        if (lexer->GetTokenType() != zanLexer::TK_LBRACE || table.empty()) {
            continue;
        }
        while (lexer->Find() && lexer->GetTokenType() != zanLexer::TK_RBRACE) {
            lexer->MustMatchToken(zanLexer::TK_DOLLAR);
            const int number = lexer->GetNumber();
            lexer->ExpectNextToken(zanLexer::TK_EQUAL);
            lexer->GetString();
            tables[table][number] = lexer->GetStringToken();
        }
    }
    zan::cParser->Close();
    // Numbers may leave gaps (the under-water music is entry 100), never an empty path.
    for (const char *name : {"Sounds", "Music", "Fx"}) {
        ASSERT_TRUE(tables.count(name)) << name;
        EXPECT_TRUE(tables[name].count(0)) << name;
        for (const auto &[number, path] : tables[name]) {
            EXPECT_FALSE(path.empty()) << name << " " << number;
        }
    }
    EXPECT_EQ("music/underwater.ogg", tables["Music"][100]);
    // Music streams from the base folder, where the build puts its pieces.
    for (const auto &[number, path] : tables["Music"]) {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(ZAN_BUILD_DIR) + "/" + path)) << path;
    }
}

} // namespace

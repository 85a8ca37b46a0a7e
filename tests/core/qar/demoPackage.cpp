// The built demo package names only files it holds: every path that its definitions, effect and
// sound shader files, materials, scripts and maps name, and every sound shader the game's own code
// plays by name, is an entry of game.qar (or, for music, a loose file the build puts beside it).
// A missing one would only show as a warning in the log of the moment that first needs it.
#include "core/qar/pakFile.h"
#include "framework/array.h"
#include "framework/heap.h"
#include "framework/zstring.h"

#include "core/parser/parserFixture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// The package's top folders that a path names: a text beginning with one of them is a file.
const std::regex
    NAMED_PATH(R"(((?:actorfx|anims|defs|fonts|fx|gfx|lensflares|localization|maps|materials|models|)"
               R"(movies|music|progs|scripts|sounds|sprites|textures|trails)/[A-Za-z0-9_./-]+))");

// Files the package holds for the tests of single parts, which name missing files on purpose.
bool IsTestFixture(const std::string &name) {
    return name.find("/test/") != std::string::npos || name.find("/test.") != std::string::npos ||
           name.find("/test_") != std::string::npos;
}

// Pictures, sounds and fonts name nothing.
bool NamesFiles(const std::string &name) {
    for (const char *extension : {".png", ".tga", ".wav", ".otf"}) {
        const size_t length = strlen(extension);
        if (name.size() > length && name.compare(name.size() - length, length, extension) == 0) {
            return false;
        }
    }
    return true;
}

class DemoPackage : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        zanArray<zanStr> list;
        zan::cPakFiles->GetMatchingFiles(list, "", FILEMATCH_CONTAINS, false);
        for (unsigned i = 0; i < list.Length(); i++) {
            entries.insert(list[i].c_str());
        }
    }

    std::string Read(const std::string &name) {
        unsigned char *data = nullptr;
        const uint64_t size = zan::cPakFiles->OpenFile(name.c_str(), &data, zan::hb_static);
        if (size == zanPakFile::nosize) {
            ADD_FAILURE() << "cannot read " << name;
            return "";
        }
        std::string text(reinterpret_cast<const char *>(data), size);
        zanFree(data);
        return text;
    }

    // Whether the path names a file of the package by the rule of its kind: a shader program
    // by its name without ".shader", a sprite by its name without "_sprite.txt", a material by
    // "materials/<file>/<name>" for "material <name>" in "materials/<file>.zmat", and music by
    // its place in the base folder.
    bool Exists(const std::string &path) {
        if (entries.count(path) != 0) {
            return true;
        }
        if (path.rfind("progs/", 0) == 0) {
            return entries.count(path + ".shader") != 0;
        }
        if (path.rfind("sprites/", 0) == 0) {
            return entries.count(path + "_sprite.txt") != 0;
        }
        if (path.rfind("materials/", 0) == 0) {
            const size_t slash = path.rfind('/');
            const std::string file = path.substr(0, slash) + ".zmat";
            if (slash == std::string::npos || entries.count(file) == 0) {
                return false;
            }
            const std::regex block("(^|\\n)\\s*material\\s+" + path.substr(slash + 1) + "\\s*\\{");
            return std::regex_search(Read(file), block);
        }
        if (path.rfind("music/", 0) == 0) {
            return std::filesystem::is_regular_file(std::string(ZAN_BUILD_DIR "/") + path);
        }
        return false;
    }

    bool IsFolder(const std::string &path) const {
        const auto next = entries.lower_bound(path + "/");
        return next != entries.end() && next->rfind(path + "/", 0) == 0;
    }

    std::set<std::string> entries;
};

} // namespace

TEST_F(DemoPackage, EveryFileTheContentNamesIsThere) {
    ASSERT_GT(entries.size(), 100u);
    std::map<std::string, std::string> missing;
    int walked = 0;
    for (const std::string &name : entries) {
        if (!NamesFiles(name) || IsTestFixture(name)) {
            continue;
        }
        walked++;
        const std::string text = Read(name);
        for (std::sregex_iterator it(text.begin(), text.end(), NAMED_PATH), end; it != end; ++it) {
            std::string path = (*it)[1];
            // A folder the code walks ("defs/actors/") and a sentence's full stop are no file.
            while (!path.empty() && (path.back() == '.' || path.back() == '/')) {
                path.pop_back();
            }
            const size_t at = static_cast<size_t>(it->position(0));
            const bool word =
                at > 0 && (isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
            if (!word && !Exists(path) && !IsFolder(path)) {
                missing[path] = name;
            }
        }
    }
    EXPECT_GT(walked, 50);
    for (const auto &[path, by] : missing) {
        ADD_FAILURE() << by << " names " << path << ", which the package does not hold";
    }
}

// The game plays some sounds by a name of its own code: a shot, a pickup's chime, a fall, a warp.
TEST_F(DemoPackage, EverySoundTheCodePlaysByNameIsThere) {
    const std::regex played(R"(PlaySound\("([^"]+)\")");
    int named = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(ZAN_SOURCE_DIR "/source")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") {
            continue;
        }
        const std::string text = zanTest::ReadFile(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), played), end; it != end; ++it) {
            named++;
            EXPECT_TRUE(Exists((*it)[1])) << entry.path().filename().string() << " plays " << (*it)[1];
        }
    }
    EXPECT_GT(named, 5);
}

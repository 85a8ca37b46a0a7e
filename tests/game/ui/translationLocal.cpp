// Localized texts: how keys resolve, which language g_language picks, what a table file's UTF-8
// becomes, what a missing or broken file gives, what "dumplocalizedtext" prints, and the five
// tables the demo package ships, which hold every text the demo's definitions and scripts show.
#include "game/ui/translationLocal.h"
#include "core/cmd.h"
#include "core/parser/parserFixture.h"
#include "framework/dict.h"
#include "framework/heap.h"
#include "math/color.h"
#include "support/printCapture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

// EXPECT_EXIT takes a callable that judges the child's exit status. This one accepts the code the
// log uses for a fatal error, so a normal exit fails the test even when the expected text was
// printed.
bool Exited(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

// The bytes of a text as hexadecimal, so that a failed comparison of converted texts is readable.
std::string Hex(const std::string &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The loop variable is unsigned so that the shift gives 0 to 15. As a signed char the byte E9
    // would be negative and would index before the start of the digits.
    for (unsigned char c : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

std::string Shown(const char *text) {
    return text != nullptr ? text : "<null>";
}

// Each test has its own translation object. A table written with WriteTable reaches it at the next
// Init, while the language comes from a cvar shared with the rest of the program and takes effect
// at the next lookup.
class Translation : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        SetDeveloper(true);
        zanTranslation::cvarLanguage.Set("0");
    }

    void TearDown() override {
        // The cvar is static and outlives the fixture, so a language left set here would carry
        // over into later tests.
        zanTranslation::cvarLanguage.Set("-1");
        zanParserTest::TearDown();
    }

    // A table file of the language under the test's base folder.
    void WriteTable(const char *language, const std::string &text) {
        WriteLoose(std::string("localization/loc_") + language + ".txt", text);
    }

    void SetLanguage(const char *value) { zanTranslation::cvarLanguage.Set(value); }

    std::string Translate(const char *key) { return Shown(translation.TranslateString(key)); }

    zanTranslationLocal translation;
};

// The entries get the numbers 0 to 8 in file order, named or not: title is 2, the nameless four is
// 4, the two strings called back are 5 and 6, word_key is 7 and prompt is 8. A line added in the
// middle shifts the numbers the cases below expect.
const char englishTable[] = "// numbered and named strings share one count\n"
                            "\"zero\"\n"
                            "\"one\"\n"
                            "title = \"two\"\n"
                            "\"three\"\n"
                            "= \"four\" /* a string with no name */\n"
                            "back = \"five\"\n"
                            "back = \"six\"\n"
                            "word_key = \"key\"\n"
                            "prompt = \"press $key$ to jump\"\n";

TEST_F(Translation, KeysResolveByNumberOrNameAndOtherwiseShowThemselves) {
    WriteTable("english", englishTable);
    translation.Init();
    struct keyCase_s {
        const char *key;
        const char *expected;
    };
    // The number is read up to the first character that is no digit, so 003 and 3abc both give 3,
    // and no digits at all give 0. 4294967299 is 2 to the 32nd plus 3: a parse that wrapped at 32
    // bits would find string 3 instead of showing the key. Names are compared with case, hence the
    // miss on $Title.
    static const keyCase_s cases[] = {
        {"$str_3", "three"},
        {"$str_003", "three"},
        {"$str_3abc", "three"},
        {"$str_", "zero"},
        // A named string has its number like any other.
        {"$str_2", "two"},
        {"$title", "two"},
        {"$str_4", "four"},
        // A name defined twice finds the later string; the earlier keeps its number.
        {"$back", "six"},
        {"$str_5", "five"},
        {"$str_6", "six"},
        // No entry: the key as it stands.
        {"$str_9", "$str_9"},
        {"$str_-1", "$str_-1"},
        {"$str_99999999999", "$str_99999999999"},
        {"$str_4294967299", "$str_4294967299"},
        {"$nothing", "$nothing"},
        {"$Title", "$Title"},
        {"$str", "$str"},
        {"$", "$"},
        // Only a key at the very start counts.
        {"x$str_3", "x$str_3"},
        {" $title", " $title"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const keyCase_s &c : cases) {
        EXPECT_EQ(c.expected, Translate(c.key)) << c.key;
    }
    EXPECT_EQ("", Translate(nullptr));
    // GetString reports a missing entry as null where TranslateString hands back the key. Number 9
    // is the first one past the table's last entry. Names are passed here without the dollar sign.
    EXPECT_EQ(nullptr, translation.GetString(9));
    EXPECT_EQ(nullptr, translation.GetString(-1));
    EXPECT_EQ(nullptr, translation.GetString("nothing"));
    EXPECT_EQ("two", Shown(translation.GetString("title")));

    zanDict args;
    // The argument's name carries both dollar signs, as the placeholder stands in the prompt text.
    // The value is translated first, so $word_key becomes key before it replaces $key$.
    args.Add("$key$", translation.TranslateString("$word_key"));
    EXPECT_STREQ("press key to jump", translation.TranslateStringWithArgs("$prompt", args).c_str());
    EXPECT_STREQ("$unknown", translation.TranslateStringWithArgs("$unknown", args).c_str());
}

TEST_F(Translation, GLanguagePicksTheTableOfTheNextLookup) {
    static const char *const languages[NUM_LANGUAGES] = {"english", "french", "german", "italian", "spanish"};
    for (const char *language : languages) {
        WriteTable(language, std::string("\"") + language + "\" greeting = \"hello in " + language + "\"\n");
    }
    translation.Init();
    struct languageCase_s {
        const char *value;
        int language; // the language it selects, and the value then stored
    };
    // Values outside the languages follow the system's, which is English on this platform.
    static const languageCase_s cases[] = {{"-1", 0}, {"7", 0}, {"3", 3}, {"1", 1}, {"4", 4}, {"-5", 0}};
    for (const languageCase_s &c : cases) {
        SetLanguage(c.value);
        EXPECT_EQ(std::string("hello in ") + languages[c.language], Translate("$greeting")) << c.value;
        EXPECT_EQ(languages[c.language], Translate("$str_0")) << c.value;
        // The stored value is read after the lookups: with 7 or -5 set, the cvar then holds 0, the
        // language in use.
        EXPECT_EQ(c.language, zanTranslation::cvarLanguage.GetInt()) << c.value;
    }
    // Switching back needs no new load.
    SetLanguage("2");
    EXPECT_EQ("german", Translate("$str_0"));
    SetLanguage("0");
    EXPECT_EQ("english", Translate("$str_0"));
}

TEST_F(Translation, AMissingFileLeavesItsLanguageShowingTheKeys) {
    WriteTable("english", englishTable);
    // The capture has to exist before Init, because the notice about the missing file is printed
    // during the load.
    PrintCapture printed;
    translation.Init();
    EXPECT_NE(std::string::npos, printed.Text().find("localization/loc_french.txt not found"))
        << printed.Text();
    SetLanguage("1");
    EXPECT_EQ("$str_0", Translate("$str_0"));
    EXPECT_EQ("$title", Translate("$title"));
    EXPECT_EQ(nullptr, translation.GetString(0));
    SetLanguage("0");
    EXPECT_EQ("zero", Translate("$str_0"));
}

TEST_F(Translation, InitReadsTheTablesAnew) {
    WriteTable("english", "\"first\"\n");
    translation.Init();
    WriteTable("english", "\"second\"\n");
    translation.Init();
    EXPECT_EQ("second", Translate("$str_0"));
    EXPECT_EQ(nullptr, translation.GetString(1));
}

TEST_F(Translation, TableTextBecomesTheFontsOneByteCharacters) {
    struct conversion_s {
        std::string file; // between the quotes in the table file
        std::string stored;
    };
    // In the escape cases a tab becomes four spaces and an unknown letter goes away with its
    // backslash. Of two backslashes before t, the second still starts the tab. A backslash before
    // the two bytes C3 A9 stays pending until the n, which gives E9 and then a newline.
    const std::vector<conversion_s> cases = {
        // A long string first, so that a reader running past the end of a later, shorter one
        // meets its leftover bytes.
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xC3\x80\xC3\xBF", "\xC0\xFF"},
        // Above U+00FF only the low byte stays: U+20AC, U+0153, U+1F601.
        {"\xE2\x82\xAC", "\xAC"},
        {"\xC5\x93uf", "\x53uf"},
        {"\xF0\x9F\x98\x81", "\x01"},
        // A low byte of 0 would end the text there: U+0100 and U+1F600.
        {"a\xC4\x80z", "a?z"},
        {"a\xF0\x9F\x98\x80z", "a?z"},
        // Continuation bytes without a lead.
        {"\x9F", "\x1F"},
        {"x\x80y", "x?y"},
        // Sequences cut short by the end of the string.
        {"x\xC3", "x?"},
        {"x\xE2\x82", "x?"},
        {"x\xF0\x9F\x98", "x?"},
        // Escapes.
        {"a\\tb", "a    b"},
        {"a\\nb", "a\nb"},
        {"a\\qb", "ab"},
        {"\\\\t.", "    ."},
        {"\\\xC3\xA9n", "\xE9\n"},
        {"end\\", "end"},
    };
    std::string file;
    for (const conversion_s &c : cases) {
        // Each case is one quoted string on its own line, so case i becomes string number i. The
        // last case puts a backslash right before the closing quote, and that quote must still end
        // the string.
        file += "\"" + c.file + "\"\n";
    }
    WriteTable("english", file);
    translation.Init();
    for (unsigned i = 0; i < cases.size(); i++) {
        EXPECT_EQ(Hex(cases[i].stored), Hex(Shown(translation.GetString(static_cast<int>(i)))))
            << Hex(cases[i].file);
    }
    EXPECT_EQ(nullptr, translation.GetString(static_cast<int>(cases.size())));
}

TEST_F(Translation, AFileEndingInsideAnEntryKeepsWhatCameBefore) {
    struct ending_s {
        const char *text;
        const char *name; // its entry has no string
    };
    static const ending_s cases[] = {
        {"\"a\" title", "$title"}, {"\"a\" title =", "$title"}, {"\"a\" =", "$str_1"}};
    for (const ending_s &c : cases) {
        WriteTable("english", c.text);
        translation.Init();
        EXPECT_EQ("a", Translate("$str_0")) << c.text;
        EXPECT_EQ(c.name, Translate(c.name)) << c.text;
        EXPECT_EQ(nullptr, translation.GetString(1)) << c.text;
    }
}

TEST_F(Translation, AMalformedAssignmentIsFatalNamingFileAndLine) {
    struct malformed_s {
        const char *text;
        const char *line;
    };
    // The ways to break an assignment: no equals sign, an unquoted word as the value, a second
    // equals sign, and a number as the value. The empty line in the second text counts towards the
    // reported line.
    static const malformed_s cases[] = {
        {"\"a\"\ntitle \"b\"\n", "line = 2"},
        {"\"a\"\n\ntitle = other\n", "line = 3"},
        {"title = = \"b\"\n", "line = 1"},
        {"= 5\n", "line = 1"},
    };
    for (const malformed_s &c : cases) {
        WriteTable("english", c.text);
        // This is a regular expression matched against the child's error output. The bracket
        // before the word line is escaped to be taken literally, and .* covers what lies between
        // the file name and the message.
        const std::string expected =
            std::string("localization/loc_english.txt : .*Malformed string identifier assignment\n\\(") +
            c.line;
        EXPECT_EXIT(translation.Init(), Exited, expected) << c.text;
    }
}

TEST_F(Translation, DumpPrintsEveryTableInOrder) {
    WriteTable("english", "\"zero\" title = \"one\"\n");
    WriteTable("german", "\"null\"\n");
    // The console command prints the program's own translation service, not the fixture's object,
    // so the tables are loaded into that one.
    zanTranslationLocal &service = zanGameUI::Translation();
    service.Init();
    // The capture starts after Init, which keeps the notices about the three missing files out of
    // the lines compared below.
    PrintCapture printed;
    zan::cCommands->Execute("dumplocalizedtext");
    struct line_s {
        const zanColor *color;
        const char *text;
    };
    // Each table prints a green header, its strings in cyan with their numbers, and an empty line.
    // A language without a file still prints the header and the empty line, which makes 4 + 2 + 3
    // + 2 + 2 = 13 prints. A null color means that the color is not checked.
    const line_s expected[] = {
        {&zanColor::green, "--- loc_english.txt ---\n"},
        {&zanColor::cyan, "0: zero\n"},
        {&zanColor::cyan, "1: one\n"},
        {nullptr, "\n"},
        {&zanColor::green, "--- loc_french.txt ---\n"},
        {nullptr, "\n"},
        {&zanColor::green, "--- loc_german.txt ---\n"},
        {&zanColor::cyan, "0: null\n"},
        {nullptr, "\n"},
        {&zanColor::green, "--- loc_italian.txt ---\n"},
        {nullptr, "\n"},
        {&zanColor::green, "--- loc_spanish.txt ---\n"},
        {nullptr, "\n"},
    };
    const std::vector<PrintCapture::printed_s> &lines = printed.Texts();
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), lines.size()) << printed.Text();
    for (unsigned i = 0; i < lines.size(); i++) {
        EXPECT_EQ(expected[i].text, lines[i].text) << i;
        if (expected[i].color != nullptr) {
            EXPECT_TRUE(PrintCapture::SameColor(*expected[i].color, lines[i].color)) << expected[i].text;
        }
    }
}

// The five tables of the demo package.
class ShippedTables : public Translation {
  protected:
    void SetUp() override {
        Translation::SetUp();
        SetDeveloper(false);
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        translation.Init();
    }
};

// Every key the menus and the HUD's messages show.
const char *const menuKeys[] = {
    "$str_000",
    "$str_001",
    "$str_002",
    "$str_003",
    "$str_004",
    "$str_005",
    "$str_006",
    "$str_007",
    "$str_008",
    "$str_009",
    "$str_010",
    "$str_011",
    "$str_012",
    "$str_026",
    "$str_033",
    "$str_034",
    "$str_035",
    "$str_044",
    "$str_045",
    "$str_046",
    "$str_047",
    "$str_048",
    "$str_049",
    "$str_050",
    "$str_051",
    "$str_052",
    "$str_053",
    "$str_054",
    "$str_055",
    "$str_056",
    "$str_057",
    "$str_058",
    "$str_059",
    "$str_060",
    "$str_061",
    "$str_062",
    "$str_063",
    "$str_064",
    "$str_065",
    "$str_066",
    "$str_067",
    "$str_068",
    "$str_069",
    "$str_070",
    "$str_071",
    "$str_072",
    "$str_077",
    "$str_083",
    "$str_084",
    "$str_085",
    "$str_086",
    "$str_087",
    "$str_088",
    "$str_089",
    "$str_090",
    "$str_091",
    "$str_092",
    "$str_093",
    "$str_094",
    "$str_096",
    "$str_097",
    "$str_098",
    "$str_099",
    "$str_100",
    "$str_101",
    "$str_103",
    "$str_104",
    "$str_105",
    "$str_106",
    "$str_182",
    "$str_183",
    "$str_184",
    "$str_185",
    "$str_187",
    "$menu_main_timetrial",
    "$menu_audio_musicversion",
    "$word_key",
};

TEST_F(ShippedTables, EveryLanguageHasEveryMenuTextInTheSameOrder) {
    struct anchor_s {
        const char *back; // "$str_059"
        const char *yes;  // "$str_103"
        const char *key;  // "$word_key"
    };
    // The rows follow the language numbers, and the texts are in the one-byte form the loader
    // stores, so u with umlaut is FC. The German word is split into two literals because c is a
    // hexadecimal digit and would otherwise be taken into the escape.
    static const anchor_s anchors[NUM_LANGUAGES] = {
        {"Back", "Yes", "key"},
        {"Retour", "Oui", "touche"},
        {"Zur\xFC"
         "ck",
         "Ja", "Taste"},
        {"Indietro", "S\xEC", "tasto"},
        {"Atr\xE1s", "S\xED", "tecla"},
    };
    SetLanguage("0");
    const int count = [this] {
        int n = 0;
        while (translation.GetString(n) != nullptr) {
            n++;
        }
        return n;
    }();
    for (int language = 0; language < NUM_LANGUAGES; language++) {
        SetLanguage(std::to_string(language).c_str());
        const std::string file = zanTranslationLocal::g_pLocalizationFiles[language];
        EXPECT_EQ(anchors[language].back, Translate("$str_059")) << file;
        EXPECT_EQ(anchors[language].yes, Translate("$str_103")) << file;
        EXPECT_EQ(anchors[language].key, Translate("$word_key")) << file;
        // The same numbers everywhere, the named strings after the numbered ones.
        EXPECT_NE(nullptr, translation.GetString(count - 1)) << file;
        EXPECT_EQ(nullptr, translation.GetString(count)) << file;
        EXPECT_EQ(Translate("$menu_main_timetrial"), Translate("$str_189")) << file;
        for (const char *key : menuKeys) {
            const std::string text = Translate(key);
            EXPECT_FALSE(text.empty() || text[0] == '$') << file << " " << key << ": " << text;
        }
    }
}

TEST_F(ShippedTables, HoldOnlyCharactersTheFontsHave) {
    for (const char *file : zanTranslationLocal::g_pLocalizationFiles) {
        const std::string path = std::string("localization/") + file;
        unsigned char *data = nullptr;
        const uint64_t size = zan::cPakFiles->OpenFile(path.c_str(), &data, zan::hb_static);
        ASSERT_NE(zanPakFile::nosize, size) << path;
        zanUCS4Str text;
        EXPECT_TRUE(text.FromCString(reinterpret_cast<const char *>(data), zanUCS4Str::ENCODING_UTF8))
            << path;
        // The bound leaves out the last element. Written as i + 1 it also holds for a size of 0,
        // where Size() - 1 would wrap to a huge number.
        for (size_t i = 0; i + 1 < text.Size(); i++) {
            // The loader keeps just the low byte of a larger character, so a euro sign, U+20AC,
            // would show as the character AC.
            EXPECT_LE(text[i], 0xFFu) << path << " character " << i;
        }
        zanFree(data);
    }
}

// The texts the demo's content shows the player: the pickups' messages in the actor definitions
// and the HUD texts its scripts print, each a key of the tables, found in every language.
TEST_F(ShippedTables, EveryTextTheDemoShowsIsInEveryLanguage) {
    const std::filesystem::path content = ZAN_SOURCE_DIR "/content";
    // The pattern finds a quoted text after pickupMessage, GetLocalizedText or Game.Print,
    // PrintLine and PrintHelp; group 1 is the text without its quotes. The raw string needs the
    // delimiter re because the pattern itself contains a closing bracket followed by a quote.
    const std::regex shown(
        R"re((?:pickupMessage\s+|GetLocalizedText\(|Game\.Print(?:Line|Help)?\()"([^"]*)")re");
    std::vector<std::string> keys;
    for (const char *folder : {"defs/actors", "scripts"}) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(content / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt") {
                continue;
            }
            // The iterator below points into this string, so it needs a name and must live as long
            // as the loop.
            const std::string text = zanTest::ReadFile(entry.path().string());
            for (std::sregex_iterator match(text.begin(), text.end(), shown), end; match != end; ++match) {
                const std::string key = (*match)[1];
                // Group 1 can be empty, which fails here through the blank. A plain text must be
                // caught at this point, because a lookup would return it unchanged and the check
                // on the dollar sign further down would pass.
                EXPECT_EQ('$', key.empty() ? ' ' : key[0]) << entry.path() << ": \"" << key << "\" is no key";
                keys.push_back(key);
            }
        }
    }
    // Without this lower bound, a moved folder or a pattern that no longer matches would leave no
    // keys, and the loops below would pass without testing one.
    EXPECT_GE(keys.size(), 11u) << "the eight pickups' messages and the three of the demo level";
    for (int language = 0; language < NUM_LANGUAGES; language++) {
        SetLanguage(std::to_string(language).c_str());
        for (const std::string &key : keys) {
            const std::string text = Translate(key.c_str());
            EXPECT_FALSE(text.empty() || text[0] == '$')
                << zanTranslationLocal::g_pLocalizationFiles[language] << " " << key;
        }
    }
}

} // namespace

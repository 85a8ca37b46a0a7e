#include "core/parser/parser.h"

#include "core/parser/lexer.h"
#include "framework/heap.h"
#include "framework/log.h"

#include "core/parser/parserFixture.h"
#include "support/printCapture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ParserTest = zanParserTest;

// A heap copy of the text, as OpenBuffer takes it (no terminating 0, so a read past the end
// shows under the address sanitizer).
unsigned char *HeapText(const std::string &text) {
    auto *bytes = static_cast<unsigned char *>(zanMalloc(text.size() + 1, zan::hb_static));
    memcpy(bytes, text.data(), text.size());
    return bytes;
}

zanLexer *OpenText(const char *name, const std::string &text, unsigned int flags = 0) {
    zanLexer *lexer = zan::cParser->OpenBuffer(name, HeapText(text), text.size());
    if (lexer != nullptr) {
        lexer->SetFlags(flags);
    }
    return lexer;
}

using zanTest::Literal;

// The package the include tests read: a definition file whose header exists only inside it.
zanTest::zipWriter IncludingPackage() {
    zanTest::zipWriter zip;
    zip.Add("defs/weapons.txt", "#include \"inc/damage.h\"\npistol { damage DAMAGE }\n");
    zip.Add("defs/inc/damage.h", "#define DAMAGE 10\n");
    return zip;
}

TEST_F(ParserTest, HeaderThatExistsOnlyInThePackageIsIncluded) {
    zanTest::zipWriter zip = IncludingPackage();
    Mount(zip);
    EXPECT_EQ(Words({"pistol", "{", "damage", "10", "}"}), Preprocessed("defs/weapons.txt"));
}

TEST_F(ParserTest, LooseCopiesWinInDeveloperModeOnly) {
    zanTest::zipWriter zip = IncludingPackage();
    Mount(zip);
    WriteLoose("defs/inc/damage.h", "#define DAMAGE 25\n");
    WriteLoose("defs/loose.txt", "#include \"inc/damage.h\"\nrifle { damage DAMAGE }\n");

    struct looseCase_t {
        bool developer;
        const char *file;
        Words expected;
    };
    const looseCase_t cases[] = {
        {false, "defs/weapons.txt", {"pistol", "{", "damage", "10", "}"}},
        {false, "defs/loose.txt", {"<no lexer>"}},
        {true, "defs/weapons.txt", {"pistol", "{", "damage", "25", "}"}},
        {true, "defs/loose.txt", {"rifle", "{", "damage", "25", "}"}},
    };
    for (const looseCase_t &c : cases) {
        SetDeveloper(c.developer);
        EXPECT_EQ(c.expected, Preprocessed(c.file)) << c.file << " developer " << c.developer;
    }
}

// mcpp searches the including file's folder; ".." climbs within the package, and names are
// package names however mcpp spells them.
TEST_F(ParserTest, IncludePathsResolveInsideThePackage) {
    zanTest::zipWriter zip;
    zip.Add("defs/actors/imp.txt",
            "#include \"../shared/common.h\"\n#include \"./local.h\"\nimp COMMON LOCAL\n");
    zip.Add("defs/actors/local.h", "#define LOCAL 2\n");
    zip.Add("defs/shared/common.h", "#include \"../../top.h\"\n#define COMMON TOP\n");
    zip.Add("top.h", "#define TOP 1\n");
    Mount(zip);
    EXPECT_EQ(Words({"imp", "1", "2"}), Preprocessed("defs/actors/imp.txt"));
}

TEST_F(ParserTest, IncludesNeverReachTheDisk) {
    zanTest::zipWriter zip;
    zip.Add("defs/cwd.txt", "#include \"ondisk.h\"\n");
    zip.Add("defs/system.txt", "#include <stdio.h>\n");
    zip.Add("defs/absolute.txt", "#include \"" + base.Path() + "/loose.h\"\n");
    zip.Add("defs/above.txt", "#include \"../../loose.h\"\n");
    Mount(zip);
    // Real files: in the working folder, under the base folder (outside loose mode), a system
    // header, and one above the package root.
    ASSERT_EQ(0, chdir(base.Path().c_str()));
    WriteLoose("ondisk.h", "#define X 1\n");
    WriteLoose("defs/ondisk.h", "#define X 1\n");
    WriteLoose("loose.h", "#define X 1\n");
    const char *const files[] = {"defs/cwd.txt", "defs/system.txt", "defs/absolute.txt", "defs/above.txt"};
    for (const char *file : files) {
        EXPECT_EXIT(Preprocessed(file), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                    "Can't open include file")
            << file;
    }
}

TEST_F(ParserTest, DefinesReachThePreprocessor) {
    zanTest::zipWriter zip;
    zip.Add("defs/defines.txt", "#ifdef ZAN_MACOSX\nmac\n#endif\nA B C\n");
    Mount(zip);
    struct defineCase_t {
        const char *defines;
        Words expected;
    };
    const defineCase_t cases[] = {
        {nullptr, {"mac", "A", "B", "C"}},  {"A", {"mac", "1", "B", "C"}},
        {"A=5 B", {"mac", "5", "1", "C"}},  {"C=\"text\"", {"mac", "A", "B", "text"}},
        {" A  B ", {"mac", "1", "1", "C"}}, // leading and doubled blanks give empty items: nothing
    };
    for (const defineCase_t &c : cases) {
        EXPECT_EQ(c.expected, Preprocessed("defs/defines.txt", c.defines))
            << (c.defines ? c.defines : "null");
    }
}

// Items this libmcpp would reject by giving up the run, which breaks every run after it: they
// are left out with a warning, and the runs go on.
TEST_F(ParserTest, DefinesThePreprocessorRejectsAreLeftOut) {
    zanTest::zipWriter zip;
    zip.Add("defs/defines.txt", "A B\n");
    Mount(zip);
    const char *const refused[] = {
        "1X",   "=3",     "A(x)=x",   "defined", "defined=1", "__MCPP", "A=__VA_ARGS__",
        "A=##", "A=1##2", "\xC3\xA9", "-Q"};
    for (const char *item : refused) {
        PrintCapture printed;
        const std::string defines = std::string(item) + " B=2";
        EXPECT_EQ(Words({"A", "2"}), Preprocessed("defs/defines.txt", defines.c_str())) << item;
        EXPECT_EQ(std::string("zanParser::Open: ") + item +
                      " is not a define mcpp takes; left out of defs/defines.txt\n",
                  printed.Text());
    }
    EXPECT_EQ(Words({"7", "B"}), Preprocessed("defs/defines.txt", "A=7"));
}

// With this libmcpp a run that stops at an input it cannot open breaks every later run; a
// missing file must never get that far, however the runs are ordered.
TEST_F(ParserTest, MissingFilesWarnAndLaterOpensStillWork) {
    zanTest::zipWriter zip;
    zip.Add("defs/present.txt", "present\n");
    zip.Add("scripts/raw.txt", "raw\n");
    zip.Add("-dash.txt", "dash\n");
    Mount(zip);
    EXPECT_EQ(Words({"present"}), Preprocessed("defs/present.txt"));
    {
        PrintCapture printed;
        EXPECT_EQ(nullptr, zan::cParser->Open("defs/missing.txt", nullptr));
        EXPECT_EQ(nullptr, zan::cParser->Open("-Y", nullptr));
        EXPECT_EQ(nullptr, zan::cParser->OpenNoPreprocessor("scripts/missing.txt"));
        EXPECT_EQ("mcpp_setopencallback: defs/missing.txt not found\n"
                  "mcpp_setopencallback: -Y not found\n"
                  "zanParser::Open: scripts/missing.txt not found\n",
                  printed.Text());
    }
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
    EXPECT_EQ(Words({"present"}), Preprocessed("defs/present.txt"));
    EXPECT_EQ(Words({"raw"}), ReadAll(zan::cParser->OpenNoPreprocessor("scripts/raw.txt")));
    zan::cParser->Close();
    EXPECT_EQ(Words({"dash"}), Preprocessed("-dash.txt")) << "a name that looks like an option";
}

// A small package can inflate a text entry to a gigabyte; text past the text limit is refused,
// with a warning naming it, before anything is inflated or preprocessed.
TEST_F(ParserTest, TextLargerThanTheTextLimitIsRefusedNamingIt) {
    const std::string huge(size_t(zanPakFile::maxTextFileSize) + 1, ' ');
    zanTest::zipWriter zip;
    zip.Add("defs/huge.txt", huge);
    zip.Add("scripts/huge.txt", huge);
    zip.Add("defs/includer.txt", "#include \"huge.txt\"\n");
    Mount(zip);
    const std::string package = base / "game.qar";
    const std::string refused = "bytes long, more than the 16777216 it may have; not read\n";
    {
        PrintCapture printed;
        EXPECT_EQ(nullptr, zan::cParser->Open("defs/huge.txt", nullptr));
        EXPECT_EQ(nullptr, zan::cParser->OpenNoPreprocessor("scripts/huge.txt"));
        EXPECT_TRUE(printed.Has(zanColor::yellow, "zanPakFileLocal::OpenFile: defs/huge.txt in " + package +
                                                      " is 16777217 " + refused))
            << printed.Text();
        EXPECT_TRUE(printed.Has(zanColor::yellow, "zanPakFileLocal::OpenFile: scripts/huge.txt in " +
                                                      package + " is 16777217 " + refused))
            << printed.Text();
    }
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
    EXPECT_DEATH(zan::cParser->Open("defs/includer.txt", nullptr), "Can't open include file \"huge.txt\"");
}

// Any diagnostic is fatal and shown as mcpp wrote it, warnings and runs with output included.
TEST_F(ParserTest, PreprocessorDiagnosticsAreFatal) {
    struct diagnosticCase_t {
        const char *text;
        const char *message;
    };
    const diagnosticCase_t cases[] = {
        {"#error stop here\n", "//defs/case.txt:1: error: #error stop here"},
        {"a\n#include \"nothere.h\"\nb\n", "//defs/case.txt:2: error: Can't open include file \"nothere.h\""},
        {"no newline", "//defs/case.txt:1: warning: End of input with no newline"},
        {"#version 330\n", "Unknown #directive \"version\""},
        {"key don't\n", "Unterminated character constant"},
        {"key \"two\nlines\"\n", "Unterminated string literal"},
        {"#include \"case.txt\"\n", "More than 256 nesting of #include"}, // no guard
        // mcpp takes the text of these two as its message format; it must come out as text.
        {"%s%s%n\n#error %s%s%s%s%n\n", "error: #error %s%s%s%s%n"},
        {"#pragma MCPP warning %s%s%s%s%n\n", "warning: #pragma MCPP warning %s%s%s%s%n"},
    };
    for (const diagnosticCase_t &c : cases) {
        zanTest::zipWriter zip;
        zip.Add("defs/case.txt", c.text);
        Mount(zip, "case.qar");
        EXPECT_EXIT(zan::cParser->Open("defs/case.txt", nullptr),
                    ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), Literal(c.message))
            << c.text;
        zan::cPakFiles->Shutdown();
    }
}

// Each open stream reads bytes of its own: a guarded file that includes itself, directly or
// through another, is read again by the inner include and must not free the outer's bytes.
TEST_F(ParserTest, SelfIncludesThroughGuardsReadOnce) {
    zanTest::zipWriter zip;
    zip.Add("defs/self.txt",
            "#ifndef SELF_H\n#define SELF_H\nbefore\n#include \"self.txt\"\nafter\n#endif\n");
    zip.Add("defs/a.txt", "#ifndef A_H\n#define A_H\na1\n#include \"b.txt\"\na2\n#endif\n");
    zip.Add("defs/b.txt", "#ifndef B_H\n#define B_H\nb1\n#include \"a.txt\"\nb2\n#endif\n");
    Mount(zip);
    EXPECT_EQ(Words({"before", "after"}), Preprocessed("defs/self.txt"));
    EXPECT_EQ(Words({"a1", "b1", "b2", "a2"}), Preprocessed("defs/a.txt"));
}

TEST_F(ParserTest, CarriageReturnsAreDropped) {
    zanTest::zipWriter zip;
    zip.Add("defs/crlf.txt", "#include \"crlf.h\"\r\none VALUE\r\n");
    zip.Add("defs/crlf.h", "#define VALUE 1\r\n");
    Mount(zip);
    EXPECT_EQ(Words({"one", "1"}), Preprocessed("defs/crlf.txt"));
}

TEST_F(ParserTest, EngineIncludeReturnsToTheIncluder) {
    zanTest::zipWriter zip;
    zip.Add("defs/middle.txt", "m1\nm2\n");
    Mount(zip);
    zanLexer *lexer = OpenText("outer", "first\n#include \"defs/middle.txt\"\nlast\n", zanLexer::LF_NEWLINES);
    std::vector<std::string> tokens;
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        tokens.push_back(lexer->GetToken() + std::string("@") + lexer->GetName() + ":" +
                         std::to_string(lexer->GetFlags()));
    }
    EXPECT_EQ(
        Words({"first@outer:8", "\n@outer:8", "m1@defs/middle.txt:8", "\n@defs/middle.txt:8",
               "m2@defs/middle.txt:8", "\n@defs/middle.txt:8", "\n@outer:8", "last@outer:8", "\n@outer:8"}),
        tokens);
    EXPECT_EQ(lexer, zan::cParser->GetCurrent());
    EXPECT_EQ(1, zan::cParser->GetNumLexers());
    EXPECT_FALSE(zan::cParser->Process(&lexer)) << "the end of the outermost file";
    zan::cParser->Close();
    EXPECT_EQ(nullptr, zan::cParser->GetCurrent());
    EXPECT_EQ(nullptr, zan::cParser->GetNestedFileName());
}

TEST_F(ParserTest, EngineIncludesOfOpenOrMissingFilesAreSkipped) {
    zanTest::zipWriter zip;
    zip.Add("scripts/self.txt", "one\n#include \"scripts/self.txt\"\n#include \"scripts/none.txt\"\ntwo\n");
    Mount(zip);
    PrintCapture printed;
    EXPECT_EQ(Words({"one", "two"}), ReadAll(zan::cParser->OpenNoPreprocessor("scripts/self.txt")));
    EXPECT_EQ("mcpp_setopencallback: scripts/none.txt not found\n", printed.Text());
}

// A reader that opens a file of its own while another is open never reads on into the other's.
TEST_F(ParserTest, EachCallersChainEndsAtItsOwnFile) {
    zanLexer *outer = OpenText("outer", "o1 o2");
    ASSERT_TRUE(zan::cParser->Process(&outer) && outer->Find());
    EXPECT_STREQ("o1", outer->GetToken());
    zanLexer *inner = OpenText("inner", "i1");
    EXPECT_EQ(Words({"i1"}), ReadAll(inner));
    EXPECT_EQ(2, zan::cParser->GetNumLexers());
    zan::cParser->Close();
    EXPECT_EQ(Words({"o2"}), ReadAll(outer));
}

// A text read in place is the caller's: the lexer reads exactly its bytes (the rest of the
// string is never reached) and Close leaves it as it was, where a free would fail under the
// address sanitizer. The name is the stack's copy, as for the other opens.
TEST_F(ParserTest, TextReadInPlaceStaysTheCallers) {
    const std::string text = "material a { blend } material b { }";
    std::string name = "materials/inPlace.zmat";
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    zanLexer *lexer = zan::cParser->OpenText(name.c_str(), bytes, strlen("material a { blend }"));
    ASSERT_NE(nullptr, lexer);
    name[0] = 'X';
    EXPECT_STREQ("materials/inPlace.zmat", lexer->GetName());
    EXPECT_EQ(Words({"material", "a", "{", "blend", "}"}), ReadAll(lexer));
    zan::cParser->Close();
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
    EXPECT_EQ("material a { blend } material b { }", text);
}

TEST_F(ParserTest, OtherDirectivesAreTheCallersTokens) {
    const unsigned int shaderFlags = zanLexer::LF_SYMBOLS | zanLexer::LF_BLANKS | zanLexer::LF_NEWLINES;
    zanLexer *lexer = OpenText("shader", "#version 330\n  # extension x\n", shaderFlags);
    std::vector<std::string> tokens;
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        tokens.push_back(lexer->GetToken());
    }
    EXPECT_EQ(Words({"#", "version", " ", "330", "\n", "  ", "#", " ", "extension", " ", "x", "\n"}), tokens);
}

TEST_F(ParserTest, EngineDefinesApplyToEveryLaterFile) {
    zanTest::zipWriter zip;
    zip.Add("defs/later.txt", "speed PARSER_SPEED\n");
    Mount(zip);
    EXPECT_EQ(Words({"before", "PARSER_SPEED"}), ReadAll(OpenText("first", "before PARSER_SPEED\n")));
    zan::cParser->Close();
    EXPECT_EQ(Words({"after", "5"}),
              ReadAll(OpenText("second", "#define PARSER_SPEED 5\nafter PARSER_SPEED\n")));
    zan::cParser->Close();
    zanLexer *lexer = zan::cParser->Open("defs/later.txt", nullptr);
    ASSERT_NE(nullptr, lexer);
    ASSERT_TRUE(zan::cParser->Process(&lexer) && lexer->Find());
    lexer->GetNumber();
    EXPECT_EQ(zanLexer::TK_NUMBER, lexer->GetTokenType());
    EXPECT_STREQ("5", lexer->GetToken());
}

TEST_F(ParserTest, FileNamesTooLongForTheNameStackAreRefused) {
    zanTest::zipWriter zip;
    const std::string longest(zanParser::MAX_FILE_NAME - 1, 'n');
    const std::string tooLong(zanParser::MAX_FILE_NAME, 'n');
    zip.Add(longest, "fits\n");
    zip.Add(tooLong, "refused\n");
    Mount(zip);

    EXPECT_EQ(Words({"fits"}), Preprocessed(longest.c_str()));
    EXPECT_STREQ(longest.c_str(), zan::cParser->OpenNoPreprocessor(longest.c_str())->GetName());
    zan::cParser->Close();

    PrintCapture printed;
    EXPECT_EQ(nullptr, zan::cParser->Open(tooLong.c_str(), nullptr));
    EXPECT_EQ(nullptr, zan::cParser->OpenNoPreprocessor(tooLong.c_str()));
    EXPECT_EQ(nullptr, zan::cParser->OpenBuffer(tooLong.c_str(), HeapText("x"), 1));
    EXPECT_EQ(nullptr,
              zan::cParser->OpenText(tooLong.c_str(), reinterpret_cast<const unsigned char *>("x"), 1));
    const std::string shown = std::string(64, 'n') + "...\n";
    EXPECT_EQ("zanParser::Open: a file name of 512 characters is too long: " + shown +
                  "zanParser::OpenNoPreprocessor: a file name of 512 characters is too long: " + shown +
                  "zanParser::OpenBuffer: a file name of 512 characters is too long: " + shown +
                  "zanParser::OpenText: a file name of 512 characters is too long: " + shown,
              printed.Text());
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
}

TEST_F(ParserTest, NestingStopsAt128Lexers) {
    zanTest::zipWriter zip;
    zip.Add("scripts/deep.txt", "deep\n#include \"defs/one.txt\"\n");
    zip.Add("defs/one.txt", "one\n");
    Mount(zip);
    for (int i = 0; i < zanParser::MAX_LEXERS - 1; i++) {
        ASSERT_NE(nullptr, OpenText("filler", "x"));
    }
    zanLexer *deep = zan::cParser->OpenNoPreprocessor("scripts/deep.txt");
    ASSERT_NE(nullptr, deep);
    EXPECT_EQ(zanParser::MAX_LEXERS, zan::cParser->GetNumLexers());
    EXPECT_EQ(zanParser::MAX_LEXERS - 1, deep->GetChainId());
    ASSERT_TRUE(zan::cParser->Process(&deep) && deep->Find());
    EXPECT_EXIT(
        zan::cParser->Process(&deep), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
        Literal("scripts/deep.txt : Reached max number of nested lexers (128)\n(line = 2, pos = 24)"));
    EXPECT_EXIT(OpenText("one more", "x"), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                Literal("Reached max number of nested lexers (128)"));
}

TEST_F(ParserTest, FatalErrorsNameFileLineAndColumn) {
    zanTest::zipWriter zip;
    zip.Add("defs/bad.txt", "good { a 1 }\nbad { b @ }\n");
    Mount(zip);
    zanLexer *lexer = zan::cParser->Open("defs/bad.txt", nullptr);
    ASSERT_NE(nullptr, lexer);
    EXPECT_EXIT(ReadAll(lexer), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                Literal("defs/bad.txt : Unknown symbol: @\n(line = 2, pos = 10)"));

    // The parser's own error: the top file and the current lexer's place, a bounded message
    // that is never a format.
    OpenText("top.txt", "x y");
    zanLexer *top = zan::cParser->GetCurrent();
    top->Find();
    EXPECT_EXIT(zan::cParser->Error("bad %s", "%s%n"), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                Literal("top.txt : bad %s%n\n(line = 1, pos = 2)"));
    const std::string huge(3000, 'x');
    EXPECT_EXIT(zan::cParser->Error("%s", huge.c_str()), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                "top.txt : x{1023}\n\\(line = 1, pos = 2\\)");
}

} // namespace

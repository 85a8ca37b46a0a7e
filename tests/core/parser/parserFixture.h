// The setting of the parser and definition-manager tests: a base folder of their own, a
// package built at test time and mounted as the game's, developer mode off, and an empty
// working folder, so nothing a test reads can come from the disk by accident. Lexers left
// open are closed and the packages unmounted when a test ends.
//
//     zanTest::zipWriter zip;
//     zip.Add("defs/a.txt", "a { x 1 }\n");
//     Mount(zip);
//     EXPECT_EQ(Words({"a", "{", "x", "1", "}"}), ReadAll(zan::cParser->Open("defs/a.txt", nullptr)));
#pragma once

#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"

#include "support/looseBase.h"
#include "support/testFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

class zanParserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Forked at the check, so the child uses the parent's folders: a re-run child would
        // make folders of its own and end (through the fatal error) without removing them.
        GTEST_FLAG_SET(death_test_style, "fast");
        char folder[PATH_MAX];
        ASSERT_NE(nullptr, getcwd(folder, sizeof(folder)));
        previousFolder = folder;
        ASSERT_EQ(0, chdir(emptyFolder.Path().c_str()));
        zanTest::UseBaseFolder(base, false);
    }

    void TearDown() override {
        while (zan::cParser->GetNumLexers() > 0) {
            zan::cParser->Close();
        }
        zan::cPakFiles->Shutdown();
        zan::cvarDeveloper.Set("0");
        EXPECT_EQ(0, chdir(previousFolder.c_str()));
    }

    // Writes the archive under the base folder and mounts it ahead of those mounted before.
    void Mount(zanTest::zipWriter &zip, const std::string &name = "game.qar") {
        const std::string path = base / name;
        ASSERT_TRUE(zip.WriteTo(path)) << path;
        zan::cPakFiles->LoadZipFile(path.c_str(), false, false);
    }

    // A loose file under the base folder; read instead of a packaged one in developer mode.
    void WriteLoose(const std::string &name, const std::string &text) { base.Write(name, text); }

    void SetDeveloper(bool on) { zan::cvarDeveloper.Set(on ? "1" : "0"); }

    // The texts of every token the lexer's caller would see, through Process and Find, as the
    // definition managers read them.
    static std::vector<std::string> ReadAll(zanLexer *lexer) {
        std::vector<std::string> tokens;
        if (lexer == nullptr) {
            tokens.push_back("<no lexer>");
            return tokens;
        }
        while (zan::cParser->Process(&lexer) && lexer->Find()) {
            tokens.push_back(lexer->GetToken());
        }
        return tokens;
    }

    // ReadAll of the file opened through mcpp, closed again.
    static std::vector<std::string> Preprocessed(const char *name, const char *defines = nullptr) {
        zanLexer *lexer = zan::cParser->Open(name, defines);
        std::vector<std::string> tokens = ReadAll(lexer);
        if (lexer != nullptr) {
            zan::cParser->Close();
        }
        return tokens;
    }

    using Words = std::vector<std::string>;

    zanTestFolder base;
    zanTestFolder emptyFolder;
    std::string previousFolder;
};

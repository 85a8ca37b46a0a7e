// What Debian's libmcpp (2.7.2, compiler-independent build) does with the argument list and the
// memory buffers the parser uses. The parser is written against these facts; if a new library
// changes one of them, the test that pins it fails and says which assumption broke.
//
// Facts pinned here:
// - "-Y" is not an option of this build: the run fails with no output and the usage text.
// - "-D" takes its macro glued ("-DNAME=1"), as the next argument ("-D", "NAME=1") or as one
//   argument with a blank ("-D NAME=1"); options may follow the input file name.
// - Without "-e utf-8" the locale's encoding name can give a warning, which the parser would
//   treat as fatal; with it the diagnostics stay empty. (A name of fewer than five letters,
//   such as "utf8", makes the library read a byte of its own copy that it never wrote: see
//   core/parser/mcppOptions.h and the memcheck run of memcheck/mcppMemcheck.cpp.)
// - Output is buffer OUT, diagnostics buffer ERR; nothing reaches stdout or stderr. The
//   buffers keep growing over runs until mcpp_use_mem_buffers(1) empties them.
// - A file that is missing or fails to preprocess still returns in the buffers, sometimes with
//   output and diagnostics together.
// - Each completed run leaks one small block (a path that norm_path builds for do_options,
//   about the length of the input's absolute path) through the library's xmalloc.
// - After a run that got as far as reading its input, a run that stops early (a rejected
//   option, a main input it cannot open) crashes inside the library: the parser must hand it
//   only accepted options and an input it knows to exist.
#include <gtest/gtest.h>

extern "C" {
#include <mcpp_lib.h>
}

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The library's own per-run leak (see above) is suppressed for every test program in
// tests/support/sanitizerDefaults.cpp.

namespace {

struct mcppRun_t {
    int status = -1;
    bool hasOutput = false;
    bool hasDiagnostics = false;
    std::string output;
    std::string diagnostics;
};

mcppRun_t RunMcpp(const std::vector<std::string> &arguments, bool resetBuffers = true) {
    // mcpp takes char**; give it copies it may write to.
    std::vector<std::string> copies = arguments;
    std::vector<char *> argv;
    for (std::string &argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (resetBuffers) {
        mcpp_use_mem_buffers(1);
    }
    mcppRun_t run;
    run.status = mcpp_lib_main(static_cast<int>(copies.size()), argv.data());
    if (const char *output = mcpp_get_mem_buffer(OUT)) {
        run.hasOutput = true;
        run.output = output;
    }
    if (const char *diagnostics = mcpp_get_mem_buffer(ERR)) {
        run.hasDiagnostics = true;
        run.diagnostics = diagnostics;
    }
    return run;
}

// mcpp pads replaced macros with blanks; compare texts with every run of blanks made one.
std::string CollapseBlanks(const std::string &text) {
    std::string collapsed;
    for (char c : text) {
        if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') {
            continue;
        }
        collapsed += c;
    }
    return collapsed;
}

class McppProbe : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        std::string pattern = ::testing::TempDir() + "mcppProbe.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        input = Write("in.txt", "value = FOO ZAN_MACOSX\n");
    }

    void TearDown() override {
        for (const std::string &file : written) {
            std::remove(file.c_str());
        }
        rmdir(folder.c_str());
    }

    std::string Write(const char *name, const char *text) {
        std::string path = folder + "/" + name;
        FILE *file = std::fopen(path.c_str(), "w");
        EXPECT_NE(nullptr, file) << path;
        if (file != nullptr) {
            std::fputs(text, file);
            std::fclose(file);
        }
        written.push_back(path);
        return path;
    }

    std::string folder;
    std::string input;
    std::vector<std::string> written;
};

TEST_F(McppProbe, OutputAndDiagnosticsComeBackInMemoryOnly) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const mcppRun_t run = RunMcpp({"mcpp.exe", "-P", input, "-e", "utf-8"});
    const std::string toStdout = ::testing::internal::GetCapturedStdout();
    const std::string toStderr = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(0, run.status);
    EXPECT_EQ("value = FOO ZAN_MACOSX\n", run.output);
    EXPECT_FALSE(run.hasDiagnostics) << run.diagnostics;
    EXPECT_EQ("", toStdout);
    EXPECT_EQ("", toStderr);

    // Diagnostics go to their own buffer, not to stderr.
    const std::string failing = Write("error.txt", "#error stop here\n");
    ::testing::internal::CaptureStderr();
    const mcppRun_t failed = RunMcpp({"mcpp.exe", "-P", failing, "-e", "utf-8"});
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_NE(0, failed.status);
    EXPECT_FALSE(failed.hasOutput) << failed.output;
    EXPECT_NE(std::string::npos, failed.diagnostics.find(failing + ":1: error: #error stop here"))
        << failed.diagnostics;
}

TEST_F(McppProbe, EveryFormOfDefineIsAccepted) {
    struct defineCase_t {
        std::vector<std::string> defineArguments;
        const char *expected;
    };
    const defineCase_t cases[] = {
        {{"-DFOO=7"}, "value = 7 ZAN_MACOSX\n"},        {{"-D", "FOO=7"}, "value = 7 ZAN_MACOSX\n"},
        {{"-D FOO=7"}, "value = 7 ZAN_MACOSX\n"},       {{"-DFOO"}, "value = 1 ZAN_MACOSX\n"},
        {{"-D FOO", "-D ZAN_MACOSX"}, "value = 1 1\n"},
    };
    for (const defineCase_t &c : cases) {
        std::vector<std::string> arguments = {"mcpp.exe", "-P", input, "-e", "utf-8"};
        arguments.insert(arguments.end(), c.defineArguments.begin(), c.defineArguments.end());
        const mcppRun_t run = RunMcpp(arguments);
        EXPECT_EQ(0, run.status) << c.defineArguments[0];
        EXPECT_EQ(c.expected, CollapseBlanks(run.output)) << c.defineArguments[0];
        EXPECT_FALSE(run.hasDiagnostics) << run.diagnostics;
    }
}

// The parser's list in its own order, without "-Y": options after the file name, each define
// as "-D %s".
TEST_F(McppProbe, TheParsersArgumentListWithoutY) {
    const mcppRun_t run = RunMcpp({"mcpp.exe", "-P", input, "-e", "utf-8", "-D FOO=BAR", "-D ZAN_MACOSX"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("value = BAR 1\n", CollapseBlanks(run.output));
    EXPECT_FALSE(run.hasDiagnostics) << run.diagnostics;
}

// In a fresh process: a rejected option after an earlier run would crash (see below).
TEST_F(McppProbe, YIsNotAnOptionOfThisBuild) {
    EXPECT_EXIT(
        {
            const mcppRun_t run = RunMcpp({"mcpp.exe", "-P", input, "-Y", "-e", "utf-8"});
            std::fputs(run.diagnostics.c_str(), stderr);
            std::_Exit(run.status != 0 && !run.hasOutput ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "mcpp.exe: illegal option --Y");
}

TEST_F(McppProbe, EncodingOptionKeepsTheLocaleOutOfTheDiagnostics) {
    const char *saved = std::getenv("LC_ALL");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("LC_ALL", "fr_FR", 1);

    const mcppRun_t withoutEncoding = RunMcpp({"mcpp.exe", "-P", input});
    const mcppRun_t withEncoding = RunMcpp({"mcpp.exe", "-P", input, "-e", "utf-8"});

    if (saved != nullptr) {
        setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }

    EXPECT_EQ("value = FOO ZAN_MACOSX\n", withoutEncoding.output);
    EXPECT_NE(std::string::npos, withoutEncoding.diagnostics.find("warning: Unknown encoding: fr_FR"))
        << withoutEncoding.diagnostics;
    EXPECT_EQ("value = FOO ZAN_MACOSX\n", withEncoding.output);
    EXPECT_FALSE(withEncoding.hasDiagnostics) << withEncoding.diagnostics;
}

TEST_F(McppProbe, BuffersGrowUntilTheyAreReset) {
    RunMcpp({"mcpp.exe", "-P", input, "-e", "utf-8"});
    const mcppRun_t second = RunMcpp({"mcpp.exe", "-P", input, "-e", "utf-8"}, false);
    EXPECT_EQ("value = FOO ZAN_MACOSX\nvalue = FOO ZAN_MACOSX\n", second.output);

    mcpp_use_mem_buffers(1);
    EXPECT_EQ(nullptr, mcpp_get_mem_buffer(OUT));
    EXPECT_EQ(nullptr, mcpp_get_mem_buffer(ERR));
}

// A missing include still gives output, so "output present" alone does not mean success.
TEST_F(McppProbe, MissingIncludeGivesOutputAndDiagnostics) {
    const std::string includer = Write("includer.txt", "#include \"nothere.h\"\nafter\n");
    const mcppRun_t run = RunMcpp({"mcpp.exe", "-P", includer, "-e", "utf-8"});
    EXPECT_NE(0, run.status);
    EXPECT_EQ("after\n", run.output.substr(run.output.find_first_not_of('\n')));
    EXPECT_NE(std::string::npos, run.diagnostics.find("Can't open include file \"nothere.h\""))
        << run.diagnostics;
}

// A relative input is named in diagnostics by its absolute path, built from the working folder.
TEST_F(McppProbe, DiagnosticsNameTheInputByItsAbsolutePath) {
    Write("error.txt", "#error stop here\n");
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(folder.c_str()));
    const mcppRun_t run = RunMcpp({"mcpp.exe", "-P", "error.txt", "-e", "utf-8"});
    ASSERT_EQ(0, chdir(previous));

    char real[4096];
    ASSERT_NE(nullptr, realpath(folder.c_str(), real));
    EXPECT_NE(std::string::npos, run.diagnostics.find(std::string(real) + "/error.txt:1: error:"))
        << run.diagnostics;
}

TEST_F(McppProbe, MissingInputInAFreshProcessIsReported) {
    const std::string missing = folder + "/missing.txt";
    EXPECT_EXIT(
        {
            const mcppRun_t run = RunMcpp({"mcpp.exe", "-P", missing, "-e", "utf-8"});
            std::fputs(run.diagnostics.c_str(), stderr);
            std::_Exit(run.status != 0 && !run.hasOutput ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "Can't open input file \".*missing.txt\"");
}

TEST_F(McppProbe, EarlyFailureAfterACompletedRunCrashes) {
    const std::string missing = folder + "/missing.txt";
    const std::vector<std::string> earlyFailures[] = {
        {"mcpp.exe", "-P", missing, "-e", "utf-8"},
        {"mcpp.exe", "-P", input, "-Y", "-e", "utf-8"},
    };
    for (const std::vector<std::string> &failure : earlyFailures) {
        EXPECT_DEATH(
            {
                RunMcpp({"mcpp.exe", "-P", input, "-e", "utf-8"});
                RunMcpp(failure);
                std::_Exit(0);
            },
            "")
            << failure[2] << " " << failure[3];
    }
}

} // namespace

#include "core/parser/mcppFiles.h"

#include "core/parser/mcppStream.h"
#include "framework/heap.h"

#include "core/parser/parserFixture.h"

extern "C" {
#include <mcpp_lib.h>
}

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The preprocessor's renamed calls, as libmcpp's copy calls them.
extern "C" FILE *zan_mcpp_fopen(const char *path, const char *mode);
extern "C" int zan_mcpp_xstat(int version, const char *path, struct stat *status);
extern "C" char *zan_mcpp_getcwd(char *buffer, size_t size);
extern "C" ssize_t zan_mcpp_readlink(const char *path, char *buffer, size_t size);
extern "C" char *zan_mcpp_getenv(const char *name);

namespace {

using McppFiles = zanParserTest;

TEST(McppFilesNames, PackageNamesOfMcppsPaths) {
    struct nameCase_t {
        const char *path;
        const char *expected;
    };
    const nameCase_t cases[] = {
        {"defs/mapInfo.txt", "defs/mapInfo.txt"},
        {"//defs/mapInfo.txt", "defs/mapInfo.txt"},
        {"/defs//inc/./common.h", "defs/inc/common.h"},
        {"./defs/a.txt", "defs/a.txt"},
        {"//defs/actors/../common.h", "defs/common.h"},
        {"//defs/../../../etc/hostname", "etc/hostname"},
        {"defs/a/b/../../c.txt", "defs/c.txt"},
        {"//", ""},
        {"", ""},
        {"..", ""},
        {"defs/..", ""},
        {"defs\\x.txt", "defs\\x.txt"},
        {"...", "..."},
        {"a/.hidden", "a/.hidden"},
    };
    for (const nameCase_t &c : cases) {
        EXPECT_STREQ(c.expected, zanMcppFiles::PackageName(c.path).c_str()) << c.path;
    }
    EXPECT_STREQ("", zanMcppFiles::PackageName(nullptr).c_str());
}

// Outside a run the renamed calls are libc's, so other users of libmcpp see the disk.
TEST_F(McppFiles, OutsideARunTheCallsGoToLibc) {
    ASSERT_FALSE(zanMcppFiles::Running());
    const std::string path = base.Write("real.txt", "real\n");

    FILE *file = zan_mcpp_fopen(path.c_str(), "r");
    ASSERT_NE(nullptr, file);
    char line[16] = {};
    EXPECT_STREQ("real\n", fgets(line, sizeof(line), file));
    fclose(file);

    struct stat status = {};
    EXPECT_EQ(0, zan_mcpp_xstat(1, path.c_str(), &status));
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(5, status.st_size);

    char folder[4096];
    ASSERT_NE(nullptr, zan_mcpp_getcwd(folder, sizeof(folder)));
    char expected[4096];
    EXPECT_STREQ(getcwd(expected, sizeof(expected)), folder);

    const std::string link = base / "link.txt";
    ASSERT_EQ(0, symlink(path.c_str(), link.c_str()));
    char target[4096] = {};
    EXPECT_EQ(static_cast<ssize_t>(path.size()), zan_mcpp_readlink(link.c_str(), target, sizeof(target)));

    setenv("ZAN_MCPP_FILES_TEST", "seen", 1);
    EXPECT_STREQ("seen", zan_mcpp_getenv("ZAN_MCPP_FILES_TEST"));
}

// After a run, mcpp's own file calls and output functions are back for a direct user of the
// library: it reads the disk and fills mcpp's memory buffers.
TEST_F(McppFiles, ARunLeavesTheLibraryAsItFoundIt) {
    zanTest::zipWriter zip;
    zip.Add("defs/packaged.txt", "packaged\n");
    Mount(zip);
    EXPECT_EQ(Words({"packaged"}), Preprocessed("defs/packaged.txt"));

    const std::string onDisk = base.Write("disk.txt", "on disk\n");
    std::vector<std::string> arguments = {"mcpp.exe", "-P", onDisk, "-e", "utf8"};
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    mcpp_use_mem_buffers(1);
    EXPECT_EQ(0, mcpp_lib_main(static_cast<int>(arguments.size()), argv.data()));
    const char *output = mcpp_get_mem_buffer(OUT);
    ASSERT_NE(nullptr, output);
    EXPECT_STREQ("on disk\n", output);
    EXPECT_EQ(nullptr, mcpp_get_mem_buffer(ERR));
}

// The main input is the stream the caller opened: mcpp reads it whatever it calls it, and the
// run reports that it did.
TEST_F(McppFiles, TheMainInputIsTheCallersStream) {
    zanTest::zipWriter zip;
    zip.Add("defs/other.h", "from the package\n");
    Mount(zip);
    const std::string text = "#include \"other.h\"\nthe callers text\n";
    // From the heap: closing the stream hands the bytes to the parser's close callback.
    auto *bytes = static_cast<unsigned char *>(zanMalloc(text.size(), zan::hb_static));
    memcpy(bytes, text.data(), text.size());
    mcppStream_t *input = zan::mcpp_openmemory(bytes, text.size());
    std::vector<std::string> arguments = {"mcpp.exe", "-P", "defs/not/in/any/package.txt", "-e", "utf8"};
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const zanMcppFiles::run_t run =
        zanMcppFiles::Run(static_cast<int>(arguments.size()), argv.data(), argv[2], input);
    EXPECT_TRUE(run.inputRead);
    EXPECT_NE(0, run.status) << "the include is missing";
    ASSERT_NE(nullptr, run.output);
    EXPECT_NE(std::string::npos, std::string(run.output).find("the callers text"));
    EXPECT_EQ(std::string::npos, std::string(run.output).find("from the package"))
        << "the include is looked for beside the input's name: defs/not/in/any/other.h";
    ASSERT_NE(nullptr, run.diagnostics);
    EXPECT_NE(std::string::npos, std::string(run.diagnostics).find("Can't open include file \"other.h\""));
    EXPECT_FALSE(zanMcppFiles::Running());
}

// Debian's libmcpp compares an identifier it looks up with the name of each macro in the same
// hash bucket over the identifier's whole length, so a name that shares a bucket with a shorter
// macro reads past that macro's heap block (up to the longest identifier mcpp keeps, 1023
// characters). The reads must stay inside memory the preprocessor owns.
TEST_F(McppFiles, IdentifiersSharingAMacrosBucketStayInsideOwnedMemory) {
    std::string longNames;
    uint32_t state = 2463534242u;
    for (int i = 0; i < 400; i++) {
        std::string name(1023, 'x');
        for (size_t c = 1; c < name.size(); c++) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            name[c] = static_cast<char>('a' + state % 26);
        }
        longNames += name + "\n";
    }
    zanTest::zipWriter zip;
    zip.Add("fonts/confont.zfont", "font {\n  size 16\n}\nheaackDjisnition\n");
    Mount(zip);
    EXPECT_EQ(Words({"font", "{", "size", "16", "}", "heaackDjisnition"}),
              Preprocessed("fonts/confont.zfont"));

    // Too long for the lexer's tokens: straight through mcpp.
    auto *bytes = static_cast<unsigned char *>(zanMalloc(longNames.size(), zan::hb_static));
    memcpy(bytes, longNames.data(), longNames.size());
    std::vector<std::string> arguments = {"mcpp.exe", "-P", "defs/long.txt", "-e", "utf8"};
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const zanMcppFiles::run_t run = zanMcppFiles::Run(static_cast<int>(arguments.size()), argv.data(),
                                                      argv[2], zan::mcpp_openmemory(bytes, longNames.size()));
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(nullptr, run.diagnostics);
    ASSERT_NE(nullptr, run.output);
    EXPECT_EQ(longNames, run.output);
}

} // namespace

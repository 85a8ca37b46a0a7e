/*
 * Exercises how the SDL system service reads, runs and writes configuration files and save data,
 * using real files in a scratch folder. Each test gets the base folder pointed at a fresh place,
 * lays out loose files and sometimes a zip package, calls the service, then judges the result by
 * settings, a run counter, files on disk and captured console text. Settings, key bindings and
 * loaded packages are global state, so a test puts back what the fixture does not. The test of
 * failed writes also lowers a process limit for two calls.
 */
#include "system/sdl/systemSDL.h"

#include "core/archive.h"
#include "core/cmd.h"
#include "core/cvar.h"
#include "core/inputAction.h"
#include "core/qar/pakFile.h"
#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "math/color.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/text.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// These two differ only in CVF_CONFIG, so a written file that names the first and not the second
// shows that the flag decides what is saved.
zanCvar cvarSaved("test_entry_saved", CVF_STRING | CVF_CONFIG, "default", "A saved test setting");
zanCvar cvarUnsaved("test_entry_unsaved", CVF_STRING, "default", "A test setting that is not saved");
// CVF_LIMIT marks a value a package may lower but not raise. One such setting takes the refused
// raise and the next one the accepted lowering, so neither result hides the other. SetUp does not
// reset this pair; the test that changes them sets both back to 20.
zanCvar cvarBound("test_entry_bound", CVF_INT | CVF_CONFIG | CVF_LIMIT, "20", "A bound");
zanCvar cvarLowered("test_entry_lowered", CVF_INT | CVF_CONFIG | CVF_LIMIT, "20", "A bound a package lowers");
zanCvar cvarSource("test_entry_source", CVF_STRING, "none", "Which file ran last");

// Counts executions of test_entry_count. Files carry that command so a test can tell how often
// they ran, or that they did not run; tests with several cases zero it between them.
int g_runs = 0;
void FCmd_count() {
    g_runs++;
}
zanCommandItem cmdCount("test_entry_count", FCmd_count);

using zanTest::ReadFile;

// The base folder is a folder inside the scratch folder, so that "../" names a real file that
// must stay out of reach.
class SystemConfig : public ::testing::Test {
  protected:
    // Must note the old base path before overwriting it, since TearDown puts it back. Counter and
    // settings are reset here rather than afterwards, so a test starts from known values whatever
    // ran before it.
    void SetUp() override {
        savedBase = zan::cvarBasePath.GetValue();
        base = scratch.MakeFolder("base");
        zan::cvarBasePath.Set(base.c_str());
        g_runs = 0;
        cvarSaved.Set("default");
        cvarUnsaved.Set("default");
        cvarSource.Set("none");
    }
    // Bindings and the base path belong to global services and would otherwise reach later tests,
    // with the path still naming this test's scratch folder.
    void TearDown() override {
        zan::cActions->ClearAllBinds();
        zan::cvarBasePath.Set(savedBase.c_str());
    }

    // Takes a name relative to the base folder, subfolders included, as in sub/inside.cfg. A name
    // written through scratch directly lands one level up, outside what the service may read.
    std::string Loose(const std::string &name, const std::string &text) {
        return scratch.Write("base/" + name, text);
    }
    std::string Path(const std::string &name) const { return base + "/" + name; }

    zanTestFolder scratch;
    std::string base;
    std::string savedBase;
};

// Fails every write past limit bytes while it lives, as a full disk does.
class FileSizeLimit {
  public:
    // Lowers only the soft limit, which a process may raise again up to the hard one without
    // privileges. SIGXFSZ has to be ignored first: its default action ends the process, while with
    // it ignored a write past the limit fails with an error.
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes back before the signal handler does, so there is no moment in which an
    // oversized write could raise SIGXFSZ with its default action.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }

  private:
    rlimit saved = {};
    void (*previous)(int) = nullptr;
};

} // namespace

TEST_F(SystemConfig, WrittenConfigurationReadsBackTheSettingsAndBindings) {
    const int f1 = zanInputAction::GetKeyCode("f1");
    ASSERT_GE(f1, 0);
    // Quotes and a semicolon can end a value or a command early, and the exec inside would then
    // run as one. The value must come back character for character.
    const std::string tricky = "a \"quoted\"; value\\ with exec other.cfg";
    cvarSaved.Set(tricky.c_str());
    cvarUnsaved.Set("changed");
    zan::cActions->BindCommand(f1, "exec other.cfg");

    zan::cSystem->WriteConfigFile("config.cfg");
    const std::string text = ReadFile(Path("config.cfg"));
    EXPECT_FALSE(std::filesystem::exists(Path("config.cfg.tmp")));

    // Bindings first, then one seta line per saved setting; nothing else.
    const size_t bind = text.find("bind f1 \"exec other.cfg\"\n");
    const size_t seta = text.find("seta test_entry_saved \"");
    ASSERT_NE(std::string::npos, bind) << text;
    ASSERT_NE(std::string::npos, seta) << text;
    EXPECT_LT(bind, text.find("seta "));
    EXPECT_EQ(std::string::npos, text.find("test_entry_unsaved")) << text;
    EXPECT_EQ(std::string::npos, text.find("zf_basepath")) << "the base folder is not saved";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.rfind("bind ", 0) == 0 || line.rfind("seta ", 0) == 0) << line;
    }

    // Wipes what was saved, so that the values found below can only come from reading the file.
    cvarSaved.Set("default");
    zan::cActions->ClearAllBinds();
    EXPECT_TRUE(zan::cSystem->ReadConfigFile("config.cfg"));
    EXPECT_EQ(tricky, cvarSaved.GetValue());
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction(f1, "exec other.cfg"));
    EXPECT_EQ(0, g_runs);
}

TEST_F(SystemConfig, AFailedWriteKeepsThePreviousFileAndSaysSo) {
    const std::string previous = "seta test_entry_saved \"old\"\n";
    const std::vector<unsigned char> save(200, 0xAB);

    enum failure_e { TEMPORARY_BLOCKED, DISK_FULL };
    for (const failure_e failure : {TEMPORARY_BLOCKED, DISK_FULL}) {
        SCOPED_TRACE(failure == TEMPORARY_BLOCKED ? "temporary file cannot be created" : "disk full");
        Loose("config.cfg", previous);
        Loose("slot.sav", "old save");
        // The first round leaves folders under these names. They have to go, or the second round
        // would fail for the blocked temporary file again and not reach the size limit.
        std::filesystem::remove_all(Path("config.cfg.tmp"));
        std::filesystem::remove_all(Path("slot.sav.tmp"));
        if (failure == TEMPORARY_BLOCKED) {
            // A folder already holding the temporary name cannot be opened as a file for writing,
            // which makes creation fail even for a privileged user.
            scratch.MakeFolder("base/config.cfg.tmp");
            scratch.MakeFolder("base/slot.sav.tmp");
        }
        cvarSaved.Set("new value that does not fit");
        zanStr savePath(Path("slot.sav").c_str());

        PrintCapture printed;
        bool saved = true;
        {
            // The limit covers the whole process, so it is held just for the two writes and is
            // gone before results are read and reported. Sixteen bytes are fewer than the new
            // configuration and the 200-byte save need, so both writes fail.
            std::unique_ptr<FileSizeLimit> full;
            if (failure == DISK_FULL) {
                full = std::make_unique<FileSizeLimit>(16);
            }
            zan::cSystem->WriteConfigFile("config.cfg");
            saved = zan::cSystem->WriteUserData(0, savePath, const_cast<unsigned char *>(save.data()),
                                                save.size());
        }
        EXPECT_EQ(previous, ReadFile(Path("config.cfg")));
        EXPECT_EQ("old save", ReadFile(Path("slot.sav")));
        EXPECT_FALSE(saved);
        // Only checked here, because in the other round the .tmp names are the folders the test
        // made.
        if (failure == DISK_FULL) {
            EXPECT_FALSE(std::filesystem::exists(Path("config.cfg.tmp"))) << "the partial file is removed";
            EXPECT_FALSE(std::filesystem::exists(Path("slot.sav.tmp")));
        }
        EXPECT_TRUE(printed.Has(zanColor::yellow, "zanSystemSDL::WriteConfigFile: Unable to write " +
                                                      Path("config.cfg") + "; the previous file is kept\n"))
            << printed.Text();
        EXPECT_TRUE(printed.Has(zanColor::yellow, "zanSystemSDL::WriteUserData: Unable to write " +
                                                      Path("slot.sav") + "; the previous file is kept\n"))
            << printed.Text();
    }
}

TEST_F(SystemConfig, LooseFileWinsOverThePackagedOne) {
    zanTest::zipWriter zip;
    zip.Add("test.cfg", "test_entry_source packaged\n");
    zip.Add("only.cfg", "test_entry_source only-packaged\n");
    zip.Add("empty.cfg", "");
    const std::string package = scratch.Write("pack.qar", zip.Image());
    zan::cPakFiles->LoadZipFile(package.c_str(), false, false);
    Loose("test.cfg", "test_entry_source loose\n");

    EXPECT_TRUE(zan::cSystem->ReadConfigFile("test.cfg"));
    EXPECT_STREQ("loose", cvarSource.GetValue());
    EXPECT_TRUE(zan::cSystem->ReadConfigFile("only.cfg"));
    EXPECT_STREQ("only-packaged", cvarSource.GetValue());
    {
        PrintCapture printed;
        EXPECT_FALSE(zan::cSystem->ReadConfigFile("empty.cfg")) << "an empty packaged file yields nothing";
        EXPECT_TRUE(printed.Has(zanColor::yellow, "Warning: empty.cfg not found\n")) << printed.Text();
    }
    // The package was loaded into the global service, where it would stay visible to later tests.
    zan::cPakFiles->Shutdown();
}

// A packaged file, and a loose one it execs, set what a package may: a bound only lower, and
// config.cfg keeps the player's value; the same lines from the player's loose file raise it.
TEST_F(SystemConfig, PackagedFilesCannotRaiseTheBoundsTheyLower) {
    zanTest::zipWriter zip;
    // Three lines, three outcomes: 100000 is above the current 20 and is refused, the plain
    // setting is taken, and the exec carries the package's restriction into a loose file.
    zip.Add("default.cfg",
            "seta test_entry_bound \"100000\"\nseta test_entry_saved packaged\nexec lower.cfg\n");
    const std::string package = scratch.Write("pack.qar", zip.Image());
    zan::cPakFiles->LoadZipFile(package.c_str(), false, false);
    Loose("lower.cfg", "seta test_entry_lowered 5\n");
    Loose("mine.cfg", "seta test_entry_bound 100000\n");
    {
        PrintCapture printed;
        EXPECT_TRUE(zan::cSystem->ReadConfigFile("default.cfg"));
        EXPECT_TRUE(printed.Has(zanColor::yellow,
                                "Cvar_Set: test_entry_bound stays 20: a package may not raise it above 20\n"))
            << printed.Text();
    }
    EXPECT_STREQ("20", cvarBound.GetValue());
    EXPECT_STREQ("packaged", cvarSaved.GetValue());
    EXPECT_STREQ("5", cvarLowered.GetValue());
    zan::cSystem->WriteConfigFile("config.cfg");
    const std::string written = ReadFile(Path("config.cfg"));
    // The running value is 5, yet 20 is written: a lowering that came from a package does not
    // become the player's saved choice. The ordinary setting from the same package is saved as it
    // stands.
    EXPECT_NE(std::string::npos, written.find("seta test_entry_lowered \"20\"\n")) << written;
    EXPECT_NE(std::string::npos, written.find("seta test_entry_saved \"packaged\"\n")) << written;

    EXPECT_TRUE(zan::cSystem->ReadConfigFile("mine.cfg"));
    EXPECT_STREQ("100000", cvarBound.GetValue());
    zan::cPakFiles->Shutdown();
    cvarBound.Set("20");
    cvarLowered.Set("20");
}

TEST_F(SystemConfig, ConfigurationLargerThanTheTextLimitIsRefusedNamingIt) {
    // The first line is 17 bytes and the padding 16777216, which gives the 16777233 in the
    // warning. The command comes first so that running even the start of the file would show in
    // g_runs.
    const std::string huge = "test_entry_count\n" + std::string(size_t(zanPakFile::maxTextFileSize), ' ');
    zanTest::zipWriter zip;
    zip.Add("packaged.cfg", huge);
    const std::string package = scratch.Write("pack.qar", zip.Image());
    zan::cPakFiles->LoadZipFile(package.c_str(), false, false);
    Loose("loose.cfg", huge);
    const std::string refused = " is 16777233 bytes long, more than the 16777216 it may have; not read\n";
    PrintCapture printed;
    EXPECT_FALSE(zan::cSystem->ReadConfigFile("loose.cfg"));
    EXPECT_FALSE(zan::cSystem->ReadConfigFile("packaged.cfg"));
    zan::cPakFiles->Shutdown();
    EXPECT_EQ(0, g_runs);
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanPakFileLocal: " + Path("loose.cfg") + refused))
        << printed.Text();
    EXPECT_TRUE(
        printed.Has(zanColor::yellow, "zanPakFileLocal::OpenFile: packaged.cfg in " + package + refused))
        << printed.Text();
}

TEST_F(SystemConfig, ExecRefusesNamesOutsideTheBaseFolder) {
    // Sits one level above the base folder and would change both the setting and the counter, so a
    // run of it could not go unnoticed.
    const std::string outside = scratch.Write("outside.cfg", "test_entry_source outside\ntest_entry_count\n");
    Loose("sub/inside.cfg", "test_entry_source inside\n");
    // The folder sub exists, so sub/../../outside.cfg really resolves: into sub, back to the base
    // folder, then up to the scratch folder. The backslash forms check that such separators get no
    // further than slashes, and the absolute names that the base folder cannot be sidestepped.
    const std::string names[] = {"../outside.cfg", "sub/../../outside.cfg", "..\\outside.cfg",
                                 outside,          "/etc/passwd",           "sub\\..\\..\\outside.cfg"};
    for (const std::string &name : names) {
        PrintCapture printed;
        EXPECT_FALSE(zan::cSystem->ReadConfigFile(name.c_str()));
        EXPECT_TRUE(printed.Has(zanColor::yellow, "Warning: " + name + " not found\n")) << printed.Text();
        EXPECT_STREQ("none", cvarSource.GetValue()) << name;
        EXPECT_EQ(0, g_runs) << name;
    }
    {
        PrintCapture printed;
        zan::cCommands->Execute("exec ../outside.cfg");
        EXPECT_TRUE(printed.Has(zanColor::yellow, "Warning: ../outside.cfg not found\n")) << printed.Text();
        EXPECT_EQ(0, g_runs);
    }
    // A link inside the base folder counts where it leads.
    std::filesystem::create_symlink(outside, Path("link.cfg"));
    std::filesystem::create_symlink(scratch.Path() + "/base/sub", Path("linkedFolder"));
    {
        PrintCapture printed;
        EXPECT_FALSE(zan::cSystem->ReadConfigFile("link.cfg"));
        EXPECT_TRUE(printed.Has(zanColor::yellow, "Warning: link.cfg not found\n")) << printed.Text();
        EXPECT_EQ(0, g_runs);
    }
    EXPECT_TRUE(zan::cSystem->ReadConfigFile("linkedFolder/inside.cfg"));
    EXPECT_STREQ("inside", cvarSource.GetValue());
    // Cleared so that the next check cannot pass on the value left by the linked folder.
    cvarSource.Set("none");
    // A name that only passes through a folder and comes back stays inside and runs.
    zan::cCommands->Execute("exec sub/inside.cfg");
    EXPECT_STREQ("inside", cvarSource.GetValue());
}

TEST_F(SystemConfig, ExecRefusesAFileThatIsRunningAlreadyWithOneWarning) {
    struct Case {
        const char *start;
        int runs;
        const char *refused; // the file the one warning names
    };
    Loose("self.cfg", "test_entry_count\nexec self.cfg\n");
    Loose("thrice.cfg", "test_entry_count\nexec thrice.cfg\nexec thrice.cfg\nexec thrice.cfg\n");
    Loose("a.cfg", "test_entry_count\nexec b.cfg\nexec b.cfg\n");
    Loose("b.cfg", "test_entry_count\nexec a.cfg\nexec ./a.cfg\n");
    // For the last case a.cfg runs once and b.cfg twice, which makes 3. Each pass of b.cfg asks
    // for a.cfg under two spellings, and ./a.cfg counts as the same running file. That is four
    // refusals but one warning, as in thrice.cfg, where three refusals also give one.
    const Case cases[] = {
        {"self.cfg", 1, "self.cfg"}, {"thrice.cfg", 1, "thrice.cfg"}, {"a.cfg", 3, "a.cfg"}};
    for (const Case &c : cases) {
        g_runs = 0;
        PrintCapture printed;
        EXPECT_TRUE(zan::cSystem->ReadConfigFile(c.start));
        EXPECT_EQ(c.runs, g_runs) << c.start;
        ASSERT_EQ(1u, printed.Texts().size()) << printed.Text();
        EXPECT_TRUE(printed.Has(zanColor::yellow, std::string("zanSystemSDL::ReadConfigFile: ") + c.refused +
                                                      " not run; it is running already\n"))
            << printed.Text();
    }
    // Once the outer exec is over, every file runs again.
    g_runs = 0;
    EXPECT_TRUE(zan::cSystem->ReadConfigFile("self.cfg"));
    EXPECT_EQ(1, g_runs);
}

TEST_F(SystemConfig, ExecBoundsTheDepthAndTheWorkOfOneRun) {
    // A chain of distinct files stops at the depth limit.
    const int chain = zanSystemSDL::MAX_EXEC_DEPTH + 4;
    for (int i = 0; i < chain; i++) {
        Loose("chain" + std::to_string(i) + ".cfg",
              "test_entry_count\nexec chain" + std::to_string(i + 1) + ".cfg\n");
    }
    {
        g_runs = 0;
        PrintCapture printed;
        EXPECT_TRUE(zan::cSystem->ReadConfigFile("chain0.cfg"));
        EXPECT_EQ(zanSystemSDL::MAX_EXEC_DEPTH, g_runs);
        ASSERT_EQ(1u, printed.Texts().size()) << printed.Text();
        EXPECT_NE(std::string::npos, printed.Text().find("exec each other deeper than 16")) << printed.Text();
    }
    // Files that each run the next one twice, without a cycle: 2^11 - 1 runs.
    for (int i = 0; i < 10; i++) {
        const std::string next = "exec fan" + std::to_string(i + 1) + ".cfg\n";
        Loose("fan" + std::to_string(i) + ".cfg", "test_entry_count\n" + next + next);
    }
    // The nesting ends here at 11 levels, under the depth limit, so only the count of files can
    // stop this run.
    Loose("fan10.cfg", "test_entry_count\n");
    {
        g_runs = 0;
        PrintCapture printed;
        EXPECT_TRUE(zan::cSystem->ReadConfigFile("fan0.cfg"));
        EXPECT_EQ(zanSystemSDL::MAX_EXEC_FILES, g_runs);
        // Files still open when the count is used up go on to ask for more; those refusals add no
        // further warning.
        ASSERT_EQ(1u, printed.Texts().size()) << printed.Text();
        EXPECT_NE(std::string::npos, printed.Text().find("one exec runs at most 256 files"))
            << printed.Text();
    }
    // The count starts afresh with each outermost exec, so one that used it up does not hinder the
    // next.
    Loose("once.cfg", "test_entry_count\n");
    g_runs = 0;
    EXPECT_TRUE(zan::cSystem->ReadConfigFile("once.cfg"));
    EXPECT_EQ(1, g_runs);
}

// Each line of a configuration file is a text of its own: a line the tokenizer would stop at
// is skipped whole, with a warning naming the file and the line, and every other line runs.
TEST_F(SystemConfig, ABadLineCostsOnlyThatLine) {
    const std::string tooLong = "seta test_entry_saved \"" + std::string(1100, 'x') + "\"";
    std::string text = "bind f1 \"exec other.cfg\"\n";
    // The count command before the open quote is complete in itself, but the line is skipped
    // whole, so it must not run.
    text += "test_entry_count; seta test_entry_saved \"broken\n";
    const char withNul[] = "seta test_entry_saved \"nul\0here\"\n";
    // The explicit length keeps the embedded NUL, where a plain C string would end; one less than
    // sizeof leaves out the terminating one.
    text += std::string(withNul, sizeof(withNul) - 1);
    text += tooLong + "\r\n";
    text += "test_entry_source after\n";
    // No line break follows, which checks that the end of the file also ends a line.
    text += "test_entry_count";
    Loose("config.cfg", text);

    PrintCapture printed;
    EXPECT_TRUE(zan::cSystem->ReadConfigFile("config.cfg"));
    EXPECT_STREQ("after", cvarSource.GetValue());
    EXPECT_STREQ("default", cvarSaved.GetValue());
    EXPECT_EQ(1, g_runs) << "nothing of the bad line runs, the last line does";
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction(zanInputAction::GetKeyCode("f1"), "exec other.cfg"));
    const char *const expected[] = {
        "zanSystemSDL::ReadConfigFile: config.cfg line 2 skipped: Command contains incomplete quote\n",
        "zanSystemSDL::ReadConfigFile: config.cfg line 3 skipped: Command contains a NUL byte\n",
        "zanSystemSDL::ReadConfigFile: config.cfg line 4 skipped: Command string is too long (1024 limit)\n",
    };
    ASSERT_EQ(3u, printed.Texts().size()) << printed.Text();
    for (const char *warning : expected) {
        EXPECT_TRUE(printed.Has(zanColor::yellow, warning)) << printed.Text();
    }

    // What is written back reads back whole: no NUL, no line with an open quote.
    cvarSaved.Set("ends with a quote\"");
    zan::cSystem->WriteConfigFile("config.cfg");
    const std::string written = ReadFile(Path("config.cfg"));
    EXPECT_EQ(std::string::npos, written.find('\0'));
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) {
        // An unescaped quote at the end of a value would leave its line open, so each written line
        // is put to the tokenizer's own check.
        EXPECT_EQ(zanCommand::TEXT_COMPLETE, zan::cCommands->Check(line.c_str())) << line;
    }
    EXPECT_NE(std::string::npos, written.find("bind f1 \"exec other.cfg\"\n")) << written;
}

TEST_F(SystemConfig, ExecCommandUsageAndMissingFile) {
    PrintCapture printed;
    zan::cCommands->Execute("exec");
    zan::cCommands->Execute("exec nowhere.cfg");
    ASSERT_EQ(2u, printed.Texts().size()) << printed.Text();
    EXPECT_TRUE(printed.Has(zanColor::white, "exec <file.cfg>\n"));
    EXPECT_TRUE(printed.Has(zanColor::yellow, "Warning: nowhere.cfg not found\n"));
}

TEST_F(SystemConfig, UserConfigExistsOnlyForReadableFiles) {
    Loose("config.cfg", "");
    scratch.MakeFolder("base/folder.cfg");
    EXPECT_TRUE(zan::cSystem->UserConfigExists("config.cfg"));
    EXPECT_FALSE(zan::cSystem->UserConfigExists("missing.cfg"));
    EXPECT_FALSE(zan::cSystem->UserConfigExists("folder.cfg"));
    EXPECT_FALSE(zan::cSystem->UserConfigExists(nullptr));
}

TEST_F(SystemConfig, UserDataRoundTripAndRefusals) {
    // The length of 10 is given because the data holds a NUL, and the 0xff checks that bytes pass
    // through as binary.
    const std::string bytes("save\0data\xff", 10);
    zanStr writePath(Path("slot.sav").c_str());
    EXPECT_TRUE(zan::cSystem->WriteUserData(
        0, writePath, reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.data())), bytes.size()));
    EXPECT_EQ(bytes, ReadFile(Path("slot.sav")));
    EXPECT_FALSE(std::filesystem::exists(Path("slot.sav.tmp")));

    // Reads are relative to the base folder.
    zanStr readPath("slot.sav");
    size_t size = 1;
    // The caller owns the returned buffer and releases it with zanFree. It holds one byte more
    // than size, a zero, so text can be read from it without copying.
    unsigned char *data = zan::cSystem->ReadUserData(0, readPath, size);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes, std::string(reinterpret_cast<char *>(data), size));
    EXPECT_EQ(0, data[size]) << "terminated";
    zanFree(data);

    struct Case {
        int slot;
        const char *name;
        size_t size;
    };
    Loose("empty.sav", "");
    scratch.Write("outside.sav", "outside");
    // The size tells the refusals apart: nosize for a name that cannot be reached, 0 for another
    // slot or an empty file. An escape from the base folder looks the same as a missing file.
    const Case reads[] = {
        {1, "slot.sav", 0},
        {-1, "slot.sav", 0},
        {0, "missing.sav", size_t(zanPakFile::nosize)},
        {0, "empty.sav", 0},
        {0, "../outside.sav", size_t(zanPakFile::nosize)},
    };
    for (const Case &c : reads) {
        zanStr path(c.name);
        // A value no case expects, so a refusal that leaves size untouched is noticed.
        size = 12345;
        EXPECT_EQ(nullptr, zan::cSystem->ReadUserData(c.slot, path, size)) << c.slot << " " << c.name;
        EXPECT_EQ(c.size, size) << c.slot << " " << c.name;
    }

    // Another slot leaves the disk alone; an empty write keeps the file it would replace.
    zanStr otherPath(Path("other.sav").c_str());
    uint8_t one = 1;
    EXPECT_FALSE(zan::cSystem->WriteUserData(1, otherPath, &one, 1));
    EXPECT_FALSE(std::filesystem::exists(Path("other.sav")));
    PrintCapture printed;
    EXPECT_FALSE(zan::cSystem->WriteUserData(0, writePath, &one, 0));
    EXPECT_EQ(bytes, ReadFile(Path("slot.sav")));
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanSystemSDL::WriteUserData: Nothing to write to " +
                                                  Path("slot.sav") + "; the previous file is kept\n"))
        << printed.Text();
}

TEST_F(SystemConfig, NullUserDataFailsItsCheckAndWritesNothing) {
    const char *saved = getenv("ZAN_HEADLESS");
    // Copied, because the pointer from getenv need not survive the setenv below.
    const std::string restore = saved != nullptr ? saved : "1";
    // Lets the process go on after the failed check, so that the return value and the disk can be
    // inspected.
    setenv("ZAN_HEADLESS", "Continue", 1);
    zanStr path(Path("slot.sav").c_str());
    testing::internal::CaptureStderr();
    const bool written = zan::cSystem->WriteUserData(0, path, nullptr, 10);
    const std::string err = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", restore.c_str(), 1);
    EXPECT_FALSE(written);
    EXPECT_NE(std::string::npos, err.find("Condition: buffer != nullptr")) << err;
    EXPECT_FALSE(std::filesystem::exists(Path("slot.sav")));
}

TEST_F(SystemConfig, ArchivesAndStreamsGoThroughTheUserData) {
    zanArchive save;
    save.Init();
    const unsigned char block[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(0, save.AddChunk(block, sizeof(block)));
    EXPECT_TRUE(save.WriteToFile(zanStr("game.sav"), true));

    zanBinFile stream;
    zanStr path("game.sav");
    ASSERT_TRUE(stream.OpenSystem(0, path));
    EXPECT_EQ(uint64_t(save.GetTotalSize()), stream.Length());
    EXPECT_EQ(1, stream.Read32()) << "the block count leads the image";
    stream.Close();

    zanStr missing("missing.sav");
    // The closed stream is used again for the refusals: a missing file, an empty one and a slot
    // other than 0, the last with a file that does exist.
    EXPECT_FALSE(stream.OpenSystem(0, missing));
    Loose("empty.sav", "");
    zanStr empty("empty.sav");
    EXPECT_FALSE(stream.OpenSystem(0, empty));
    EXPECT_FALSE(stream.OpenSystem(1, path));
}

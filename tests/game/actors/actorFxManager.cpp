// Actor effect programs: what the blocks compile to, what a program does to an actor tic by tic,
// which block a name starts, and the broken files that end the program naming the file and line.
#include "core/parser/parserFixture.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/actors/actorFxLocal.h"
#include "game/base/gameDefs.h"
#include "support/printCapture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A vector as text, so that comparisons show both sides.
std::string At(const zanVec3 &v) {
    // A stream prints six significant digits by default, so vectors that differ only by float
    // rounding beyond that compare as equal.
    std::ostringstream text;
    text << v.x << " " << v.y << " " << v.z;
    return text.str();
}

bool Exited(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

// An actor that records the sounds its programs play.
class fxActor_t : public zanActor {
  public:
    void Tick() override {}
    void PlaySound(const zanStr &name) override { played.push_back(name.c_str()); }
    std::vector<std::string> played;
};

class ActorFxManager : public zanParserTest {
  protected:
    void TearDown() override {
        Manager().Shutdown();
        zanParserTest::TearDown();
    }

    static zanActorFxManagerLocal &Manager() { return zanGameActors::ActorFx(); }

    // The demo package, then a test package of the given files ahead of it; the manager started.
    void Start(const std::vector<std::pair<std::string, std::string>> &files = {}) {
        // The demo package is mounted first so that the test package, mounted after it, takes
        // precedence. Init comes last because it reads the effect files from whatever is mounted
        // by then.
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        if (!files.empty()) {
            zanTest::zipWriter zip;
            for (const auto &file : files) {
                // The preprocessor takes a text without its last line feed as an error.
                zip.Add(file.first, file.second + "\n");
            }
            Mount(zip, "test.qar");
        }
        Manager().Init();
    }

    // Copies the compiled floats into a vector so that gtest can compare and print them. An
    // unknown block gives an empty vector.
    static std::vector<float> Program(const char *name) {
        const actorFxFile_s *block = Manager().Find(name);
        std::vector<float> program;
        if (block != nullptr) {
            for (unsigned i = 0; i < block->program.Length(); i++) {
                program.push_back(block->program[i]);
            }
        }
        return program;
    }

    void Tic(int count = 1) {
        for (int i = 0; i < count; i++) {
            // Goes through the global interface instead of Manager(), the way the game reaches it.
            zanGame::cActorFxManager->UpdateFx(&actor);
        }
    }

    fxActor_t actor;
};

TEST_F(ActorFxManager, FlashTurnsTheActorRedAtOnceThenFadesToBlackOverEightTicsAndEnds) {
    Start();
    // Commands and their arguments share one float array. 5 sets a colour from three components
    // and a strength, here 255 0 0 and 255; 6 fades to such a colour over a time, here to zeros
    // over 2; 11 ends the program.
    EXPECT_EQ(std::vector<float>({5, 255, 0, 0, 255, 6, 0, 0, 0, 0, 2, 11}), Program("flash"));
    ASSERT_EQ(&Manager(), zanGame::cActorFxManager) << "the wiring installs the manager";

    actor.RunFxEvent("flash");
    EXPECT_TRUE(actor.fx.fxActive);
    // The first tic sets the colour and only starts the fade, so the full value is still there
    // afterwards.
    Tic();
    EXPECT_EQ(At(zanVec3(255, 0, 0)), At(actor.fx.fxColor));
    EXPECT_FLOAT_EQ(255.0f, actor.fx.fxColorStrength);
    // The time of 2 lasts eight tics, each taking an eighth: tic 1 leaves 223.125, tic 4 leaves
    // 127.5 and tic 8 leaves 0. The end command runs in the tic that completes the fade, so the
    // program is inactive by then.
    for (int tic = 1; tic <= 8; tic++) {
        Tic();
        const float f = tic / 8.0f;
        EXPECT_FLOAT_EQ(255.0f * (1.0f - f), actor.fx.fxColor.x) << "tic " << tic;
        EXPECT_FLOAT_EQ(255.0f * (1.0f - f), actor.fx.fxColorStrength) << "tic " << tic;
        EXPECT_EQ(tic == 8 ? false : true, actor.fx.fxActive) << "tic " << tic;
    }
    EXPECT_EQ(nullptr, actor.fx.fxProgram);
    EXPECT_FLOAT_EQ(255.0f, actor.fx.fxTrans) << "translucency was never touched";
}

TEST_F(ActorFxManager, TransWaitRepeatAlternatesEveryFourTicsAndNeverEnds) {
    Start();
    actor.RunFxEvent("pulse");
    std::string seen;
    for (int tic = 0; tic < 16; tic++) {
        Tic();
        // Any value other than the two expected ones shows up as a question mark, so an unwanted
        // blend between them would fail the comparison.
        seen += actor.fx.fxTrans == 128.0f ? 'h' : actor.fx.fxTrans == 255.0f ? 'o' : '?';
    }
    // Setting the value and starting the wait share a tic, so each value is seen for exactly four.
    // The repeat costs no tic of its own: 128 is back at the ninth.
    EXPECT_EQ("hhhhoooohhhhoooo", seen);
    EXPECT_TRUE(actor.fx.fxActive);
}

TEST_F(ActorFxManager, ScaleFollowsTheActorsOwnScaleAndTheFadeLeavesItThere) {
    Start();
    // A z different from x and y shows that the effect multiplies each component of the actor's
    // scale instead of replacing it.
    actor.vScale = zanVec3(1, 1, 1.5f);
    actor.RunFxEvent("swell");
    EXPECT_EQ(At(zanVec3(1, 1, 1.5f)), At(actor.fx.fxScale)) << "a start begins from the actor's scale";
    // One tic starts the fade and four of its eight steps follow, so the factor has gone from 1 to
    // 1.5 and z is 1.5 times 1.5, or 2.25.
    Tic(5);
    EXPECT_EQ(At(zanVec3(1.5f, 1.5f, 2.25f)), At(actor.fx.fxScale)) << "half way";
    EXPECT_FLOAT_EQ(0.5f, actor.fx.fxScaleW);
    Tic(4);
    EXPECT_EQ(At(zanVec3(2, 2, 3)), At(actor.fx.fxScale));
    // The wait began in the tic that finished the fade, so four more tics bring the next command
    // and the end.
    Tic(4);
    EXPECT_EQ(At(zanVec3(1, 1, 1.5f)), At(actor.fx.fxScale)) << "the scale command after the wait";
    EXPECT_FALSE(actor.fx.fxActive);
}

TEST_F(ActorFxManager, CommandsCompileByTheTableAndIdleEndsLikeTheBrace) {
    Start({{"actorfx/all.zafx", R"(
#define HALF 0.5
42 "stray" ;
every
{
    words between commands are skipped
    $idle $wait(1.5) $random_wait(1, 2) $trans(HALF) $fade_trans(10, 3)
    $color({1 2 3}, 4) $fade_color({5 6 7}, 8, 9) $scale({1 2 3}, -4) $fade_scale({5 6 7}, 8, 9)
    $play_sound(3) $repeat
}
stop { $trans(7) $idle $trans(9) }
)"}});
    // Each command writes its number, 0 for $idle up to 10 for $repeat, followed by its arguments
    // in order: $wait(1.5) gives 1, 1.5. HALF arrives as 0.5 because the preprocessor runs first.
    // The closing brace adds the final 11 even after a $repeat.
    EXPECT_EQ(std::vector<float>({0, 1, 1.5f, 2, 1, 2, 3, 0.5f, 4, 10, 3, 5, 1, 2, 3, 4, 6,  5, 6,
                                  7, 8, 9,    7, 1, 2, 3, -4,   8, 5,  6, 7, 8, 9, 9, 3, 10, 11}),
              Program("every"));
    // $idle ends the program for good, so the value stays 7 and the later $trans(9) is never
    // reached.
    actor.RunFxEvent("stop");
    Tic();
    EXPECT_FLOAT_EQ(7.0f, actor.fx.fxTrans);
    EXPECT_FALSE(actor.fx.fxActive);
}

TEST_F(ActorFxManager, TheBlockLoadedLastWinsAndUnknownOrOverlongNamesDoNothing) {
    Start({{"actorfx/first.zafx", "twice { $trans(1) }"},
           {"actorfx/second.zafx", "twice { $trans(2) }"},
           {"actorfx/other.zafx.bak", "later { $trans(3) }"},
           {"actorfx/notes.txt", "never { $trans(4) }"}});
    // Both files are loaded again in a set order, so the result does not depend on the order in
    // which Init found them.
    Manager().Load("actorfx/second.zafx");
    Manager().Load("actorfx/first.zafx");
    ASSERT_NE(nullptr, Manager().Find("twice"));
    EXPECT_EQ(zanStr("actorfx/first.zafx"), Manager().Find("twice")->file);
    actor.RunFxEvent("twice");
    Tic();
    EXPECT_FLOAT_EQ(1.0f, actor.fx.fxTrans);
    EXPECT_NE(nullptr, Manager().Find("later")) << "the path only has to contain .zafx";
    EXPECT_EQ(nullptr, Manager().Find("never"));
    EXPECT_EQ(nullptr, Manager().Find("Twice")) << "names match exactly";

    PrintCapture printed;
    // The program of "twice" has already ended, so an inactive actor here means that nothing was
    // started. A missing name is silent; an overlong one is reported with its length.
    actor.RunFxEvent("missing");
    EXPECT_FALSE(actor.fx.fxActive);
    EXPECT_EQ("", printed.Text());
    actor.RunFxEvent(std::string(512, 'a').c_str());
    EXPECT_FALSE(actor.fx.fxActive);
    EXPECT_NE(std::string::npos,
              printed.Text().find("zanActorFxManager::RunFxEvent: a name of 512 characters is too long"))
        << printed.Text();
    // A file that does not exist is no error: Load returns and adds no block.
    Manager().Load("actorfx/absent.zafx");
    EXPECT_EQ(nullptr, Manager().Find("absent"));
}

TEST_F(ActorFxManager, TimelessLoopsReturnWithinTheTicAndZeroFadesSetTheirTargetsAtOnce) {
    Start({{"actorfx/edge.zafx", R"(
spin { $trans(128) $repeat }
fadeSpin { $fade_trans(10, 0) $repeat }
instant { $fade_trans(20, 0) $fade_color({1 2 3}, 4, -1) $fade_scale({2 2 2}, 5, 0) $wait(1) }
sound { $play_sound(1) $play_sound(2) $play_sound(-1) $play_sound(99999999999) }
)"}});
    // Each returns; the loop then goes round once a tic and keeps running.
    for (const char *name : {"spin", "fadeSpin"}) {
        actor.RunFxEvent(name);
        Tic(3);
        EXPECT_TRUE(actor.fx.fxActive) << name;
    }
    EXPECT_FLOAT_EQ(10.0f, actor.fx.fxTrans);

    actor.vScale = zanVec3(1, 1, 1);
    actor.RunFxEvent("instant");
    // A time of zero or below counts as finished at once, so one tic passes all three fades and
    // ends in the wait.
    Tic();
    EXPECT_FLOAT_EQ(20.0f, actor.fx.fxTrans);
    EXPECT_EQ(At(zanVec3(1, 2, 3)), At(actor.fx.fxColor));
    EXPECT_FLOAT_EQ(4.0f, actor.fx.fxColorStrength);
    EXPECT_EQ(At(zanVec3(2, 2, 2)), At(actor.fx.fxScale));
    EXPECT_FLOAT_EQ(5.0f, actor.fx.fxScaleW);
    EXPECT_EQ(FX_WAIT, actor.fx.fxState) << "the commands after them ran in the same tic";

    // The blocks were compiled in Start, before these names were pushed, so an index is resolved
    // when the sound plays. Two entries make 0 and 1 valid: 1 plays, while 2, -1 and a number too
    // large for a 32-bit int are ignored.
    zanArray<zanStr> &lookup = zanGame::cLocal->Defs().soundLookup;
    lookup.Empty();
    lookup.Push("sounds/shaders/a.zsnd");
    lookup.Push("sounds/shaders/b.zsnd");
    actor.RunFxEvent("sound");
    Tic();
    lookup.Empty();
    EXPECT_EQ(std::vector<std::string>({"sounds/shaders/b.zsnd"}), actor.played)
        << "indices outside the lookup play nothing";
}

TEST_F(ActorFxManager, AStaleActorOrOneWithoutAProgramIsLeftAlone) {
    Start();
    Tic();
    EXPECT_FLOAT_EQ(255.0f, actor.fx.fxTrans);
    actor.RunFxEvent("pulse");
    actor.bStale = true;
    // A first tic of this program would set 128, so 255 shows that the stale actor was passed over
    // entirely.
    Tic();
    EXPECT_FLOAT_EQ(255.0f, actor.fx.fxTrans);
    actor.bStale = false;
}

TEST_F(ActorFxManager, BrokenFilesEndTheProgramNamingTheFileAndLine) {
    struct broken_s {
        const char *file;
        const char *text;
        const char *message;
    };
    const broken_s cases[] = {
        {"open.zafx", "open\n{\n    $trans(1)\n",
         "zanActorFxManager::Load: unexpected end of file inside open\n(line = "},
        {"openCommand.zafx", "cut { $",
         "zanActorFxManager::Load: unexpected end of file inside cut\n(line = 2"},
        {"unknown.zafx", "x {\n $glow(1) }", "zanActorFxManager::Load: Unknown command: glow\n(line = 2"},
        {"noBrace.zafx", "x $trans(1) }", "Expected {, but found: $"},
        {"noComma.zafx", "x { $fade_trans(1 2) }", "Expected a comma, but found: 2"},
        {"notNumber.zafx", "x {\n\n $wait(soon) }", "soon is not a float\n(line = 3"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const broken_s &c : cases) {
        // Init gets through with these files mounted, so the Load calls below are what first reads
        // them.
        files.push_back({std::string("broken/") + c.file, c.text});
    }
    Start(files);
    for (const broken_s &c : cases) {
        const std::string path = std::string("broken/") + c.file;
        // Each load dies in its own child process, so every case gets its turn. The messages
        // contain characters such as ( { and $ that have a meaning in regular expressions, hence
        // the Literal.
        EXPECT_EXIT(Manager().Load(path.c_str()), Exited, zanTest::Literal(path + " : " + c.message))
            << c.file;
    }
}

} // namespace

// Effect files: what the keys and the event grammar fill, the cache of parsed files, and the
// broken files that end the program naming the file and the line.
#include "core/parser/parserFixture.h"
#include "framework/log.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/fx/fxManager.h"
#include "math/quat.h"
#include "renderer/lensFlares.h"
#include "renderer/sprite.h"
#include "support/printCapture.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ExitedWithCode builds a predicate object. Applying it to the status here gives EXPECT_EXIT a
// plain function to call. It holds for a normal exit with the fatal-error code, so a child killed
// by a signal does not pass.
bool Exited(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

// Returned by reference: the tests fill the manager's own cache, and what one test loads would
// still be there for the next if TearDown did not free it.
zanFXManagerLocal &Manager() {
    return zanGameFx::Manager();
}

// The demo package (its fixtures under fx/test/) and the damage classes; loose files of the
// base folder are read ahead of it.
class FxFile : public zanParserTest {
  protected:
    // The base fixture comes first, since the steps below use the services it brings up. The
    // package is loaded before the damage definitions are read, so that their file can come out of
    // it.
    void SetUp() override {
        zanParserTest::SetUp();
        SetDeveloper(true);
        zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
        zanGame::cLocal->Defs().defDamageInfo.LoadFile("defs/damageInfo.txt");
    }
    void TearDown() override {
        // Live effects go before the cache is freed, because an effect holds a pointer to its
        // entry in a cached array and the entry counts its live effects.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        // The cached events point at the damage classes.
        Manager().FreeAll();
        zanGame::cLocal->Defs().Clear();
        // The base fixture is torn down last, after everything that was built on its services.
        zanParserTest::TearDown();
    }
};

TEST_F(FxFile, KeysFillTheEntryInTheirUnitsAndAnEmptyBlockStaysZero) {
    // Capturing starts before the load so that the empty-text check at the end covers the parsing
    // of both entries.
    PrintCapture printed;
    zanArray<fxinfo_t> *entries = Manager().Load("fx/test/keys.zfx");
    ASSERT_NE(nullptr, entries);
    ASSERT_EQ(2u, entries->Length());
    const fxinfo_t &e = (*entries)[0];
    EXPECT_TRUE(e.bBlood) << "2 is true";
    EXPECT_FALSE(e.bFlash);
    EXPECT_TRUE(e.bNoDirection) << "a quoted key name is the key";
    EXPECT_FLOAT_EQ(0.5f, e.mass);
    EXPECT_EQ(1.0f, e.gravity) << "3072 a second squared is one unit a tic";
    EXPECT_EQ(0.5f, e.gravityRandomScale);
    EXPECT_EQ(1.0f, e.forwardSpeed) << "60 a second is one unit a tic";
    EXPECT_FLOAT_EQ(0.5f, e.forwardSpeedRandom);
    EXPECT_EQ(0.0f, e.translation.x);
    EXPECT_EQ(1.0f, e.translation.y);
    EXPECT_EQ(-0.5f, e.translation.z);
    EXPECT_EQ(0.25f, e.whiteColor.z);
    EXPECT_EQ(3, e.instances) << "the preprocessor's define";
    // A negative random count is a legal value and is kept with its sign.
    EXPECT_EQ(-2.0f, e.instancesRandom);
    EXPECT_EQ(45, e.lifeTime);
    EXPECT_EQ(2, e.onCollideWall);
    EXPECT_EQ(4, e.drawType);
    // The two trail keys fill separate fields: setting the second leaves the first empty.
    EXPECT_EQ(zanStr("trails/test"), e.trailDefinition_2);
    EXPECT_EQ(zanStr(""), e.trailDefinition_1);
    EXPECT_EQ(zanRender::cSpriteManager->Get(zanSpriteManager::DEFAULT_SHEET), e.sprite)
        << "a sheet without a file is the default sheet";
    // The comparison is by pointer and relies on the flare loader returning the same object when a
    // path is loaded again.
    EXPECT_EQ(zanRender::cLensFlares->Load("lensflares/test.zlf"), e.lensFlares);
    EXPECT_EQ(zanStr("sounds/shaders/tone.zsnd"), e.onTick.sound);
    EXPECT_EQ(zanStr(""), e.onTick.fx);
    // Loading fills the entry but spawns nothing; the count rises when SpawnFX builds effects from
    // it.
    EXPECT_EQ(0, e.liveCount);

    const fxinfo_t &empty = (*entries)[1];
    EXPECT_FALSE(empty.bBlood);
    EXPECT_EQ(0.0f, empty.gravity);
    EXPECT_EQ(0.0f, empty.forwardSpeed);
    EXPECT_EQ(0, empty.instances);
    EXPECT_EQ(0.0f, empty.instancesRandom);
    // Null, not the default sheet: that sheet stands in when a sprite is given without a file,
    // while this block names no sprite at all.
    EXPECT_EQ(nullptr, empty.sprite);
    EXPECT_EQ(0.0f, empty.translation.UnitSq());
    EXPECT_EQ("", printed.Text());
}

TEST_F(FxFile, EventSlotsAndDamageClasses) {
    PrintCapture printed;
    zanArray<fxinfo_t> *entries = Manager().Load("fx/test/impact.zfx");
    ASSERT_NE(nullptr, entries);
    ASSERT_EQ(1u, entries->Length());
    const fxinfo_t &e = (*entries)[0];
    // A sub-block such as [3] selects the slot for the keys that follow, and its closing brace
    // does not switch back to slot 0. The bare sound key after it therefore lands beside
    // second.zfx in the stone slot and leaves the default slot without a sound.
    EXPECT_EQ(zanStr("fx/test/first.zfx"), e.onImpact[IT_DEFAULT].fx);
    EXPECT_EQ(zanStr(""), e.onImpact[IT_DEFAULT].sound) << "the sound after the sub-block fills slot 3";
    EXPECT_EQ(zanStr("fx/test/second.zfx"), e.onImpact[IT_STONE].fx);
    EXPECT_EQ(zanStr("sounds/shaders/tone.zsnd"), e.onImpact[IT_STONE].sound);
    // The slots other than 0 and 3, which the lines above check: nothing may spill into a
    // neighbour.
    for (int slot : {1, 2, 4, 5, 6, 7, 8, 9}) {
        EXPECT_EQ(zanStr(""), e.onImpact[slot].fx) << slot;
        EXPECT_EQ(zanStr(""), e.onImpact[slot].sound) << slot;
    }
    const zanGameDefs &defs = zanGame::cLocal->Defs();
    // The event stores a pointer to the definition's own entry, so the definitions must outlive
    // the cached files.
    EXPECT_EQ(defs.defDamageInfo.GetEntry("rockfall"), e.onExpire.damageClass);
    EXPECT_TRUE(e.onExpire.bExplode);
    EXPECT_EQ(defs.defDamageInfo.GetEntry("bullet"), e.onWaterExpire.damageClass);
    EXPECT_FALSE(e.onWaterExpire.bExplode) << "bExplode defaults to false";
    // An unknown damage class is a warning that leaves the pointer null, whereas an unknown key
    // ends the program.
    EXPECT_EQ(nullptr, e.onWaterTick.damageClass);
    EXPECT_EQ(zanStr("fx/test/third.zfx"), e.onWaterTick.fx) << "parsing goes on after the warning";
    EXPECT_NE(std::string::npos, printed.Text().find("Unknown damage class: noSuchDamage\n"))
        << printed.Text();
}

TEST_F(FxFile, ALaterBlockReplacesTheEntries) {
    zanArray<fxinfo_t> *entries = Manager().Load("fx/test/twoBlocks.zfx");
    ASSERT_NE(nullptr, entries);
    // The second block does not append to the first: the array has one entry, and its 7 instances
    // come from the later block.
    ASSERT_EQ(1u, entries->Length());
    EXPECT_EQ(7, (*entries)[0].instances);
    EXPECT_EQ(0, (*entries)[0].lifeTime) << "the entry starts again from zero";
}

TEST_F(FxFile, InstancesAreClampedWhenTheFileIsRead) {
    PrintCapture printed;
    // The clamp is applied to the cached entry itself, so later spawns read the limited count and
    // need no check of their own. The warning still quotes the 100000 that the file asked for.
    zanArray<fxinfo_t> *entries = Manager().Load("fx/test/huge.zfx");
    ASSERT_NE(nullptr, entries);
    EXPECT_EQ(fxinfo_t::MAX_INSTANCES, (*entries)[0].instances);
    EXPECT_NE(std::string::npos, printed.Text().find("fx/test/huge.zfx: instances 100000")) << printed.Text();
    Manager().SpawnFX("fx/test/huge.zfx", nullptr, zanVec3(), zanVec3(), zanQuat(), nullptr, nullptr, true);
    EXPECT_EQ(fxinfo_t::MAX_INSTANCES, (*entries)[0].liveCount) << "one request builds 200 bullets";
}

// A time the effect adds to and turns into a float is refused past 2^24 tics, keeping its default.
TEST_F(FxFile, TimesPastTheirRangeAreRefusedWhenTheFileIsRead) {
    // The bound 16777216 is 2^24, up to which a float holds every integer exactly; 16777217 would
    // already round to 16777216. The valid lifeTime beside the refused keys shows that a refusal
    // drops one value and not the entry. The priority is too large even for a 32-bit int.
    WriteLoose("fx/test/longFade.zfx", "fx [1] = { { lifeTime = 8 fadeInTime = 2147483647 fadeOutTime = "
                                       "2147483647 priority = -99999999999 } }\n");
    PrintCapture printed;
    zanArray<fxinfo_t> *entries = Manager().Load("fx/test/longFade.zfx");
    ASSERT_NE(nullptr, entries);
    const fxinfo_t &e = (*entries)[0];
    EXPECT_EQ(8, e.lifeTime);
    EXPECT_EQ(0, e.fadeInTime);
    EXPECT_EQ(0, e.fadeOutTime);
    EXPECT_EQ(0, e.priority);
    // The warning must quote the number as written in the file, so a value wrapped or cut to an
    // int would fail here.
    for (const char *key : {"fadeInTime 2147483647", "fadeOutTime 2147483647", "priority -99999999999"}) {
        EXPECT_NE(std::string::npos,
                  printed.Text().find(std::string("zanFXManager::Load: fx/test/longFade.zfx: ") + key +
                                      " is not a number from -16777216 to 16777216; 0 "
                                      "is kept\n"))
            << printed.Text();
    }
}

// Paths a script makes up by the million are not all remembered: past the cached missing ones a
// missing path is looked for again and spawns nothing, and the real files still load.
TEST_F(FxFile, MissingPathsAreCachedOnlyUpToTheirBound) {
    PrintCapture printed;
    zanArray<fxinfo_t> *first = Manager().Load("fx/test/missing_0.zfx");
    ASSERT_NE(nullptr, first);
    // Starts at 1 because missing_0 already holds a place: the loop brings the cache to exactly
    // its bound, and the next missing path is the first one refused. The count comes out right
    // only if no missing path is left from an earlier test, which FreeAll in TearDown ensures.
    for (unsigned i = 1; i < zanFXManagerLocal::MAX_MISSING_CACHED; i++) {
        ASSERT_NE(nullptr, Manager().Load(("fx/test/missing_" + std::to_string(i) + ".zfx").c_str())) << i;
    }
    EXPECT_EQ(nullptr, Manager().Load("fx/test/one_too_many.zfx"));
    EXPECT_EQ(nullptr, Manager().SpawnFX("fx/test/one_too_many.zfx", nullptr, zanVec3(), zanVec3(), zanQuat(),
                                         nullptr, nullptr, true));
    // A full cache still answers for the paths it holds, with the same array as before.
    EXPECT_EQ(first, Manager().Load("fx/test/missing_0.zfx"));
    zanArray<fxinfo_t> *keys = Manager().Load("fx/test/keys.zfx");
    ASSERT_NE(nullptr, keys);
    EXPECT_NE(0u, keys->Length());
}

TEST_F(FxFile, EachPathIsReadOnceAndNamesTooLongAreRefused) {
    zanArray<fxinfo_t> *keys = Manager().Load("fx/test/keys.zfx");
    // The same pointer shows that the second request was served from the cache and not parsed into
    // a new array.
    EXPECT_EQ(keys, Manager().Load("fx/test/keys.zfx"));
    EXPECT_NE(keys, Manager().Load("fx/test/Keys.zfx")) << "names are compared exactly";

    // A missing file is cached empty: the second request finds it without asking the parser.
    PrintCapture printed;
    zanArray<fxinfo_t> *missing = Manager().Load("fx/test/missing.zfx");
    ASSERT_NE(nullptr, missing);
    // An empty array means the file was looked for and not found; a null pointer means the request
    // was refused. Callers have to handle both, as SpawnFX does below by returning null.
    EXPECT_EQ(0u, missing->Length());
    EXPECT_NE("", printed.Text()) << "the parser's warning";
    printed.Clear();
    EXPECT_EQ(missing, Manager().Load("fx/test/missing.zfx"));
    EXPECT_EQ(nullptr, Manager().SpawnFX("fx/test/missing.zfx", nullptr, zanVec3(), zanVec3(), zanQuat(),
                                         nullptr, nullptr, true));
    EXPECT_EQ("", printed.Text());

    // The three characters of "fx/" and 508 letters make 511, the longest name accepted. One more
    // letter gives the 512 that the message reports.
    const std::string longest = "fx/" + std::string(511 - 3, 'a');
    ASSERT_NE(nullptr, Manager().Load(longest.c_str())) << "511 characters fit";
    EXPECT_EQ(Manager().Load(longest.c_str()), Manager().Load(longest.c_str()));
    printed.Clear();
    const std::string tooLong = longest + "a";
    EXPECT_EQ(nullptr, Manager().Load(tooLong.c_str()));
    EXPECT_NE(std::string::npos,
              printed.Text().find("zanFXManager::Load: a name of 512 characters is too long"))
        << printed.Text();
    EXPECT_EQ(nullptr, Manager().SpawnFX(tooLong.c_str(), nullptr, zanVec3(), zanVec3(), zanQuat(), nullptr,
                                         nullptr, true));
}

TEST_F(FxFile, BrokenFilesEndTheProgramNamingTheFileAndLine) {
    // The message is the start of the expected text, without its closing parenthesis, so whatever
    // the parser prints after the line number does not matter.
    struct broken_s {
        const char *file;
        const char *text;
        const char *message;
    };
    const broken_s cases[] = {
        {"unknownKey.zfx", "fx [1] =\n{\n  { lifeTime = 3\n    sparkle = 1 } }\n",
         "zanFXManager::Load: Unknown token: sparkle\n\n(line = 4"},
        {"keyCase.zfx", "fx [1] = {\n{ Gravity = 3072 } }\n",
         "zanFXManager::Load: Unknown token: Gravity\n\n(line = 2"},
        {"eventWord.zfx", "fx [1] = { {\n onTick {\n sound = \"a\" effect = \"b\" } } }\n",
         "zanFxManager::ParseEvent: Unknown token: effect\n\n(line = 3"},
        {"impactSlot.zfx", "fx [1] = { {\n onImpact { [10] { fx = \"a\" } } } }\n",
         "zanFxManager::ParseEvent: slot 10, expected 0 to 9\n(line = 2"},
        {"negativeSlot.zfx", "fx [1] = { { onImpact {\n [-1] { } } } }\n",
         "zanFxManager::ParseEvent: slot -1, expected 0 to 9\n(line = 2"},
        {"tickSlot.zfx", "fx [1] = { {\n\n onTick { [1] { fx = \"a\" } } } }\n",
         "zanFxManager::ParseEvent: slot 1, expected 0 to 0\n(line = 3"},
        {"negativeCount.zfx", "fx [-1] = { }\n",
         "zanFXManager::Load: -1 entries, expected 0 to 4096\n(line = 1"},
        {"hugeCount.zfx", "\nfx [1000000] = { }\n",
         "zanFXManager::Load: 1000000 entries, expected 0 to 4096\n(line = 2"},
        {"openEntry.zfx", "fx [1] = { { lifeTime = 3\n",
         "zanFXManager::Load: unexpected end of file inside an entry"},
        {"openEvent.zfx", "fx [1] = { { onTick { fx = \"a\"\n",
         "zanFXManager::Load: unexpected end of file inside an event"},
        {"openSubBlock.zfx", "fx [1] = { { onImpact { [2] { fx = \"a\" }\n",
         "zanFXManager::Load: unexpected end of file inside an event"},
        {"notNumber.zfx", "fx [1] = { {\n lifeTime = soon } }\n", "soon is not a number\n(line = 2"},
    };
    for (const broken_s &c : cases) {
        WriteLoose(std::string("fx/broken/") + c.file, c.text);
    }
    for (const broken_s &c : cases) {
        const std::string path = std::string("fx/broken/") + c.file;
        // The load runs in a child process, so its fatal exit leaves this run and its cache
        // untouched. The expected output is matched as a regular expression, in which the open
        // parenthesis of "(line = 4" would start a group, so the text goes through Literal first.
        EXPECT_EXIT(Manager().Load(path.c_str()), Exited, zanTest::Literal(path + " : " + c.message))
            << c.file;
    }
}

} // namespace

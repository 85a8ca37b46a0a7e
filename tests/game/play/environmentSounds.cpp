/*
 * Checks when the world plays environment sounds, which sounds it picks and where it puts them.
 * The fixture swaps in a recording sound manager, a test player and a clock the tests set, and
 * fills the game's own environment table with one entry. A test then asks the world for sounds in
 * the fixture's sector and reads what was recorded. The table and the console variable outlive a
 * test, so the fixture puts them back.
 */
#include "core/cvar.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/soundShader.h"
#include "game/play/game.h"
#include "game/world/world.h"
#include "math/random.h"

#include "support/clockSession.h"
#include "support/recordingSounds.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A sector in an area of ambience set 1, whose entry always plays one of two sounds.
class EnvironmentSounds : public ::testing::Test {
  protected:
    void SetUp() override {
        environments = &zanGame::cLocal->Defs().environments;
        saved = *environments;
        environmentInfo_t entry;
        entry.randomFactor = 100;
        entry.sounds.Push(zanStr("sounds/shaders/wind.zsnd"));
        entry.sounds.Push(zanStr("sounds/shaders/drip.zsnd"));
        // Sets count from 1 and 0 means none, so set 1 is entry 0 of this table and set 2 is
        // already past its end.
        environments->Empty();
        environments->Push(entry);
        area = {};
        area.ambienceSet = 1;
        sector.area = &area;
        // Far from the world's origin, so a sound placed around the origin instead of the body
        // would fail the distance checks.
        player.body.vOrigin = zanVec3(1000.0f, -2000.0f, 64.0f);
        zanWorld::cvarEnvironmentSounds.Set("1");
    }
    void TearDown() override {
        *environments = saved;
        zanWorld::cvarEnvironmentSounds.Set("1");
    }

    void Play() { zanGame::cWorld->PlayEnvironmentSounds(&sector); }

    zanArray<environmentInfo_t> *environments = nullptr;
    zanArray<environmentInfo_t> saved;
    mapArea_t area;
    sector_t sector;
    zanTest::RecordingSounds sounds;
    zanTest::RecordPlayer player;
    // 900 is a whole multiple of the 900 ms period, so the window is open unless a test moves the
    // clock.
    zanTest::ClockSession clock{900};
    // The swaps come after the objects they point to, so they are destroyed first.
    zanTest::ServiceSwap<zanSoundShaderManager> soundSwap{zanGame::cSoundShaders, &sounds};
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    zanTest::ServiceSwap<zanSession> clockSwap{zan::cSession, &clock};
};

TEST_F(EnvironmentSounds, PlayAroundTheBodyWithBothFlagsAndNoSource) {
    for (int i = 0; i < 50; i++) {
        Play();
    }
    ASSERT_EQ(50u, sounds.plays.size());
    bool sawEach[2] = {false, false};
    for (const zanTest::RecordingSounds::play_t &p : sounds.plays) {
        // Any name but the drip counts as wind here; the next check catches a name that is
        // neither.
        sawEach[p.name == "sounds/shaders/drip.zsnd" ? 1 : 0] = true;
        EXPECT_TRUE(p.name == "sounds/shaders/wind.zsnd" || p.name == "sounds/shaders/drip.zsnd") << p.name;
        EXPECT_EQ(nullptr, p.source);
        EXPECT_TRUE(p.positioned && p.steepRollOff);
        EXPECT_GE(p.volume, 0.5f);
        EXPECT_LE(p.volume, 0.8f);
        // A unit direction scaled by at most 819.2, its height lowered by r and raised by 1.
        const zanVec3 d = p.origin - player.body.vOrigin;
        EXPECT_LE(d.x * d.x + d.y * d.y, 819.2f * 819.2f * 1.01f);
        // The 1 percent also covers the raise: 819.2 + 1 = 820.2, below the limit of about 827.4.
        EXPECT_LE(d.z, 819.2f * 1.01f);
        EXPECT_GE(d.z, -819.2f * 1.01f);
    }
    EXPECT_TRUE(sawEach[0] && sawEach[1]) << "the sound is drawn from the set";
}

TEST_F(EnvironmentSounds, PlayNothingOutsideTheirWindowOrWithoutASet) {
    // Each silent row differs from the first in one field, so that field alone explains the
    // silence. Times count modulo 900: 929 gives 29 and plays, 930 gives 30 and does not.
    struct {
        const char *what;
        int64_t ms;
        int set;
        const char *enabled;
        bool hasBody;
        bool withSector;
        bool plays;
    } cases[] = {
        {"first 30 ms of 900", 900, 1, "1", true, true, true},
        {"29 ms in", 929, 1, "1", true, true, true},
        {"30 ms in", 930, 1, "1", true, true, false},
        {"half way", 1350, 1, "1", true, true, false},
        {"switched off", 900, 1, "0", true, true, false},
        {"no set", 900, 0, "1", true, true, false},
        {"set beyond the table", 900, 2, "1", true, true, false},
        {"no body to play around", 900, 1, "1", false, true, false},
        {"no sector", 900, 1, "1", true, false, false},
    };
    for (const auto &c : cases) {
        sounds.plays.clear();
        clock.now = c.ms;
        area.ambienceSet = static_cast<uint8_t>(c.set);
        zanWorld::cvarEnvironmentSounds.Set(c.enabled);
        player.hasBody = c.hasBody;
        zanGame::cWorld->PlayEnvironmentSounds(c.withSector ? &sector : nullptr);
        EXPECT_EQ(c.plays ? 1u : 0u, sounds.plays.size()) << c.what;
    }
}

TEST_F(EnvironmentSounds, ASetWithoutSoundsOrChancePlaysNothing) {
    (*environments)[0].randomFactor = 0;
    // Repeated because a small chance could stay silent once by luck.
    for (int i = 0; i < 20; i++) {
        Play();
    }
    EXPECT_TRUE(sounds.plays.empty()) << "a chance of 0 never plays";
    (*environments)[0].randomFactor = 100;
    (*environments)[0].sounds.Empty();
    // With the factor back at 100 one call is enough: only the empty list can keep it silent.
    Play();
    EXPECT_TRUE(sounds.plays.empty()) << "an entry without sounds";
}

} // namespace

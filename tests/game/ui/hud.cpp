// The HUD without a window: the message ring's slots and their lifetimes, the flashes' decay,
// the boss bar's fill, the weapon wheel following the player's owned weapons, and the training
// course's best time going to config.cfg.
#include "game/ui/hudLocal.h"

#include "game/actors/actor.h"
#include "game/base/hudInterface.h"
#include "game/player/playerLocal.h"
#include "menuSettingsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The smallest game object that can be created: it is not an actor and has no health, which is
// what the boss bar must refuse.
class StillObject : public zanGameObject {
  public:
    void Tick() override {}
};

// The HUD is one object shared by all the tests, so its state is cleared both before and after
// each of them. A player or boss left behind would reach into the next test.
class Hud : public zanSettingsTest {
  protected:
    void SetUp() override {
        zanSettingsTest::SetUp();
        zanHudLocal &hud = zanGameUI::Hud();
        hud.SetPlayer(nullptr);
        hud.RemoveBossActor();
        hud.RemoveTimer();
        hud.Reset();
    }
    void TearDown() override {
        zanHudLocal &hud = zanGameUI::Hud();
        hud.SetPlayer(nullptr);
        hud.RemoveBossActor();
        hud.Reset();
        // Leaves no map set, so that a later timer test does not find itself on the training map
        // by accident.
        game.progress.currentMapID = -1;
        zanSettingsTest::TearDown();
    }
    static zanHudLocal &H() { return zanGameUI::Hud(); }
    // Runs the HUD's update alone, one call a tic, so the counts in the tests are exact numbers of
    // updates.
    static void Tics(int n) {
        for (int i = 0; i < n; i++) {
            H().Update();
        }
    }
};

TEST_F(Hud, TheWiringInstallsTheHud) {
    EXPECT_EQ(static_cast<zanHud *>(&zanGameUI::Hud()), zanGame::cHud);
}

TEST_F(Hud, TheNinthMessageOverwritesTheFirstSlot) {
    // Nine messages go into eight slots: number 8 wraps round to slot 0, and slot 1, now the
    // oldest, is the next to be overwritten.
    for (int i = 0; i < 9; i++) {
        H().AddMessage(("line " + std::to_string(i)).c_str(), 100);
    }
    EXPECT_STREQ("line 8", H().Message(0).text.c_str());
    EXPECT_STREQ("line 1", H().Message(1).text.c_str());
    EXPECT_EQ(1, H().NextMessage());
}

// A text of megabytes from a script is cut to one screen line before it is stored: every frame
// measures and draws what a slot holds.
TEST_F(Hud, MessagesKeepOnlyWhatOneScreenLineShows) {
    // 16 shifted left by 20 is 16,777,216 characters.
    const std::string huge(size_t(16) << 20, 'x');
    H().AddMessage(huge.c_str(), 100);
    H().SetMessage(huge.c_str(), 3, 100);
    EXPECT_EQ(std::string(MAX_HUD_LINE_CHARS, 'x'), H().Message(0).text.c_str());
    EXPECT_EQ(std::string(MAX_HUD_LINE_CHARS, 'x'), H().Message(3).text.c_str());
    // Writing slot 3 directly also moved the ring on, so the next added message goes to slot 4 and
    // not to slot 1.
    H().AddMessage("short", 100);
    EXPECT_STREQ("short", H().Message(4).text.c_str());
}

TEST_F(Hud, AMessageOfOneTicIsFreeAgainAfterItsFadeInHoldAndTenTicsOfFadeOut) {
    H().AddMessage("short", 1);
    // 31 a tic up to 255: nine tics of fade-in.
    Tics(9);
    // Eight tics reach only 8 x 31 = 248; the ninth passes 255 and begins the hold.
    ASSERT_EQ(zanHudLocal::MSG_HOLDING, H().Message(0).state);
    Tics(1);
    EXPECT_EQ(zanHudLocal::MSG_FADING_OUT, H().Message(0).state) << "held for its one tic";
    // The tic that ended the hold does not count towards the fade-out, which takes ten tics of its
    // own. From AddMessage to a free slot is 9 + 1 + 10 = 20 tics.
    Tics(9);
    EXPECT_EQ(zanHudLocal::MSG_FADING_OUT, H().Message(0).state);
    Tics(1);
    EXPECT_EQ(zanHudLocal::MSG_FREE, H().Message(0).state) << "free after 1 + 10 tics";
}

TEST_F(Hud, SetMessageSkipsSlotsFadingInAndOutOfRangeAndKeepsAHoldGoing) {
    H().AddMessage("first", 100);
    H().SetMessage("changed", 0, 50);
    EXPECT_STREQ("first", H().Message(0).text.c_str()) << "still fading in";
    Tics(9);
    // The same call is accepted once the message is holding. It swaps the text and sets the hold
    // to 50 tics, with no second fade-in.
    H().SetMessage("changed", 0, 50);
    EXPECT_STREQ("changed", H().Message(0).text.c_str());
    EXPECT_EQ(zanHudLocal::MSG_HOLDING, H().Message(0).state);
    EXPECT_EQ(50, H().Message(0).ticks);
    // There are slots 0 to 7, so 8 and -1 are the nearest indexes outside on either side; both
    // requests are ignored.
    H().SetMessage("nowhere", 8, 50);
    H().SetMessage("nowhere", -1, 50);
    // Slot 7 was free, so unlike the holding slot it begins with a fade-in.
    H().SetMessage("last", 7, 10);
    EXPECT_EQ(zanHudLocal::MSG_FADING_IN, H().Message(7).state);
    EXPECT_EQ(0, H().NextMessage()) << "slot 7 makes slot 0 the next";
}

TEST_F(Hud, FlashesLoseEightATicAndResetClearsThem) {
    H().SetFlash(HUD_FLASH_RED, zanHud::FLASH_START);
    H().SetFlash(HUD_FLASH_YELLOW, 16);
    Tics(1);
    EXPECT_EQ(184, H().Flash(HUD_FLASH_RED));
    // Three tics would take the yellow flash from 16 to -8, so this also checks that it stops at
    // 0. Red is still at 168 here, which means the zero after Reset comes from Reset.
    Tics(2);
    EXPECT_EQ(0, H().Flash(HUD_FLASH_YELLOW));
    EXPECT_EQ(0, H().Flash(HUD_FLASH_BLUE));
    H().Reset();
    EXPECT_EQ(0, H().Flash(HUD_FLASH_RED));
}

TEST_F(Hud, TheBossBarFillFollowsTheHealthTaggedAndIsEmptyWithoutFullHealth) {
    std::unique_ptr<zanActor> boss(new zanActor());
    // The health must be set before tagging, because tagging records it as the full bar.
    boss->health = 200;
    H().TagActorForBossBar(boss.get());
    EXPECT_EQ(1, boss->refCount);
    boss->health = 50;
    // The fill is the width times the health over the tagged health: 128 x 50 / 200 = 32. It is
    // not capped, so 400 gives 256, twice the width.
    EXPECT_FLOAT_EQ(32.0f, H().BossFillWidth(128.0f));
    boss->health = 400;
    EXPECT_FLOAT_EQ(256.0f, H().BossFillWidth(128.0f)) << "healed above its tagged health";
    // Tagging again records the health of now, without a second reference.
    boss->health = 0;
    H().TagActorForBossBar(boss.get());
    EXPECT_EQ(1, boss->refCount);
    EXPECT_FLOAT_EQ(0.0f, H().BossFillWidth(128.0f));
    boss->health = 30;
    // The recorded full health is 0, and the fill must not divide by it even though the boss has
    // health again.
    EXPECT_FLOAT_EQ(0.0f, H().BossFillWidth(128.0f)) << "no full health, no fill";
    // Gives the reference back while the actor still exists; the pointer above deletes it when the
    // test body ends, before TearDown runs.
    H().RemoveBossActor();
    EXPECT_EQ(0, boss->refCount);
    EXPECT_EQ(nullptr, H().BossObject());
}

TEST_F(Hud, OnlyAnActorIsTaggedForTheBossBar) {
    // A script may hand any game object; one without health is refused and the bar stays as it was.
    std::unique_ptr<zanActor> boss(new zanActor());
    boss->health = 80;
    H().TagActorForBossBar(boss.get());
    StillObject plain;
    H().TagActorForBossBar(&plain);
    H().TagActorForBossBar(nullptr);
    EXPECT_EQ(0, plain.refCount);
    EXPECT_EQ(boss.get(), H().BossObject());
    // Still measured against the 80 recorded first: 128 x 40 / 80 = 64. A refused object must not
    // touch that number either.
    boss->health = 40;
    EXPECT_FLOAT_EQ(64.0f, H().BossFillWidth(128.0f));
    H().RemoveBossActor();
}

TEST_F(Hud, APendingWeaponKeepsTheWheelInViewAndCyclingSettlesItFirst) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    // The player is shared between tests, so its pending weapon is kept and put back below.
    const int savedPending = player.pendingWeapon;
    H().SetPlayer(&player);
    player.pendingWeapon = 0;
    Tics(1);
    EXPECT_TRUE(H().Slide(HUD_SLIDE_WEAPONWHEEL).Active());
    player.pendingWeapon = savedPending;

    zanImageWheel &wheel = H().Wheel();
    // Sets up a wheel caught in mid-turn, between index 0 and 1 with some spin left. Cycling must
    // first finish that turn by taking over the target's index and angle, and then set the new
    // direction.
    wheel.targetIndex = 1;
    wheel.targetAngle = 1.5f;
    wheel.currentIndex = 0;
    wheel.spinOffset = 0.3f;
    H().CycleWeaponWheel(true);
    EXPECT_EQ(1, wheel.currentIndex);
    EXPECT_FLOAT_EQ(1.5f, wheel.currentAngle);
    EXPECT_FLOAT_EQ(0.0f, wheel.spinOffset);
    EXPECT_EQ(1, wheel.direction);
}

TEST_F(Hud, ANewBestTrainingTimeIsSavedToTheConfiguration) {
    game.progress.currentMapID = zanHudLocal::TRAINING_MAP_ID;
    zanCvar &best = Cvar("hud_besttrainingtime");
    best.Set(5000);
    // Starting the timer on the training map also loads the stored best time into the second clock
    // and shows it.
    H().StartTimer();
    EXPECT_EQ(1u, Played("sounds/shaders/pistol_shot.zsnd"));
    EXPECT_TRUE(zanHudTimer::cBestTime.visible);
    EXPECT_EQ(5000, zanHudTimer::cBestTime.ticks);
    // Fewer tics than the stored 5000, so this run is a new record.
    Tics(4321);
    H().StopTimer();
    EXPECT_EQ(4321, best.GetInt());
    EXPECT_TRUE(zanHudTimer::cBestTime.newRecord);
    EXPECT_EQ(4321, zanHudTimer::cBestTime.ticks);
    ASSERT_TRUE(ConfigWritten());
    EXPECT_NE(std::string::npos, Config().find("seta hud_besttrainingtime \"4321\"")) << Config();

    // A slower run changes nothing and writes nothing.
    RemoveConfig();
    // The file was removed just before, so if it exists after this run, the slower time of 4400
    // has written it.
    H().StartTimer();
    Tics(4400);
    H().StopTimer();
    EXPECT_EQ(4321, best.GetInt());
    EXPECT_FALSE(ConfigWritten());
}

TEST_F(Hud, OutsideTheTrainingLevelOnlyTheCurrentTimeShows) {
    game.progress.currentMapID = 3;
    H().StartTimer();
    Tics(10);
    H().StopTimer();
    EXPECT_TRUE(zanHudTimer::cCurrentTime.visible);
    EXPECT_EQ(10, zanHudTimer::cCurrentTime.ticks);
    EXPECT_FALSE(zanHudTimer::cBestTime.visible);
    // Ten tics would beat nearly any stored time, yet nothing is saved outside the training map.
    EXPECT_FALSE(ConfigWritten());
    // Stopping leaves the clock on screen with its final time; it takes a separate call to hide
    // it.
    H().RemoveTimer();
    EXPECT_FALSE(zanHudTimer::cCurrentTime.visible);
}

} // namespace

// The camera sequences of the demo level through the game program: the six started from the
// console ("testcinematic") and the deaths a player meets (the fall into the pit, dying under
// water) show the player's body from the sequence's camera, playing the sequence's animation, and
// hide it again once the view is back in first person, where the body is never drawn. The body's
// state is read from "bugit" reports (its actor flags and animation), its picture from
// screenshots. The program runs on an X server of the test's own.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <string>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::ReadPNG;
using zanE2E::ReportNumber;
using zanE2E::ReportValue;
using zanE2E::StartDemoLevel;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

constexpr int AF_NODRAW = 0x40000;
const std::string BODY = "classname = zanPuppet";

// The body's yellow, against the level's green-grey floor, red walls, the orange-brown crates and
// creature and the torch's pale flame.
bool BodyYellow(const uint8_t *p) {
    return p[0] > 60 && p[1] > 0.7 * p[0] && p[1] <= p[0] + 10 && p[2] < 0.35 * p[1];
}
// The body under the pool's water, whose tint drifts between teal and deep blue: a darker blue
// than the water's (blue 189 and up) in either, and no grey of the level or the sky's clouds.
bool BodyUnderWater(const uint8_t *p) {
    return p[2] >= 120 && p[2] <= 160 && p[2] > p[0] + 80 && p[1] < p[2] - 15;
}

// A fade takes 24 tics; the margin covers the tics between the camera view's start and the
// report that saw it, where a wait counts from a report.
constexpr int FADE_IN_TICS = 36;
// The fall's own tic by which it has reached the pit's floor, down its sloping side too, and the
// eye has come down after the body; the sequence ends on its own at 240. The body is lost behind
// the pit's side on the way down from the far side, and again as the fall's end nears.
constexpr int FALL_LANDED_TICS = 200;
// Game time enough for any sequence to end on its own (the longest, the rebirth's, runs 11 s).
constexpr int SEQUENCE_TICS = 60 * 20;
// The rebirth's sequence, which follows every life lost.
constexpr int REBIRTH_ANIMATION = 2550;

struct body_t {
    int flags = 0;
    int animation = 0;
    int ticks = 0; // the body's own tics so far: game time, however slowly the machine runs them
    // The tics its animation has played: a camera sequence sets the animation as it starts, so
    // this is the sequence's own clock while the animation runs (one that has ended reads 0, and
    // counts the sequence from the report instead).
    int played = 0;
    picture_s picture; // the frame the report drew at that tic
    bool Shown() const { return (flags & AF_NODRAW) == 0; }
    // The body's tic at which the running sequence's own tic comes.
    int TicOfSequence(int tic) const { return ticks - played + tic; }
};

// The level's green-grey floor, which lines the pit's sides and bottom too, where the fog beyond
// the level's edge is an even grey with more blue than green.
bool LevelGreen(const uint8_t *p) {
    return p[1] > p[0] + 8 && p[1] > p[2] + 8 && p[1] > 90;
}

// The keys that hold the level at a tic (COMMON_CONFIG binds them).
const zanE2E::holdKeys_s HOLD_KEYS = {"F11", "F5", "Home", "End"};

// The running program as the tests drive it: F5 writes a report of the body, F11 pauses the
// level's tics or lets them run again, Home and End have a frame run one tic or the usual many.
class Sequences {
  public:
    Sequences(zanGameProcess &program, const zanPrivateDisplay &display, zanGameBase &folder)
        : game(program), player(program, display), base(folder),
          reports(program, "Wrote " + (folder / "body.txt")),
          hold(program, player, folder, HOLD_KEYS, "body") {}

    bool Key(const std::string &key) { return player.Key(key); }
    bool WaitForLine(const std::string &text) { return player.WaitForLine(text); }

    // The body as the next report finds it; flags 0 and animation -1 when no report came.
    body_t Body() {
        body_t body = Peek();
        body.picture = body.animation >= 0 ? ReadPNG(base / "body.png") : picture_s{};
        return body;
    }

    // The picture at a tic of the running sequence's own clock, or a frame or two after it, held
    // there whatever the machine's pace: the report's tic decides, so the picture does not
    // depend on when the report came. The tics run again on return.
    body_t AtSequenceTic(const body_t &during, int tic) {
        if (during.played >= tic) {
            return during;
        }
        const std::string report = hold.HoldAt(during.TicOfSequence(tic));
        EXPECT_TRUE(hold.Release());
        return report.empty() ? None() : Parsed(report);
    }
    // The body the tics given after a key read with the level held: a sequence the key starts is
    // pictured at its own tic (give or take the tic the sequence takes to start) however late
    // the reports come. The tics run again on return.
    body_t AfterKeyHeld(const std::string &key, int tics) {
        const int from = zanE2E::LevelHold::Tic(hold.Hold());
        const std::string report = from >= 0 && player.Key(key) ? hold.HoldAt(from + tics) : "";
        EXPECT_TRUE(hold.Release());
        return report.empty() ? None() : Parsed(report);
    }
    // Escape after keys of the player's one xdotool, sent after them.
    bool Escape() { return player.Press("Escape"); }

    // Reports until the body is as wanted, for at most the tics of game time given past the
    // first report (a loaded machine runs the tics slower than the clock, and a level that loads
    // again starts the count anew); the last report found. The clock only stops a game that no
    // longer runs its tics at all.
    body_t WaitForBody(const std::function<bool(const body_t &)> &wanted, int tics = SEQUENCE_TICS) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        body_t body = Peek();
        int counted = 0;
        int last = body.ticks;
        while (!wanted(body) && counted < tics && std::chrono::steady_clock::now() < deadline &&
               game.Running()) {
            body = Peek();
            counted += body.ticks >= last ? body.ticks - last : body.ticks;
            last = body.ticks;
        }
        // The last report's picture, which no report since has overwritten.
        body.picture = body.animation >= 0 ? ReadPNG(base / "body.png") : picture_s{};
        return body;
    }
    // The first report at least tics after the one given.
    body_t WaitForTics(const body_t &since, int tics) {
        return WaitForBody([&since, tics](const body_t &b) { return b.ticks >= since.ticks + tics; });
    }
    body_t WaitUntilShownPlaying(int animation) {
        return WaitForBody([animation](const body_t &b) { return b.Shown() && b.animation == animation; });
    }
    body_t WaitUntilHidden() {
        return WaitForBody([](const body_t &b) { return !b.Shown() && b.animation >= 0; });
    }

    // The body's yellow pixels (and its teal ones, for a body that may be under water) in the
    // frame of a report's tic; -1 without one.
    static int Yellow(const body_t &at, bool underWater = false) {
        const picture_s &shot = at.picture;
        if (!shot.error.empty() || shot.width == 0) {
            ADD_FAILURE() << "no picture of the report: " << shot.error;
            return -1;
        }
        return Count(shot, 0, 0, shot.width, shot.height, [underWater](const uint8_t *p) {
            return BodyYellow(p) || (underWater && BodyUnderWater(p));
        });
    }
    // The body's pixels in the frame drawn once a fade begun at the report given is over.
    int YellowAfterTheFade(const body_t &since, bool underWater = false, int tics = FADE_IN_TICS) {
        return Yellow(WaitForTics(since, tics), underWater);
    }

    // Escape cuts a sequence short once the camera's fade-in is over (before, it would reach the
    // pause menu): it is pressed once the body has run the given tics since the report given, in
    // game time, which a loaded machine runs slower than the clock.
    bool Interrupt(const body_t &since, int tics = FADE_IN_TICS) {
        WaitForTics(since, tics);
        return player.Key("Escape");
    }

    // A life lost to the death whose animation is given: the body shown playing it, then, that
    // sequence cut short, the rebirth's, and that cut short too, the body hidden in first person.
    void DiesAndIsReborn(int deathAnimation, const std::string &death) {
        const body_t dying = WaitUntilShownPlaying(deathAnimation);
        EXPECT_EQ(deathAnimation, dying.animation) << death;
        ASSERT_TRUE(Interrupt(dying));
        const body_t reborn = WaitUntilShownPlaying(REBIRTH_ANIMATION);
        EXPECT_EQ(REBIRTH_ANIMATION, reborn.animation) << "the rebirth's after " << death;
        ASSERT_TRUE(Interrupt(reborn));
        EXPECT_FALSE(WaitUntilHidden().Shown());
    }

    // Waits until the level has loaded again after a life was lost: its script speaks once more.
    bool WaitForReload() { return player.WaitForLine("demo: one second in", ++loads); }

  private:
    // The body as the next report finds it, its picture left unread: a software-decoded picture
    // of the window costs more than the report's text, and a wait reads many reports.
    body_t Peek() {
        const int seen = reports.Count();
        if (!player.Press("F5") || !reports.WaitForMoreThan(seen, 20.0)) {
            return None();
        }
        return Parsed(base.Read("body.txt"), false);
    }
    // What a report that did not come leaves: no flags, no animation.
    static body_t None() {
        body_t body;
        body.animation = -1;
        return body;
    }
    // The body as a report of body.txt gives it, with the picture drawn at its tic.
    body_t Parsed(const std::string &report, bool picture = true) const {
        body_t body;
        body.flags = ReportValue(report, BODY, "flags");
        body.animation = ReportValue(report, BODY, "animID");
        body.ticks = ReportValue(report, BODY, "gameTicks");
        body.played = static_cast<int>(std::lround(ReportNumber(report, BODY, "playTime") * 60.0));
        if (picture) {
            body.picture = ReadPNG(base / "body.png");
        }
        return body;
    }

    zanGameProcess &game;
    ConsolePlayer player;
    zanGameBase &base;
    zanE2E::LineCounter reports;
    zanE2E::LevelHold hold;
    int loads = 1; // the start's
};

// The figure fills a good part of the camera's frame; a few stray pixels of a mixed colour would
// not reach this.
constexpr int BODY_IN_VIEW = 300;

const char *const COMMON_CONFIG =
    "bind F5 \"bugit body\"\nbind F11 pausegame\nbind home \"cl_maxlatetics 1\"\n"
    "bind end \"cl_maxlatetics 16\"\nseta g_drawhud \"0\"\n";

} // namespace

// The six from the console, each cut short by Escape but the victory, which cannot be: the death
// sequences end the life (the level loads again, without the rebirth's sequence, which runs on
// its own here), the others go back to the player.
TEST(Cinematics, EachSequenceShowsTheBodyPlayingItsAnimationThenHidesIt) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base,
        std::string(COMMON_CONFIG) +
            "seta g_showplayerdeath \"0\"\nbind F9 infinitelives\nbind F2 \"testcinematic 0\"\n"
            "bind F3 \"testcinematic 1\"\nbind F4 \"testcinematic 2\"\nbind F6 \"testcinematic 3\"\n"
            "bind F7 \"testcinematic 4\"\nbind F8 \"testcinematic 5\"\n");
    zanGameProcess &game = *running;
    Sequences sequences(game, display, base);
    ASSERT_TRUE(sequences.Key("F9"));
    const body_t first = sequences.Body();
    ASSERT_GE(first.animation, 0) << game.Stdout();
    EXPECT_FALSE(first.Shown()) << "not drawn in first person";
    EXPECT_EQ(0, Sequences::Yellow(first));

    struct Case {
        const char *key;
        int mode;
        int animation;
        bool interruptible;
    };
    const Case cases[] = {
        {"F6", 3, REBIRTH_ANIMATION, true},
        {"F7", 4, 2810, true},
        {"F8", 5, 0, false},
        {"F2", 0, 34, true},
        {"F3", 1, 2507, true},
        {"F4", 2, 36, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("testcinematic " + std::to_string(c.mode));
        ASSERT_TRUE(sequences.Key(c.key));
        const body_t during = sequences.WaitUntilShownPlaying(c.animation);
        EXPECT_TRUE(during.Shown()) << during.flags;
        EXPECT_EQ(c.animation, during.animation);
        if (c.mode == 0) {
            EXPECT_GT(sequences.YellowAfterTheFade(during), BODY_IN_VIEW)
                << "the body in the death sequence's frame";
        }
        if (c.interruptible) {
            ASSERT_TRUE(sequences.Interrupt(during));
        }
        if (c.mode <= 2) {
            ASSERT_TRUE(sequences.WaitForReload()) << game.Stdout();
        }
        const body_t after = sequences.WaitUntilHidden();
        EXPECT_FALSE(after.Shown()) << after.flags;
        // The camera fades back to the player over the tics after the body is hidden.
        EXPECT_EQ(0, Sequences::Yellow(sequences.WaitForTics(after, FADE_IN_TICS))) << "back in first person";
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

// The deaths a player meets: the body dropped into the pit falls to its death (the fall death's
// sequence), and the body that dies under water in the pool's deep end sinks (the drowning's);
// each life lost, the body comes back at the checkpoint in the rebirth's sequence, and Escape
// ends that in first person.
TEST(Cinematics, ThePitAndTheDeepEndShowTheBodysDeath) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base,
        std::string(COMMON_CONFIG) + "bind F9 infinitelives\nbind F2 \"bugitgo 980 1700 0 430 0 0 0\"\n"
                                     "bind F3 \"bugitgo 1536 1856 0 473 0 0 0\"\nbind F4 suicide\n");
    zanGameProcess &game = *running;
    Sequences sequences(game, display, base);
    ASSERT_TRUE(sequences.Key("F9"));

    ASSERT_TRUE(sequences.Key("F2"));
    ASSERT_NO_FATAL_FAILURE(sequences.DiesAndIsReborn(36, "the fall death's"));

    // The deep end's event shows the pool from its own camera first; cut short, it leaves the body
    // diving, and the body dies under water.
    ASSERT_TRUE(sequences.Key("F3"));
    ASSERT_TRUE(sequences.WaitForLine("demo: the deep end")) << game.Stdout();
    // The pool's camera fades out of the player's view before it fades in.
    ASSERT_TRUE(sequences.Interrupt(sequences.Body(), 2 * FADE_IN_TICS));
    // Back in the player's view, the body sinks under the deep end's water.
    sequences.WaitForTics(sequences.Body(), 90);
    ASSERT_TRUE(sequences.Key("F4"));
    ASSERT_NO_FATAL_FAILURE(sequences.DiesAndIsReborn(2507, "the drowning's"));
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

// The Escape that ends the rebirth's circle is the circle's alone: the view goes back to the
// player and the key's binding (the pause menu's, as the default configuration has it) does not
// run, which would open the menu over the level and stop its tics (the body's own tic count
// stands still under a menu).
TEST(Cinematics, OneEscapeEndsTheRebirthsCircleAndOpensNoMenu) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       std::string(COMMON_CONFIG) +
                           "bind F9 infinitelives\nbind F4 suicide\nbind escape \"menu_activate\"\n");
    zanGameProcess &game = *running;
    Sequences sequences(game, display, base);
    ASSERT_TRUE(sequences.Key("F9"));
    ASSERT_TRUE(sequences.Key("F4"));
    ASSERT_NO_FATAL_FAILURE(sequences.DiesAndIsReborn(34, "the death's"));
    const body_t back = sequences.Body();
    ASSERT_GE(back.animation, 0) << game.Stdout();
    // Past the camera's fade back to the player, when the menu would have opened: a menu stops the
    // body's tics, and the reports would wait for them in vain.
    const body_t later = sequences.WaitForTics(back, 2 * FADE_IN_TICS);
    ASSERT_GE(later.animation, 0) << game.Stdout();
    EXPECT_GE(later.ticks, back.ticks + 2 * FADE_IN_TICS) << "the level stopped: a menu is open";
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

// Each death place of the demo level, and the rebirth that follows: the camera of the death's
// sequence and of the rebirth's circle sees the body, wherever it died. Beside the stationary
// creature (whose body would have left only the view from the floor), against the hall's west
// wall, on the way to the enemy's corner, in the pit (the fall), in the pool's deep end (the
// drowning) and at the checkpoint, whose marker, where the body is reborn, stands by a wall.
TEST(Cinematics, EveryDeathPlaceShowsTheBodyToTheDeathAndRebirthCameras) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(
        display, base,
        std::string(COMMON_CONFIG) +
            "bind F9 infinitelives\nbind F4 suicide\nbind F1 \"bugitgo 1365 270 0 84 0 0 0\"\n"
            "bind F2 \"bugitgo 30 700 0 161 0 0 0\"\nbind F3 \"bugitgo 1380 433 0 116 0 0 0\"\n"
            "bind F6 \"bugitgo 980 1700 0 430 0 0 0\"\nbind F7 \"bugitgo 1536 1856 0 473 0 0 0\"\n"
            "bind F8 \"bugitgo 1120 1900 0 465 0 0 0\"\nbind F10 \"bugitgo 1088 64 0 16 0 0 0\"\n");
    zanGameProcess &game = *running;
    Sequences sequences(game, display, base);
    ASSERT_TRUE(sequences.Key("F9"));
    struct Case {
        const char *place;
        const char *key;
        bool suicide;  // else the place kills
        bool deepEnd;  // its event's camera comes first
        int animation; // the death's
    };
    const Case cases[] = {
        {"beside the creature", "F1", true, false, 34},
        {"against the west wall", "F2", true, false, 34},
        {"on the way to the enemy's corner", "F3", true, false, 34},
        {"in the pit", "F6", false, false, 36},
        {"in the pit by its far side", "F8", false, false, 36},
        {"in the deep end", "F7", true, true, 2507},
        // Reborn at the checkpoint's marker, 64 from the hall's south wall.
        {"at the checkpoint", "F10", true, false, 34},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        const bool fall = c.animation == 36;
        ASSERT_TRUE(sequences.Key(c.key));
        if (c.deepEnd) {
            ASSERT_TRUE(sequences.WaitForLine("demo: the deep end")) << game.Stdout();
            ASSERT_TRUE(sequences.Interrupt(sequences.Body(), 2 * FADE_IN_TICS));
            // Back in the player's view, the body sinks under the deep end's water.
            sequences.WaitForTics(sequences.Body(), 90);
        } else {
            // The move is made in the tic before the report's; the checkpoint's warp takes a fade.
            sequences.WaitForTics(sequences.Body(), c.key == std::string("F10") ? 90 : 18);
        }
        // The fall is framed once the body lies on the pit's floor, the pit's sides around it; the
        // other deaths once their camera has faded in.
        const body_t framed =
            c.suicide
                ? sequences.AfterKeyHeld("F4", FADE_IN_TICS)
                : sequences.AtSequenceTic(sequences.WaitUntilShownPlaying(c.animation), FALL_LANDED_TICS);
        ASSERT_EQ(c.animation, framed.animation) << "the death's sequence" << game.Stdout();
        EXPECT_TRUE(framed.Shown()) << framed.flags;
        EXPECT_GT(Sequences::Yellow(framed, c.deepEnd), BODY_IN_VIEW)
            << "the death's camera at its tic " << framed.played;
        if (fall) {
            const picture_s &p = framed.picture;
            EXPECT_GT(Count(p, 0, 0, p.width, p.height, LevelGreen), p.width * p.height / 4)
                << "the pit at the fall's tic " << framed.played;
        }
        // The fall ends on its own: an Escape that came after its end would open the pause menu
        // over the rebirth. The other deaths are past their camera's fade-in.
        if (!fall) {
            ASSERT_TRUE(sequences.Escape());
        }
        ASSERT_TRUE(sequences.WaitForReload()) << game.Stdout();
        const body_t reborn = sequences.WaitUntilShownPlaying(REBIRTH_ANIMATION);
        ASSERT_EQ(REBIRTH_ANIMATION, reborn.animation) << game.Stdout();
        const body_t around = sequences.AtSequenceTic(reborn, FADE_IN_TICS);
        EXPECT_GT(Sequences::Yellow(around), BODY_IN_VIEW)
            << "the rebirth's camera at its tic " << around.played;
        ASSERT_TRUE(sequences.Escape());
        EXPECT_FALSE(sequences.WaitUntilHidden().Shown());
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
}

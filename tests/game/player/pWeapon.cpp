// The first-person weapon with the player's body on a generated map: the firing callbacks in the
// order its script class sees them, raising, lowering and holstering, the ammunition it fires
// from, the walk and run animations or the bob, the sway limits, and its mark for the scene.
#include "game/player/pWeapon.h"

#include "core/cvar.h"
#include "core/session.h"
#include "game/actors/actorFactoryLocal.h"
#include "game/actors/actorScene.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "renderer/renderModel.h"

#include "game/ai/aiFixture.h"
#include "game/player/puppetLocal.h"
#include "support/clockSession.h"
#include "support/generatedMap.h"
#include "support/recordingScriptObject.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

// A fire animation the script class starts, as a real one does in OnBeginFire.
constexpr int ANIM_FIRE = 100;

using sc = zanScriptObject;

// Puts a body and two weapons into the local player, weapon at index 0 as the current one and
// another at index 1 to switch to. Both weapons share the anims block and log their script
// callbacks, so a test feeds cmd through Tic and then reads the weapon's state or its script's
// call list.
class Weapon : public zanTest::GeneratedMapTest {
  protected:
    void SetUp() override {
        GeneratedMapTest::SetUp();
        zanPlayerLocal &player = zanGamePlayer::Local();
        player.bLocked = false;
        player.pendingWeapon = -1;
        player.currentWeapon = 0;
        Load("collisionareas.map");
        // The map's own objects are cleared before the body is spawned; done afterwards, the
        // clearing would take the body with it.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanObject *object = zanGame::cActorFactory->Spawn(0, 64.0f, 64.0f, 0.0f, 0.0f, -1);
        // This assertion guards the unchecked cast below: a null or another class ends the set-up
        // before it is used as the body.
        ASSERT_TRUE(object != nullptr && object->InstanceOf(&zanPuppet::info));
        body = static_cast<zanPuppet *>(object);
        body->SetPosition(zanVec3(64.0f, 64.0f, 0.0f));
        body->OnBeginLevel();
        // Ids 39, 40 and 41 are the ones the walk and run test expects for standing, walking and
        // running, and ANIM_FIRE is the one FiringScript starts. The block is filled before
        // NewWeapon points a render model at it.
        zanTestAI::FillBlock(anims, {39, 40, 41, 47, 48, ANIM_FIRE});
        player.weapons.Empty();
        // Pushed first so that its index equals currentWeapon, which is 0; a shown weapon at
        // another index hides itself on its next tic.
        weapon = NewWeapon();
        player.weapons.Push(weapon);
        player.weapons.Push(NewWeapon());
        zanPlayerWeapon::cvarWeaponBob.Set(0);
    }

    void TearDown() override {
        zanPlayerLocal &player = zanGamePlayer::Local();
        // The local player and the bob cvar are shared by the tests, so the weapon list, the
        // pending index and the bob go back to neutral values here.
        player.weapons.Empty();
        player.pendingWeapon = -1;
        zanPlayerWeapon::cvarWeaponBob.Set(0);
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        GeneratedMapTest::TearDown();
    }

    // Assembles a weapon by hand: created by class name, given its owner before Spawn, then a
    // render model and a script object. It starts hidden, and a hidden weapon's tic does nothing,
    // so a test calls Raise or MakeIdle first.
    zanPlayerWeapon *NewWeapon() {
        zanPlayerWeapon *w = static_cast<zanPlayerWeapon *>(zanObject::Create("zanPlayerWeapon"));
        w->owner = &zanGamePlayer::Local();
        w->Spawn();
        w->renderModel = static_cast<zanRenderModel *>(zanObject::Create("zanRenderModel"));
        w->renderModel->owner = w;
        // The model points at the fixture's block and does not copy it, so anims has to stay in
        // place for as long as the weapons tick.
        w->renderModel->animBlock = &anims;
        w->ConstructScriptObject("DemoWeapon");
        w->flags |= AF_HIDDEN;
        return w;
    }

    zanTest::RecordingScriptObject &Script(zanPlayerWeapon *w) {
        // The cast is unchecked and relies on the weapon's script object being the recording kind,
        // as it is for those NewWeapon builds here.
        return *static_cast<zanTest::RecordingScriptObject *>(w->scriptObject);
    }

    // The weapon's script as a class would write it: OnBeginFire starts the shot's animation.
    zanTest::RecordingScriptObject &FiringScript() {
        zanTest::RecordingScriptObject &script = Script(weapon);
        script.onExecute = [this](const zanTest::RecordingScriptObject::call_s &call) {
            if (call.callback == sc::SCB_ONBEGINFIRE) {
                // Flags of 0 leave the animation without ANF_LOOP, so it can finish. That finish
                // is what the firing tests wait for, either to return to idle or to begin again.
                weapon->animState->Set(ANIM_FIRE, weapon->frameTime, 0);
            }
        };
        return script;
    }

    // One tic as the play loop runs it: the body takes the command, the game objects move, then
    // the player's tic hands the weapon the same command.
    void Tic(bool input = true) {
        // The order shapes the results: the weapon's own tick runs before HandleInput, so a button
        // newly held in this tic is acted on after that tick, and the state it starts is first
        // ticked in the next call.
        body->TakeCommand(cmd);
        for (unsigned i = 0; i < zanGamePlayer::Local().weapons.Length(); i++) {
            zanGamePlayer::Local().weapons[i]->Tick();
        }
        // With input false the weapon gets no command, which suits tests that set its state or the
        // player's indexes directly; the body still takes cmd.
        if (input) {
            weapon->HandleInput(cmd);
        }
    }

    // Shown and idle, as the player's Ready leaves the current weapon.
    void MakeIdle() {
        // Writes the flag, the state and the animation directly, so no raise runs and no callback
        // is logged. The script's earlier calls stay in its list; a test that counts them per case
        // clears them itself.
        weapon->flags &= ~AF_HIDDEN;
        weapon->state = WS_IDLE;
        weapon->animState->Set(zanPlayerWeapon::ANIM_IDLE, weapon->frameTime, ANF_LOOP);
    }

    // The firing callbacks in order, one letter each: Begin, Fire, End.
    static std::string FireLog(const zanTest::RecordingScriptObject &script) {
        // Callbacks other than these three are skipped, so BFFF gives the order of the firing
        // calls and not that they were adjacent.
        std::string log;
        for (const auto &call : script.calls) {
            if (call.callback == sc::SCB_ONBEGINFIRE) {
                log += 'B';
            } else if (call.callback == sc::SCB_ONFIRE) {
                log += 'F';
            } else if (call.callback == sc::SCB_ONENDFIRE) {
                log += 'E';
            }
        }
        return log;
    }

    zanTest::RecordingScriptObjects scripts;
    animBlock_s anims;
    zanPuppet *body = nullptr;
    zanPlayerWeapon *weapon = nullptr;
    zanPlayerCmd cmd;
};

TEST_F(Weapon, AttackBeginsFiresEveryTicAndReleaseEndsOnceThenFiresUntilTheAnimationStops) {
    MakeIdle();
    zanTest::RecordingScriptObject &script = FiringScript();
    cmd.buttons = BC_ATTACK;
    // The first tic logs B without an F and the next three log one F each, hence BFFF after four
    // tics.
    for (int i = 0; i < 4; i++) {
        Tic();
    }
    EXPECT_EQ("BFFF", FireLog(script));
    EXPECT_EQ(WS_FIRE, weapon->state);
    cmd.buttons = 0;
    // The release adds two letters in one tic, End and then one more Fire, so the log grows from
    // four letters to six.
    Tic();
    EXPECT_EQ("BFFFEF", FireLog(script));
    EXPECT_EQ(WS_FIREEND, weapon->state);
    // The bound of 40 tics turns a weapon stuck in WS_FIREEND into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 40 && weapon->state != WS_IDLE; i++) {
        Tic();
    }
    ASSERT_EQ(WS_IDLE, weapon->state);
    const std::string log = FireLog(script);
    EXPECT_EQ(1u, std::count(log.begin(), log.end(), 'E'));
    // Index 6 is the first letter after BFFFEF. From there only F may appear, and npos also covers
    // a log that did not grow.
    EXPECT_EQ(std::string::npos, log.find_first_not_of('F', 6)) << log;
    // Idle again, released: no more calls.
    const size_t calls = FireLog(script).size();
    Tic();
    Tic();
    EXPECT_EQ(calls, FireLog(script).size());
    EXPECT_EQ(zanPlayerWeapon::ANIM_IDLE, weapon->animState->PlayingID());
}

TEST_F(Weapon, AttackHeldWhenTheFireAnimationStopsBeginsAgain) {
    MakeIdle();
    zanTest::RecordingScriptObject &script = FiringScript();
    cmd.buttons = BC_ATTACK;
    // Sixty tics with the button down outlast the fire animation. A second B with no E between
    // shows that the restart comes from the animation stopping and not from a release.
    for (int i = 0; i < 60; i++) {
        Tic();
    }
    const std::string log = FireLog(script);
    EXPECT_GE(std::count(log.begin(), log.end(), 'B'), 2) << log;
    EXPECT_EQ(0, std::count(log.begin(), log.end(), 'E')) << log;
}

TEST_F(Weapon, AmmunitionDecidesWhetherItFires) {
    ammoInfo_t primary;
    ammoInfo_t alternate;
    // active is the record GetAmmo has to return: the alternate only when the primary is at 0 and
    // the alternate is loaded, the primary when both are empty, and null when the weapon has
    // neither.
    struct Case {
        const char *name;
        bool hasPrimary;
        int primaryAmount;
        bool hasAlt;
        int altAmount;
        bool fires;
        ammoInfo_t *active;
    };
    const Case cases[] = {
        {"no records: fires for ever", false, 0, false, 0, true, nullptr},
        {"loaded primary", true, 5, false, 0, true, &primary},
        {"empty primary, loaded alternate", true, 0, true, 2, true, &alternate},
        {"both empty", true, 0, true, 0, false, &primary},
        {"empty primary only", true, 0, false, 0, false, &primary},
    };
    for (const Case &c : cases) {
        MakeIdle();
        // The weapon and its script are reused for each case, so the calls of the previous one are
        // dropped before counting.
        Script(weapon).calls.clear();
        primary.amount = c.primaryAmount;
        alternate.amount = c.altAmount;
        weapon->ammoRecord = c.hasPrimary ? &primary : nullptr;
        weapon->altAmmoRecord = c.hasAlt ? &alternate : nullptr;
        EXPECT_EQ(c.active, weapon->GetAmmo()) << c.name;
        cmd.buttons = BC_ATTACK;
        // Without a fire animation the idle one keeps playing: every tic begins again.
        for (int i = 0; i < 200; i++) {
            Tic();
        }
        EXPECT_EQ(c.fires, Script(weapon).Count(sc::SCB_ONBEGINFIRE) > 0) << c.name;
        if (c.fires) {
            // At least 100 calls are asked of 200 tics, far more than the 5 or 2 rounds loaded, so
            // Begin and Fire by themselves do not use up the amount.
            EXPECT_GE(Script(weapon).Count(sc::SCB_ONBEGINFIRE) + Script(weapon).Count(sc::SCB_ONFIRE), 100)
                << c.name;
        }
    }
}

TEST_F(Weapon, RaiseLowerAndHolsterTimings) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    zanTest::RecordingScriptObject &script = Script(weapon);
    weapon->Raise();
    EXPECT_FALSE(weapon->flags & AF_HIDDEN);
    EXPECT_EQ(WS_RAISE, weapon->state);
    EXPECT_EQ(zanPlayerWeapon::ANIM_RAISE, weapon->animState->PlayingID());
    int firstCompleted = -1;
    int raised = -1;
    for (int tic = 0; tic < 100 && raised < 0; tic++) {
        // The flag is read before Tic, as the weapon's tick will find it. If it is first seen at
        // tic 10, then tics 10, 11, 12 and 13 are the four that find it, and OnRaise arrives in
        // tic 13, which is firstCompleted + 3.
        if (firstCompleted < 0 && (weapon->animState->flags & ANF_CYCLECOMPLETED)) {
            firstCompleted = tic;
        }
        Tic(false);
        if (script.Count(sc::SCB_ONRAISE) > 0) {
            raised = tic;
        }
    }
    ASSERT_GE(firstCompleted, 0);
    // The fourth tic that finds the raise animation's cycle completed ends the raise.
    EXPECT_EQ(firstCompleted + 3, raised);
    EXPECT_EQ(WS_IDLE, weapon->state);
    EXPECT_EQ(0.0f, weapon->stateTime);

    // A pending switch lowers it at the faster rate; it hides when the lowering completes.
    player.pendingWeapon = 1;
    // HandleInput is not called here, so the pending index is noticed without it, and a single tic
    // is enough to start the lowering.
    Tic(false);
    EXPECT_EQ(WS_LOWER, weapon->state);
    EXPECT_EQ(zanPlayerWeapon::ANIM_LOWER, weapon->animState->PlayingID());
    EXPECT_FLOAT_EQ(3.0f, weapon->animState->frameTime);
    for (int tic = 0; tic < 100 && !(weapon->flags & AF_HIDDEN); tic++) {
        Tic(false);
    }
    EXPECT_TRUE(weapon->flags & AF_HIDDEN);
    EXPECT_EQ(1, script.Count(sc::SCB_ONLOWER));
    // Hidden, it does nothing at all, not even its script's tic.
    const size_t calls = script.calls.size();
    Tic(false);
    EXPECT_EQ(calls, script.calls.size());
    // The switch is withdrawn before the weapon is raised again, because a pending index lowers an
    // idle weapon.
    player.pendingWeapon = -1;

    // Holstered, it stays shown on the put-away animation and says so once per cycle.
    weapon->Raise();
    weapon->Holdster();
    EXPECT_EQ(WS_HOLSTER, weapon->state);
    for (int tic = 0; tic < 100 && script.Count(sc::SCB_ONHOLDSTER) == 0; tic++) {
        Tic(false);
    }
    EXPECT_EQ(1, script.Count(sc::SCB_ONHOLDSTER));
    EXPECT_FALSE(weapon->flags & AF_HIDDEN);
    EXPECT_EQ(WS_HOLSTER, weapon->state);
}

TEST_F(Weapon, AShownWeaponThatIsNotCurrentHidesItself) {
    zanPlayerLocal &player = zanGamePlayer::Local();
    MakeIdle();
    // Index 1 is the other weapon, 7 is past the two-entry list and -1 names no weapon. None of
    // them equals this weapon's index 0, so it hides in each case.
    for (int current : {1, 7, -1}) {
        // The pass before left it hidden, so it is shown again or the check would hold without the
        // tic doing anything.
        weapon->flags &= ~AF_HIDDEN;
        player.currentWeapon = current;
        Tic(false);
        EXPECT_TRUE(weapon->flags & AF_HIDDEN) << current;
    }
    player.currentWeapon = 0;
}

TEST_F(Weapon, WithoutBobbingTheBodysSpeedChoosesWalkOrRunWithBobbingItIdlesAndBobs) {
    zanTest::ClockSession clock;
    // clock is declared before the swap and so is destroyed after it, which keeps the session
    // pointer valid until the swap ends.
    zanTest::ServiceSwap<zanSession> swap(zan::cSession, &clock);
    // The rows sit on both sides of each threshold: 0.09 idles and 0.1 walks, 3.83 walks and 3.84
    // runs. At -5 it runs too, so the size of the speed counts and not its sign.
    struct Case {
        float speed;
        int bobbing;
        int anim;
    };
    const Case cases[] = {
        {0.0f, 0, 39},  {0.09f, 0, 39}, {0.1f, 0, 40}, {3.83f, 0, 40},
        {3.84f, 0, 41}, {-5.0f, 0, 41}, {5.0f, 1, 39}, {0.5f, 1, 39},
    };
    for (const Case &c : cases) {
        MakeIdle();
        zanPlayerWeapon::cvarWeaponBob.Set(c.bobbing);
        Movement(*body).moveSpeed[1] = c.speed;
        // Cleared so that an offset left by the previous case is not taken for a bob in this one.
        weapon->bobX = 0.0f;
        bool bobbed = false;
        for (int i = 0; i < 30; i++) {
            clock.now += 16;
            Tic(false);
            // An oscillating offset may be zero on a given tic, so one nonzero value in 30 tics,
            // 480 on the clock, is enough.
            bobbed = bobbed || weapon->bobX != 0.0f;
        }
        EXPECT_EQ(c.anim, weapon->animState->PlayingID()) << c.speed << " bob " << c.bobbing;
        // A bob also needs the body on the ground. Asking the body keeps the expectation right
        // whether or not it stands on the floor here.
        EXPECT_EQ(c.bobbing != 0 && body->OnGround(), bobbed) << c.speed << " bob " << c.bobbing;
    }
}

TEST_F(Weapon, SwayStaysWithinItsLimitsHoweverFastThePlayerTurns) {
    MakeIdle();
    const float turns[] = {0.5f, -0.5f, 3.0f, -3.0f, 0.79f, 1.5f};
    for (float turn : turns) {
        // Twenty tics let the sway build up, and nothing is reset between turns, so the reversal
        // from 3 to -3 starts from the sway already gathered.
        for (int i = 0; i < 20; i++) {
            cmd.turnYaw = turn;
            cmd.turnPitch = -turn;
            body->roll = turn;
            ViewOffsets(*body).strafeRoll = turn;
            Tic(false);
            EXPECT_LE(std::fabs(weapon->yaw), 0.06f) << turn;
            EXPECT_LE(std::fabs(weapon->pitch), 0.06f) << turn;
            EXPECT_LE(std::fabs(weapon->roll), 0.03f) << turn;
        }
    }
    // A steady fast turn reaches the limit.
    EXPECT_FLOAT_EQ(0.06f, std::fabs(weapon->yaw));
    cmd.turnYaw = 0.0f;
    cmd.turnPitch = 0.0f;
    body->roll = 0.0f;
    ViewOffsets(*body).strafeRoll = 0.0f;
}

TEST_F(Weapon, TheBodyPutsTheWeaponAwayToClimbAndOnDeath) {
    MakeIdle();
    // The temporary body move lives until the end of this statement, long enough for StartClimbing
    // to use the move it hands out.
    zanPuppetMove::StartClimbing(zanPuppetBodyMove(*body, zanPlayerCmd()).Pmove(), body->sector);
    EXPECT_EQ(WS_HOLSTER, weapon->state);
    // Back to idle, since the holster state left by the climb would otherwise satisfy the check
    // after the death on its own.
    weapon->state = WS_IDLE;
    // Without the death sequence the body dies at once.
    zanCvar *showDeath = zan::cCvars->Get("g_showplayerdeath");
    ASSERT_NE(nullptr, showDeath);
    const float before = showDeath->GetFloat();
    showDeath->Set(0);
    body->OnDeath(nullptr, nullptr);
    showDeath->Set(before);
    EXPECT_EQ(WS_HOLSTER, weapon->state);
    zanGamePlayer::Local().bLocked = false;
}

TEST_F(Weapon, TheSceneSeesTheWeaponAsTheViewsOwn) {
    sceneActor_t a;
    zanGameActors::SceneActors().GetActor(weapon, a);
    EXPECT_TRUE(a.weapon);
    // The same record is filled again, so the mark has to be written as false for the body and not
    // left over from the weapon.
    zanGameActors::SceneActors().GetActor(body, a);
    EXPECT_FALSE(a.weapon);
}

} // namespace

// The enemy's class: the definition keys squared at spawn, the map record's parameters and spawn
// flags at level start, the regeneration count, the difficulty's scalars, the state dump, the
// agitation steps, the shared noise events (kept, dropped, heard, cleared by the play loop) and
// the view the rooms below read of an enemy.
#include "framework/log.h"
#include "game/actors/enemyState.h"
#include "game/world/spawnFlags.h"
#include "game/world/world.h"

#include "aiFixture.h"
#include "support/printCapture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using AI = zanTestAI::SpawnedAITest;

// The offset counts bytes from the start of the record and must follow the layout of mapActor_t,
// so a member added or moved there shifts the offsets the callers pass. memcpy writes the float
// without needing an aligned or correctly typed member at that place.
void PutFloat(mapActor_t &record, size_t offset, float value) {
    memcpy(reinterpret_cast<unsigned char *>(&record) + offset, &value, sizeof(value));
}

// PrintInfo writes to a FILE, so the text goes through a temporary file that is rewound and read
// back. fgets keeps the line end, which is why the expected strings end in \n, and it would split
// a line longer than 511 characters into two entries.
std::vector<std::string> Dump(zanAI &ai) {
    FILE *file = tmpfile();
    ai.PrintInfo(file);
    rewind(file);
    std::vector<std::string> lines;
    char line[512];
    while (fgets(line, sizeof(line), file) != nullptr) {
        lines.emplace_back(line);
    }
    fclose(file);
    return lines;
}

// Ranges are kept squared, so a distance can be compared without a square root: a key of 10
// becomes 100. Angles, widths, speeds and factors are stored as given. Three enemies tell apart a
// definition without the keys, one that sets them and no definition at all.
TEST_F(AI, SpawnSquaresTheDefinitionsRangesAndTheirDefaults) {
    zanDict bare = Definition({{"classname", "zanAI"}});
    zanDict keyed = Definition({{"ai.meleeRange", "10"},
                                {"ai.attackRange", "20"},
                                {"ai.leashRadius", "30"},
                                {"ai.quietRange", "40"},
                                {"ai.loudRange", "50"},
                                {"ai.sightFOV", "0.5"},
                                {"ai.spanWidth", "3"},
                                {"ai.desiredYawSpeed", "2"},
                                {"ai.drawDistanceFactor", "0.25"},
                                {"ai.attackChance", "60"},
                                {"ai.altstance", "1"},
                                {"ai.noKnockBack", "1"},
                                {"ai.teleport", "1"},
                                {"ai.teleportMove", "1"},
                                {"ai.noSharpTurning", "1"},
                                {"ai.chaseInWater", "1"},
                                {"ai.discoDances", "1"}});
    zanAI *defaults = Spawn(&bare);
    zanAI *set = Spawn(&keyed);
    // Without a definition the defaults for the ranges are not applied: meleeRange stays 0 here,
    // while a definition that merely lacks the key gives 81.92 squared. Fields such as sightFOV
    // have the same value both ways.
    zanAI *none = Spawn();
    struct Case {
        const char *field;
        // Lambdas without captures convert to plain function pointers, so one table can read
        // fields that lie in different parts of the enemy.
        float (*member)(const zanAI &);
        float defaults, set, none;
    };
    const Case cases[] = {
        {"meleeRange", [](const zanAI &ai) { return ai.combat.meleeRange; }, 81.92f * 81.92f, 100.0f, 0.0f},
        {"attackRange", [](const zanAI &ai) { return ai.combat.attackRange; }, 819.2f * 819.2f, 400.0f, 0.0f},
        {"leashRadius", [](const zanAI &ai) { return ai.senses.leashRadius; }, 2048.0f * 2048.0f, 900.0f,
         0.0f},
        {"quietRange", [](const zanAI &ai) { return ai.senses.quietRange; }, 204.8f * 204.8f, 1600.0f, 0.0f},
        {"loudRange", [](const zanAI &ai) { return ai.senses.loudRange; }, 1536.0f * 1536.0f, 2500.0f, 0.0f},
        {"sightRange (the record's only)", [](const zanAI &ai) { return ai.senses.sightRange; }, 0.0f, 0.0f,
         0.0f},
        {"sightFOV", [](const zanAI &ai) { return ai.senses.sightFOV; }, 0.785f, 0.5f, 0.785f},
        {"spanWidth", [](const zanAI &ai) { return ai.senses.spanWidth; }, 2.5f, 3.0f, 2.5f},
        {"desiredYawSpeed", [](const zanAI &ai) { return ai.steer.desiredYawSpeed; }, 1.0f, 2.0f, 1.0f},
        {"drawDistanceFactor", [](const zanAI &ai) { return ai.senses.drawDistanceFactor; }, 1.0f, 0.25f,
         1.0f},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(c.defaults, c.member(*defaults)) << c.field;
        EXPECT_FLOAT_EQ(c.set, c.member(*set)) << c.field;
        EXPECT_FLOAT_EQ(c.none, c.member(*none)) << c.field;
    }
    // The square written out as a number, 81.92 * 81.92 = 6710.8864, so the check does not rest on
    // the same expression as the table.
    EXPECT_FLOAT_EQ(6710.8864f, defaults->combat.meleeRange);
    EXPECT_EQ(100, defaults->combat.attackChance);
    EXPECT_EQ(60, set->combat.attackChance);
    using flag_t = bool (*)(const zanAI &);
    const flag_t flags[] = {
        [](const zanAI &ai) { return ai.pace.bAltStance; },
        [](const zanAI &ai) { return ai.pace.bNoKnockBack; },
        [](const zanAI &ai) { return ai.teleport.bCanTeleport; },
        [](const zanAI &ai) { return ai.teleport.bTeleportMove; },
        [](const zanAI &ai) { return ai.steer.bNoSharpTurning; },
        [](const zanAI &ai) { return ai.steer.bChaseInWater; },
        [](const zanAI &ai) { return ai.pace.bDiscoDances; },
    };
    // The definition without the keys must leave each flag clear and the one with "1" must set it,
    // so a key wired to the wrong field shows up on one side or the other.
    for (flag_t flag : flags) {
        EXPECT_FALSE(flag(*defaults));
        EXPECT_TRUE(flag(*set));
    }
    // Placed where it spawned; without a sector the leash keeps the spawn height.
    EXPECT_EQ(0.0f, defaults->senses.vLeashOrigin.z);
    EXPECT_EQ(0.0f, defaults->steer.desiredYaw);
}

// A number that is not one is refused with a warning naming the file, the entry and the key,
// and the key keeps its default; the actor's own keys and the enemy's alike.
TEST_F(AI, ANonFiniteNumberInTheDefinitionKeepsTheDefaultWithAWarning) {
    // A 1 followed by 400 zeros is beyond the largest double, about 1.8e308, so plain digits
    // overflow to infinity just as 1e999 does.
    const std::string huge = "1" + std::string(400, '0');
    const struct {
        const char *key;
        std::string value;
        float (*read)(const zanAI &);
        float expected;          // the default, as Spawn leaves it
        const char *defaultText; // as the warning gives it
    } cases[] = {
        {"ai.meleeRange", "nan", [](const zanAI &ai) { return ai.combat.meleeRange; }, 81.92f * 81.92f,
         "81.92"},
        {"ai.sightFOV", "inf", [](const zanAI &ai) { return ai.senses.sightFOV; }, 0.785f, "0.785"},
        {"radius", "-infinity", [](const zanAI &ai) { return ai.radius; }, 10.24f, "10.24"},
        {"mass", huge, [](const zanAI &ai) { return ai.mass; }, 10.24f, "10.24"},
        {"mass", "1e999", [](const zanAI &ai) { return ai.mass; }, 10.24f, "10.24"},
    };
    for (const auto &c : cases) {
        zanDict definition = Definition({{c.key, c.value.c_str()}});
        // The warning takes its file and entry names from this origin, so it has to be set before
        // the spawn reads the keys.
        definition.SetOrigin("defs/actors/enemies.txt", "hound");
        // The capture has to exist before the spawn, since the warning is printed while the
        // definition is being read.
        PrintCapture printed;
        zanAI *ai = Spawn(&definition);
        ASSERT_NE(nullptr, ai) << c.key;
        // The default goes through the usual conversion: meleeRange ends up as 81.92 squared,
        // while the warning quotes the plain 81.92 a definition would hold.
        EXPECT_FLOAT_EQ(c.expected, c.read(*ai)) << c.key;
        EXPECT_TRUE(
            printed.Has(zanColor::yellow, "defs/actors/enemies.txt, entry hound: " + std::string(c.key) +
                                              " \"" + c.value + "\" is not a finite number; the default " +
                                              c.defaultText + " is kept\n"))
            << printed.Text();
    }
    // A minus sign and an exponent are both part of finite numbers. The radius written as 1e3 must
    // arrive as 1000 and not fall back to 10.24.
    zanDict fine = Definition({{"ai.meleeRange", "-5.5"}, {"radius", "1e3"}});
    fine.SetOrigin("defs/actors/enemies.txt", "hound");
    zanAI *ai = Spawn(&fine);
    ASSERT_NE(nullptr, ai);
    EXPECT_FLOAT_EQ(1000.0f, ai->radius);
}

TEST_F(AI, TheDifficultySetsTheAnimationAndBlendScalars) {
    struct Case {
        const char *difficulty;
        int mode;
        float animScalar, blendScalar;
    };
    const Case cases[] = {{"3", 3, 0.6f, 4.0f},
                          {"2", 2, 0.85f, 6.0f},
                          {"1", 1, 1.0f, 10.0f},
                          {"0", 0, 1.0f, 10.0f},
                          {"7", 7, 1.0f, 10.0f}};
    // One enemy goes through all the rows, so each call must set both scalars afresh: after row
    // "2" left 0.85 and 6, row "1" has to bring back 1.0 and 10.
    zanAI *ai = Spawn();
    for (const Case &c : cases) {
        zanGame::cLocal->Defs().gameVars.SetAdd("g_difficulty", c.difficulty);
        ai->SetDifficultyBehavior();
        EXPECT_EQ(c.mode, ai->difficultyMode) << c.difficulty;
        EXPECT_FLOAT_EQ(c.animScalar, ai->pace.animScalar) << c.difficulty;
        EXPECT_FLOAT_EQ(c.blendScalar, ai->pace.blendScalar) << c.difficulty;
        // A spawn takes the difficulty as it is.
        EXPECT_FLOAT_EQ(c.animScalar, Spawn()->pace.animScalar) << c.difficulty;
    }
}

// A change of difficulty during play reaches every enemy already in the level.
TEST_F(AI, ADifficultyChangeReachesEveryEnemyOfTheLevel) {
    zanGame::cLocal->Defs().gameVars.SetAdd("g_difficulty", "1");
    zanAI *first = Spawn();
    zanAI *second = Spawn();
    zanGame::cLocal->Defs().gameVars.SetAdd("g_difficulty", "3");
    // The call is given no enemies, so it has to find both through the level. They were spawned at
    // difficulty 1 and would otherwise keep an animation scalar of 1.0.
    zanAI::ApplyDifficultyToLevel();
    for (zanAI *ai : {first, second}) {
        EXPECT_EQ(3, ai->difficultyMode);
        EXPECT_FLOAT_EQ(0.6f, ai->pace.animScalar);
    }
}

// The record overrides the definition, and its ranges are taken as already squared: the
// definition's meleeRange of 5 would be 25, but the record's 6000 replaces it and stays 6000.
TEST_F(AI, TheLevelStartCopiesTheRecordsParametersAsTheyAreAndAddsItsSpawnFlags) {
    zanDict definition = Definition({{"ai.maxRegenerations", "3"}, {"ai.meleeRange", "5"}});
    // The braces zero the whole record, so a parameter not set below reads as 0 and not as stack
    // garbage.
    mapActor_t record{};
    record.health = 321;
    record.spawnParam3 = 0; // regenerations
    record.spawnParam4 = 200;
    PutFloat(record, 60, 1000.0f); // sightRange
    PutFloat(record, 64, 0.25f);   // sightFOV
    PutFloat(record, 68, 3000.0f); // loudRange
    PutFloat(record, 72, 4000.0f); // quietRange
    PutFloat(record, 76, 5000.0f); // attackRange
    PutFloat(record, 100, 6000.0f);
    PutFloat(record, 104, 7000.0f);
    // The range attacks are spread over three flag words: 0 and 1 here, 2 and 4 to 7 in the
    // second, 8 and 9 in the third. Attack 3 is left out on purpose for the check of the bits set
    // beforehand.
    record.spawnFlags1 =
        SF1_RANGEATTACK0 | SF1_RANGEATTACK1 | SF1_CANTELEPORT | SF1_MELEEATTACK0 | SF1_MELEEATTACK1;
    record.spawnFlags2 = SF2_RANGEATTACK6 | SF2_RANGEATTACK7 | SF2_RANGEATTACK4 | SF2_RANGEATTACK5 |
                         SF2_RANGEATTACK2 | SF2_ALTSTANCE;
    record.spawnFlags3 = SF3_RANGEATTACK8 | SF3_RANGEATTACK9 | SF3_NOTHINK;
    zanAI *ai = Spawn(&definition);
    ai->mapActor = &record;
    // Bit 3 comes from here alone. Together with the record's nine attacks it makes 0x3FF, ten
    // bits; if the level start assigned the bits instead of adding them, the result would be
    // 0x3F7.
    ai->combat.attackBits = 0x8; // kept: the flags only add
    // Starting with CF_COLLIDEFLOORS set and CF_DROPOFF clear shows that the level start changes
    // both: the first must be gone afterwards and the second present.
    ai->clipFlags = CF_WALKWALLS | CF_COLLIDEFLOORS;
    ai->OnBeginLevel();
    // The record lives on this function's stack, so the enemy must not keep pointing at it once
    // the test returns.
    ai->mapActor = nullptr;
    EXPECT_EQ(321, ai->health);
    EXPECT_EQ(200, ai->combat.attackChance);
    EXPECT_FLOAT_EQ(1000.0f, ai->senses.sightRange);
    EXPECT_FLOAT_EQ(0.25f, ai->senses.sightFOV);
    EXPECT_FLOAT_EQ(3000.0f, ai->senses.loudRange);
    EXPECT_FLOAT_EQ(4000.0f, ai->senses.quietRange);
    EXPECT_FLOAT_EQ(5000.0f, ai->combat.attackRange);
    EXPECT_FLOAT_EQ(6000.0f, ai->combat.meleeRange);
    EXPECT_FLOAT_EQ(7000.0f, ai->senses.leashRadius);
    EXPECT_EQ(0x3FF, ai->combat.attackBits);
    EXPECT_EQ(0x3, ai->combat.meleeAttackBits);
    EXPECT_TRUE(ai->teleport.bCanTeleport);
    EXPECT_TRUE(ai->pace.bAltStance);
    EXPECT_NE(0u, ai->aiFlags & AIF_NOTHINK);
    // The record's count of 0 wins over the definition's 3.
    EXPECT_EQ(0, ai->regen.regenerate);
    EXPECT_EQ(static_cast<uint32_t>(CF_DROPOFF), ai->clipFlags & (CF_DROPOFF | CF_COLLIDEFLOORS));
    // An enemy spawned without a definition has a threshold of 0, as the state dump shows; the
    // level start gives it a value from 8 up to but not including 12.
    EXPECT_GE(ai->regen.deadThreshold, 8.0f);
    EXPECT_LT(ai->regen.deadThreshold, 12.0f);
}

TEST_F(AI, TheRegenerationCountIsDrawnUpToTheDefinitionsOrTheRecordsNumber) {
    zanDict definition = Definition({{"ai.maxRegenerations", "3"}});
    zanAI *ai = Spawn(&definition);
    std::vector<int> seen(4, 0);
    for (int seed = 0; seed < 64; seed++) {
        // Seeding twice replays the same sequence. The first pass predicts the draw, the second
        // lets ResetRegenerate make it, so the count must be the first number it takes from the
        // generator. With a maximum of 3 the call is Max(4), giving 0 to 3.
        zanRand::SetSeed(seed);
        const int expected = zanRand::Max(4);
        zanRand::SetSeed(seed);
        ai->aiFlags = AIF_REGENERATING;
        zanAIDamage::ResetRegenerate(*ai);
        ASSERT_EQ(expected, ai->regen.regenerate) << seed;
        seen[expected]++;
        // Never left regenerating; the own animation only with regenerations and the flag.
        EXPECT_EQ(0u, ai->aiFlags & (AIF_REGENERATING | AIF_REGENERATEANIM));
    }
    // Over 64 seeds each count from 0 to 3 has to turn up, which shows that both ends of the range
    // can be drawn.
    for (int count : seen) {
        EXPECT_GT(count, 0);
    }
    // The largest count a definition can name still draws within it.
    zanDict most = Definition({{"ai.maxRegenerations", "2147483647"}});
    // The draw excludes its upper bound, so it needs the maximum plus one, and 2147483647 + 1 does
    // not fit in a 32-bit int. A wrapped bound could give a negative count.
    zanAI *greedy = Spawn(&most);
    zanAIDamage::ResetRegenerate(*greedy);
    EXPECT_GE(greedy->regen.regenerate, 0);
    ai->spawnFlags1 = SF1_REGENERATEANIM;
    mapActor_t record{};
    ai->mapActor = &record;
    // With a record attached its number replaces the definition's 3. A count of 2 gives at most 2,
    // and a negative one gives 0 instead of being used as a bound.
    for (int16_t count : {int16_t(2), int16_t(-5)}) {
        record.spawnParam3 = count;
        for (int seed = 0; seed < 16; seed++) {
            zanRand::SetSeed(seed);
            zanAIDamage::ResetRegenerate(*ai);
            EXPECT_LE(ai->regen.regenerate, count < 0 ? 0 : count) << count;
            // The animation flag must match the count in both directions. The enemy is not reset
            // between seeds, so a draw of 0 has to clear a flag left by an earlier draw.
            EXPECT_EQ(ai->regen.regenerate > 0, (ai->aiFlags & AIF_REGENERATEANIM) != 0) << count;
        }
    }
    ai->mapActor = nullptr;
}

TEST_F(AI, PrintInfoAddsTheAIBlockAfterTheActorsLines) {
    zanAI *ai = Spawn();
    // The flags are printed in decimal: 0x41 is 64 + 1, hence the 65 expected below.
    ai->aiFlags = 0x41;
    // Writing the agitation directly leaves the printed agitationLevel at 0.
    ai->mood.agitation = 250;
    ai->senses.vLeashOrigin = zanVec3(1.0f, 2.0f, 3.0f);
    const std::vector<std::string> lines = Dump(*ai);
    size_t at = 0;
    while (at < lines.size() && lines[at] != "------------AI Info-------------\n") {
        at++;
    }
    ASSERT_LT(at, lines.size());
    // The actor's own dump ends with its animation state, before the block.
    bool animStateFirst = false;
    for (size_t i = 0; i < at; i++) {
        animStateFirst = animStateFirst || lines[i] == "------------Anim State-------------\n";
    }
    EXPECT_TRUE(animStateFirst);
    // Order and wording are compared exactly. Apart from the fields set above, these are the
    // values of an enemy spawned without a definition, so a changed default or a new printed field
    // has to be entered here too.
    const std::vector<std::string> expected = {
        "desiredYaw = 0.000000\n",
        "desiredYawSpeed = 1.000000\n",
        "chaseSpeed = 1.000000\n",
        "animScalar = 1.000000\n",
        "blendScalar = 10.000000\n",
        "aiFlags = 65\n",
        "agitation = 250\n",
        "agitationLevel = 0\n",
        "agitationTime = 0.000000\n",
        "attackChance = 100\n",
        "regenerate = 0\n",
        "regenerateTime = 0.000000\n",
        "regenDelayTime = 0.000000\n",
        "decayTime = 0.000000\n",
        "attackBits = 0\n",
        "meleeAttackBits = 0\n",
        "deadThreshold = 0.000000\n",
        "meleeRange = 0.000000\n",
        "attackRange = 0.000000\n",
        "sightRange = 0.000000\n",
        "loudRange = 0.000000\n",
        "quietRange = 0.000000\n",
        "leashRadius = 0.000000\n",
        "sightFOV = 0.785000\n",
        "spanWidth = 2.500000\n",
        "bAltStance = 0\n",
        "bNoKnockBack = 0\n",
        "bCanTeleport = 0\n",
        "bTeleportMove = 0\n",
        "bNoSharpTurning = 0\n",
        "bChaseInWater = 0\n",
        "vLeashOrigin = " + std::string(zanVec3(1.0f, 2.0f, 3.0f).ToString().c_str()) + "\n",
        "vStartOrigin = " + std::string(zanVec3().ToString().c_str()) + "\n",
        "difficultyMode = 1\n",
    };
    // The header plus the expected lines must reach the end of the dump, so nothing may be printed
    // after the block.
    ASSERT_EQ(at + 1 + expected.size(), lines.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(expected[i], lines[at + 1 + i]) << i;
    }
}

// A sum that reaches the cap is set to one below it: 150 + 200 passes 300 and gives 299, while 0 +
// 200 stays 200. An agitation already above the cap, such as 320, is neither raised nor pulled
// down.
TEST_F(AI, AgitationRisesToItsCapAndDecaysOnceASecondOfFifteenSteps) {
    struct Case {
        int start, amount, cap, expected;
    };
    const Case cases[] = {
        {0, 300, 300, 299},   {150, 200, 300, 299}, {0, 200, 300, 200},  {99, 200, 300, 299},
        {299, 300, 300, 299}, {320, 10, 300, 320},  {50, 100, 120, 119},
    };
    zanAI *ai = Spawn();
    for (const Case &c : cases) {
        ai->mood.agitation = c.start;
        // A timer that is not 0 shows that an increase restarts the wait before the next decay,
        // even in the row where the agitation itself stays the same.
        ai->mood.agitationTime = 0.5f;
        ai->mood.IncreaseAgitation(c.amount, c.cap);
        EXPECT_EQ(c.expected, ai->mood.agitation) << c.start << " + " << c.amount;
        EXPECT_EQ(0.0f, ai->mood.agitationTime);
    }
    ai->mood.agitation = 10;
    ai->mood.agitationTime = 0.0f;
    int steps = 0;
    // Counts calls until the value first moves; the limit of 100 keeps a decay that never comes
    // from hanging the test. The fifteenth call takes 7 from 10 and leaves 3.
    while (ai->mood.agitation == 10 && steps < 100) {
        ai->mood.DecrementAgitation(7);
        steps++;
    }
    EXPECT_EQ(15, steps);
    EXPECT_EQ(3, ai->mood.agitation);
    // Another fifteen calls take 7 from the remaining 3, which must stop at 0 and not go to -4.
    for (int i = 0; i < 15; i++) {
        ai->mood.DecrementAgitation(7);
    }
    EXPECT_EQ(0, ai->mood.agitation);
    // 299 is the most an increase with a cap of 300 can leave, and it belongs to level 2. The
    // lambda is called on the spot so that setting and reading fit in one expression.
    EXPECT_EQ(2, [&] {
        ai->mood.agitation = 299;
        return ai->mood.GetAgitationLevel();
    }());
    // Without the extended draw distance the range is taken as it is.
    EXPECT_FLOAT_EQ(1234.0f, ai->senses.CalcDistance(1234.0f));
}

TEST_F(AI, TheTwentyFirstNoiseOfAWindowIsDroppedAndTheFirstTwentyKeepTheirOrder) {
    for (int i = 0; i < 25; i++) {
        // The index goes into both the value and the x coordinate, so a kept event shows which
        // call made it and whether its parts stayed together.
        zanAI::AddEvent(i % 2 == 0 ? AIE_QUIET : AIE_LOUD, zanVec3(static_cast<float>(i), 0.0f, 0.0f), i);
    }
    ASSERT_EQ(zanAI::MAX_EVENTS, zanAI::aiEvents.Count());
    // If a full list overwrote its oldest entries, slot 0 would hold 20 here instead of 0.
    for (unsigned i = 0; i < zanAI::aiEvents.Count(); i++) {
        const aiEvent_t &event = zanAI::aiEvents[i];
        EXPECT_EQ(static_cast<int>(i), event.value);
        EXPECT_EQ(static_cast<float>(i), event.origin.x);
        EXPECT_EQ(i % 2 == 0 ? AIE_QUIET : AIE_LOUD, event.type);
    }
    zanAI::ClearEvents();
    EXPECT_EQ(0u, zanAI::aiEvents.Count());
    // Clearing must also make room again: the first noise after it is accepted and lands in slot
    // 0.
    zanAI::AddEvent(AIE_LOUD, zanVec3(), 99);
    EXPECT_EQ(1u, zanAI::aiEvents.Count());
    EXPECT_EQ(99, zanAI::aiEvents[0].value);
}

TEST_F(AI, ANoiseExactlyAtTheHearingRangeIsHeardOnOneRollInFour) {
    zanAI *ai = Spawn();
    ai->height = 0.0f; // the centre is the origin
    // The hearing ranges are squared, so these stand for 100 and 200 units. A quiet noise at 100
    // compares equal and counts as in range; at 100.01 the square is about 10002 and it does not.
    ai->senses.quietRange = 10000.0f;
    ai->senses.loudRange = 40000.0f;
    struct Case {
        aiEventType_t type;
        float x;
        uint32_t heard;
        bool inRange;
    };
    const Case cases[] = {{AIE_QUIET, 100.0f, AIF_HEARDQUIETNOISE, true},
                          {AIE_QUIET, 100.01f, AIF_HEARDQUIETNOISE, false},
                          {AIE_LOUD, 200.0f, AIF_HEARDLOUDNOISE, true},
                          {AIE_LOUD, 200.02f, AIF_HEARDLOUDNOISE, false}};
    for (const Case &c : cases) {
        zanAI::ClearEvents();
        zanAI::AddEvent(c.type, zanVec3(c.x, 0.0f, 0.0f), 0);
        // Predicts the rolls from the same seed that PeekEvents then runs on. The two lists agree
        // only if it draws exactly one byte for each call with a noise in range, so an added draw
        // would shift the rolls after it.
        zanRand::SetSeed(11);
        std::vector<bool> rolls;
        for (int i = 0; i < 400; i++) {
            rolls.push_back((zanRand::Byte() & 3) == 0);
        }
        zanRand::SetSeed(11);
        int heard = 0;
        for (int i = 0; i < 400; i++) {
            // The agitation starts from 0 on each pass, so a noise heard now reads as exactly 200
            // and not as a sum of earlier ones.
            ai->mood.agitation = 0;
            zanAIThink::PeekEvents(*ai);
            // The loop does not clear the flag itself, so PeekEvents has to drop it when a roll
            // fails; otherwise it would stay set after the first noise heard.
            const bool now = (ai->aiFlags & c.heard) != 0;
            EXPECT_EQ(c.inRange && rolls[i], now) << c.x << " roll " << i;
            EXPECT_EQ(now ? 200 : 0, ai->mood.agitation);
            heard += now ? 1 : 0;
        }
        if (c.inRange) {
            EXPECT_NEAR(100, heard, 30) << c.x;
        } else {
            // Out of range nothing is drawn from the game's generator.
            zanRand::SetSeed(11);
            // Notes the number that follows the seed, then seeds again and listens. If the same
            // number still comes next, the call took nothing from the generator.
            const int next = zanRand::Int();
            zanRand::SetSeed(11);
            zanAIThink::PeekEvents(*ai);
            EXPECT_EQ(next, zanRand::Int());
        }
    }
    // A corpse, a thinkless enemy and one walking back to its leash do not listen.
    zanAI::ClearEvents();
    // The noise is at the origin, well inside the range, so only the enemy's state can keep it
    // unheard.
    zanAI::AddEvent(AIE_QUIET, zanVec3(), 0);
    for (int attempt = 0; attempt < 3; attempt++) {
        // Both flag words are assigned whole, so each attempt has a single reason not to listen:
        // dead, then thinkless, then returning to the leash.
        ai->flags = attempt == 0 ? static_cast<uint32_t>(AF_DEAD) : 0u;
        ai->aiFlags = attempt == 1 ? static_cast<uint32_t>(AIF_NOTHINK)
                                   : (attempt == 2 ? static_cast<uint32_t>(AIF_GOBACKTOLEASH) : 0u);
        // One roll could fail by chance. A listening enemy would miss all twenty only about three
        // times in a thousand.
        for (int i = 0; i < 20; i++) {
            ai->mood.agitation = 0;
            zanAIThink::PeekEvents(*ai);
            EXPECT_EQ(0, ai->mood.agitation) << attempt;
        }
    }
}

TEST_F(AI, TheRoomsBelowReadAnEnemysDecayAndRegenerationAndNothingOfOtherActors) {
    // The pointer is dereferenced below, so the test has to stop here if the service is not set.
    ASSERT_NE(nullptr, zanGame::cEnemyState);
    zanAI *ai = Spawn();
    ai->regen.decayTime = 12.5f;
    ai->aiFlags = AIF_REGENERATING;
    zanActor *plain = static_cast<zanActor *>(zanObject::Create("zanActor"));
    plain->Spawn();
    const zanEnemyState &state = *zanGame::cEnemyState;
    EXPECT_TRUE(state.IsEnemy(ai));
    EXPECT_FLOAT_EQ(12.5f, state.DecayTime(ai));
    EXPECT_TRUE(state.Regenerating(ai));
    // Waiting to regenerate does not count as regenerating: with AIF_REGENDELAY alone the answer
    // is false.
    ai->aiFlags = AIF_REGENDELAY;
    EXPECT_FALSE(state.Regenerating(ai));
    // An actor of another class gets neutral answers, a decay time of 0 and no regeneration, so a
    // caller may ask about it without testing IsEnemy first. IsEnemy also takes a null pointer and
    // answers false.
    EXPECT_FALSE(state.IsEnemy(plain));
    EXPECT_EQ(0.0f, state.DecayTime(plain));
    EXPECT_FALSE(state.Regenerating(plain));
    EXPECT_FALSE(state.IsEnemy(nullptr));
}

} // namespace

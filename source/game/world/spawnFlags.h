// The spawn flags of a map's actor placement (mapActor_t::spawnFlags1 to spawnFlags3), named
// once for every room that reads them. The words are the map's own: the bits keep the values the
// map files store, and no code packs anything else into them.
//
//     if (actor->spawnFlags3 & SF3_NOTHINK) { return; }
#pragma once

#include <cstdint>

// spawnFlags1.
constexpr int32_t SF1_SOLID = 0x1;
constexpr int32_t SF1_RANGEATTACK0 = 0x2;
// The AI's first attack calls the others; an AI that heeds the call targets the caller.
constexpr int32_t SF1_CALLSATTENTION = 0x4;
constexpr int32_t SF1_SNAPTOFLOOR = 0x8;
constexpr int32_t SF1_WALKWALLS = 0x20;
constexpr int32_t SF1_RANGEATTACK1 = 0x40;
// Follows its target as its leader; cleared once the leader is gone.
constexpr int32_t SF1_FOLLOWLEADER = 0x200;
constexpr int32_t SF1_TARGETPLAYER = 0x2000;
// A dead body in water floats instead of sinking.
constexpr int32_t SF1_FLOATINGCORPSE = 0x8000;
constexpr int32_t SF1_CANTELEPORT = 0x10000;
constexpr int32_t SF1_CASTSHADOW = 0x20000;
// Teleports by a slow move instead of a jump.
constexpr int32_t SF1_TELEPORTSLOW = 0x40000;
constexpr int32_t SF1_MELEEATTACK0 = 0x80000;
constexpr int32_t SF1_MELEEATTACK1 = 0x100000;
constexpr int32_t SF1_STATIONARY = 0x200000;
// The corpse may come back to life.
constexpr int32_t SF1_REGENERATES = 0x400000;
constexpr int32_t SF1_AVOIDWATER = 0x800000;
constexpr int32_t SF1_NOENTERWATER = 0x2000000;
// A light body: an impact fast enough kills it outright, and it slides with a lighter clip set.
constexpr int32_t SF1_IMPACTKILLS = 0x4000000;
constexpr int32_t SF1_TRIGGERSTUFF = 0x8000000;
// An AI this actor damages does not take it as its target.
constexpr int32_t SF1_NORETALIATION = 0x10000000;
// Regenerates with its own animation.
constexpr int32_t SF1_REGENERATEANIM = static_cast<int32_t>(0x80000000u);

// spawnFlags2.
constexpr int32_t SF2_REMOVEONCOMPLETION = 0x4000;
constexpr int32_t SF2_NOBLOOD = 0x8000;
// Waits posed at the start of its trigger animation.
constexpr int32_t SF2_HOLDTRIGGERANIM = 0x10000;
constexpr int32_t SF2_RANGEATTACK6 = 0x20000;
constexpr int32_t SF2_RANGEATTACK7 = 0x40000;
constexpr int32_t SF2_HIDDENONAUTOMAP = 0x100000;
constexpr int32_t SF2_ALTSTANCE = 0x200000;
constexpr int32_t SF2_RANGEATTACK4 = 0x1000000;
constexpr int32_t SF2_RANGEATTACK5 = 0x2000000;
constexpr int32_t SF2_RANGEATTACK2 = 0x40000000;

// spawnFlags3 (the record's int16; the actor holds it sign-extended).
// The activation is remembered in the map's persistent state.
constexpr int16_t SF3_MARKONACTIVATE = 0x2;
// A regenerating corpse comes back where it started rather than at its leash.
constexpr int16_t SF3_REGENERATEATSTART = 0x4;
// The AI only blends to its first animation instead of behaving.
constexpr int16_t SF3_POSEONLY = 0x8;
// A placed prop: neither the actor nor its AI thinks, and it loops its placed idle animation.
constexpr int16_t SF3_NOTHINK = 0x20;
constexpr int16_t SF3_NONVIOLENT = 0x80;
constexpr int16_t SF3_RANGEATTACK8 = 0x100;
constexpr int16_t SF3_RANGEATTACK9 = 0x200;
// Shown and active before its trigger instead of waiting hidden.
constexpr int16_t SF3_SHOWNBEFORETRIGGER = 0x400;
// Not drawn while the cinematic camera shows the view (the renderer's SSF3_HIDDENINCAMERA).
constexpr int16_t SF3_HIDDENINCAMERA = 0x800;

// The engine memory script calls fill: what a script keeps in an engine dictionary (the game
// variables) and the objects its spawns add to the level. The script heap has its bound
// (g_scriptmaxmemory); these are held to bounds of their own, so that no script call can end the
// game through the engine's allocator. A call past one raises a script exception naming the
// bound, in the call that asked, and changes nothing; the engine's own fills (definitions, a
// save's variables, the map's actors) are never refused.
//
//     if (!zanScriptFill::DictRoom(*dict, key.Length() + value.Length())) { return; }
//     if (!zanScriptFill::ObjectRoom()) { return nullptr; }
#pragma once

#include <cstddef>
#include <cstdint>

class zanDict;

namespace zanScriptFill {

// Keys and values of one dictionary a script may fill; each entry also counts ENTRY_BYTES, so a
// million empty keys meet the bound as surely as one value of megabytes. A save keeps the game
// variables whole, and nothing a level needs comes near.
constexpr size_t MAX_DICT_BYTES = static_cast<size_t>(16) << 20;
constexpr size_t ENTRY_BYTES = 64;
// The level's game objects (actors, effects, projectiles) past which a script's spawn is refused.
// The demo level holds a few hundred.
constexpr int MAX_LEVEL_OBJECTS = 16384;

// True when the dictionary can take bytes more of text from a script (growth from 0 or below is
// always room); otherwise raises "zDict full (16 MiB of keys and values)" in the active context.
bool DictRoom(const zanDict &dict, int64_t growth);
// The entry of a new key counted too.
bool DictRoomForEntry(const zanDict &dict, int64_t keyLength, int64_t valueLength);
// True when a script may spawn into the level now; otherwise raises "too many game objects
// (16384)" in the active context.
bool ObjectRoom();

} // namespace zanScriptFill

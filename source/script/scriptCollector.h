// The script engine's collector, driven by the host in steps instead of the library's full
// cycles. A full cycle walks every object the collector holds until no garbage is left, which for
// a million objects linked in one chain is minutes on the main thread, and a quit cannot reach
// into it. Here every call has a time bound and looks at the quit between steps; what it leaves
// is the next call's. The library's own steps as objects are made stay on; only the full cycles
// it would run by itself (a module's discard) are taken from it.
//
//     zanScriptCollector::Collect(engine, zanScriptCollector::TIC_SECONDS);   // once a tic
//     zanScriptCollector::Discard(module);   // a module away without a full cycle
#pragma once

class asIScriptEngine;
class asIScriptModule;

namespace zanScriptCollector {

// A tic's share: a frame's collector work the player cannot see.
inline constexpr double TIC_SECONDS = 0.002;
// A level's teardown: the game shows no frames meanwhile, so not much more than a frame either.
inline constexpr double TEARDOWN_SECONDS = 0.25;

// Steps the collector until it went round once with nothing more to destroy, seconds passed or a
// quit was asked for; true when it went round.
bool Collect(asIScriptEngine *engine, double seconds);
// Discards the module, its objects left to the collector's steps.
void Discard(asIScriptModule *module);

} // namespace zanScriptCollector

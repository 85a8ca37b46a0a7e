// The array add-on of the system's AngelScript: scripts get "array<T>", and "T[]" for it, with
// the add-on's sorts, searches and equality in the host's bounded forms (scriptArrayWork.h). The
// script manager's Init registers it once, between the globals and the core types.
//
//     zanScriptArrayAddon::Register( engine );
#pragma once

class asIScriptEngine;

namespace zanScriptArrayAddon {
void Register(asIScriptEngine *engine);
} // namespace zanScriptArrayAddon

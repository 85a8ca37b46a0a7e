// The array add-on of the system's AngelScript: scripts get "array<T>", and "T[]" for it. The
// script manager's Init registers it once, between the globals and the core types.
//
//     zanScriptArrayAddon::Register( engine );
#pragma once

class asIScriptEngine;

namespace zanScriptArrayAddon {
void Register(asIScriptEngine *engine);
} // namespace zanScriptArrayAddon

// Debian builds the add-on library inside the namespace AngelScript (AS_DEBIAN_LIB), so its C++
// functions carry that namespace in their link names. The engine's own interface is C functions
// and virtual classes, which the rest of the host uses without the namespace; only this file sees
// the library's declarations the way the add-on was built.
#define AS_DEBIAN_LIB
#include "script/scriptArrayAddon.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

void zanScriptArrayAddon::Register(::asIScriptEngine *engine) {
    // The object behind the pointer is the library's engine, declared here in its namespace.
    AngelScript::RegisterScriptArray(reinterpret_cast<AngelScript::asIScriptEngine *>(engine), true);
}

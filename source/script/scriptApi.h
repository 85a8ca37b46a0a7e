// The script API: the engine types, methods, properties, functions and enumerations that scripts
// compile against, registered once on the script engine before the first build and kept until the
// engine goes. A declaration may only name types that are already registered, so Register keeps
// one order (the core types' part of it in scriptCoreTypes.cpp): the game-time constants and
// delay(), the array add-on, the handle "ref", zStr and zSys, the math (zVec3 first), the
// dictionaries and selection lists, the actor types, the game services.
//
//     zanScriptAPI::Register(engine);   // the script manager's Init, before the core build
//
// The registered types are of three kinds: engine objects that scripts only ever hold as handles
// or references (zActor), engine services reached through one global each (zGame, zDict), and the
// math value types, records of floats copied by value. Nothing checks a registration's result at
// run time: the script engine reports a declaration it refuses through the message callback and
// from then on fails every build with "Invalid configuration. Verify the registered application
// interface."; the tests check that no call is refused.
#pragma once

#include "game/base/gameObject.h"

#include <angelscript.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zanScriptAPI {

// The whole API, in its order.
void Register(asIScriptEngine *engine);

// One method of a table registered in one run, so that one set of methods can serve several types.
struct method_t {
    const char *declaration;
    asSFuncPtr function;
    asDWORD callConv;
};

// The table's methods on the type, in the table's order; the lowest result.
int RegisterMethods(asIScriptEngine *engine, const char *type, const method_t *methods, size_t count);
template <size_t N>
int RegisterMethods(asIScriptEngine *engine, const char *type, const method_t (&methods)[N]) {
    return RegisterMethods(engine, type, methods, N);
}

// A math value type over the engine class T. The script engine must know how the compiler passes
// and returns T: the flags come from T's own traits, and "all floats" makes native calls take a
// value returned by value from the SSE registers, where x86-64 puts a small record of floats.
template <class T> int RegisterMathType(asIScriptEngine *engine, const char *name) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0,
                  "a math value type is a record of floats");
    return engine->RegisterObjectType(
        name, sizeof(T), asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<T>() | asOBJ_APP_CLASS_ALLFLOATS);
}

// Game objects passed as handles are counted: the script engine added a reference for each one it
// passes in, which a native function gives back when it is done; one that returns a handle adds
// the reference the script then holds.
inline void ReleaseArgument(zanGameObject *object) {
    if (object != nullptr) {
        object->RemoveRef();
    }
}
// An actor a script kept past its level (see IsDetached) is linked into no world: a call that
// would place something by it or hand it to the game is refused with this script exception.
inline const char *const ACTOR_GONE = "the actor is gone";
// Raises a script exception in the script that called the native function (none outside a call).
inline void Raise(const char *text) {
    if (asIScriptContext *context = asGetActiveContext(); context != nullptr) {
        context->SetException(text);
    }
}
inline bool RefusedAsGone(const zanGameObject *object) {
    if (object == nullptr || !object->IsDetached()) {
        return false;
    }
    Raise(ACTOR_GONE);
    return true;
}

template <class T> T *ReturnHandle(T *object) {
    if (object != nullptr) {
        object->AddRef();
    }
    return object;
}

// An enumeration: the engine's own bits and codes under the names scripts use.
struct enumValue_t {
    const char *name;
    int value;
};
template <size_t N>
void RegisterEnum(asIScriptEngine *engine, const char *name, const enumValue_t (&values)[N]) {
    engine->RegisterEnum(name);
    for (const enumValue_t &value : values) {
        engine->RegisterEnumValue(name, value.name, value.value);
    }
}
// Flag words are unsigned in the engine; bit 31 is the negative int an enumeration value holds.
constexpr int Bits(uint32_t bits) {
    return static_cast<int>(bits);
}

} // namespace zanScriptAPI

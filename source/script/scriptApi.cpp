/*
 * Puts the script API on one engine by running the registration steps in sequence, and loads
 * method tables for types that share a set of methods.
 */
#include "script/scriptApi.h"

#include "script/scriptArrayAddon.h"
#include "script/scriptCoreTypes.h"
#include "script/scriptObjectLocal.h"

void zanScriptAPI::Register(asIScriptEngine *engine) {
    RegisterGlobals(engine);
    zanScriptArrayAddon::Register(engine);
    // The core types register the math between zSys and the dictionaries, which read vectors.
    RegisterCoreTypes(engine);
    zanScriptObjectLocal::Init(engine);
    zanScriptObjectWeapon::Init(engine);
    zanScriptObjectPlayer::Init(engine);
}

int zanScriptAPI::RegisterMethods(asIScriptEngine *engine, const char *type, const method_t *methods,
                                  size_t count) {
    // Successful registrations return non-negative function ids, so starting at 0 hides them:
    // results 41, -10, 42 give -10, and an empty table gives 0.
    int lowest = 0;
    for (size_t i = 0; i < count; i++) {
        const int result = engine->RegisterObjectMethod(type, methods[i].declaration, methods[i].function,
                                                        methods[i].callConv);
        // A refused entry doesn't end the loop; the later ones are still registered.
        if (result < lowest) {
            lowest = result;
        }
    }
    return lowest;
}

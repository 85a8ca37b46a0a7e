#include "script/scriptObjectLocal.h"

#include "core/defManager.h"
#include "framework/dict.h"
#include "framework/log.h"
#include "game/anim/anim.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "script/scriptManager.h"

#include <angelscript.h>

namespace {

// The event methods' declarations, in the order of zanScriptObject::callback_t.
const char *const callbackDeclarations[zanScriptObject::NUM_SCRIPT_CALLBACKS] = {
    "void OnTick(void)",
    "void OnBeginLevel(void)",
    "void OnPostBeginLevel(void)",
    "void OnEndLevel(void)",
    "void OnSpawn(void)",
    "void OnActivate(void)",
    "void OnDeactivate(void)",
    "void OnDamage(zActor@, zDictMem@, const int)",
    "void OnDeath(zActor@, zDictMem@)",
    "void OnSleep(void)",
    "void OnWake(void)",
    "void OnTouch(zActor@)",
    "void OnRestore(void)",
    "void OnCollide(zCModel@)",
    "void OnBeginFire(void)",
    "void OnFire(void)",
    "void OnEndFire(void)",
    "void OnLower(void)",
    "void OnRaise(void)",
    "void OnHoldster(void)",
    "void OnPickup(zActor@)",
    "void OnArmorDamage(zActor@, zDictMem@, const int)",
    "void OnEnterWater(void)",
};

// A frame-action method takes the owner and the action's four numbers.
const char *const animFunctionArguments = "(zActor@, const float, const float, const float, const float)";

asIScriptContext *SharedContext() {
    return zanScript::Manager().Context();
}

zanScriptBudget &Budget() {
    return zanScript::Manager().Budget();
}

// A call from engine code may come while a script runs on the shared context (a script damages
// an actor); that script's state is pushed and comes back when the call is done.
int PushSharedState() {
    asIScriptContext *context = SharedContext();
    const int state = context->GetState();
    if (state == asEXECUTION_ACTIVE) {
        context->PushState();
    }
    return state;
}

void PopSharedState(int state) {
    if (state == asEXECUTION_ACTIVE) {
        SharedContext()->PopState();
    }
}

zanScriptObject *NewScriptObject(zanScriptObject::kind_t kind) {
    switch (kind) {
    case zanScriptObject::SO_WEAPON:
        return new zanScriptObjectWeapon;
    case zanScriptObject::SO_PLAYER:
        return new zanScriptObjectPlayer;
    case zanScriptObject::SO_ACTOR:
        break;
    }
    return new zanScriptObjectLocal;
}

} // namespace

zanScriptObjectLocal::zanScriptObjectLocal() : m_pScriptModule(zanScript::Manager().Module()) {
    for (asIScriptFunction *&callback : m_callbacks) {
        callback = nullptr;
    }
}

zanScriptObjectLocal::~zanScriptObjectLocal() = default;

void zanScriptObjectLocal::Init(asIScriptEngine *engine) {
    engine->RegisterInterface("ScriptObject");
    engine->RegisterInterfaceMethod("ScriptObject", callbackDeclarations[SCB_ONTICK]);
    engine->RegisterInterfaceMethod("ScriptObject", callbackDeclarations[SCB_ONSPAWN]);
}

void zanScriptObjectWeapon::Init(asIScriptEngine *engine) {
    engine->RegisterInterface("ScriptObjectWeapon");
    for (int callback = SCB_ONBEGINFIRE; callback <= SCB_ONHOLDSTER; callback++) {
        engine->RegisterInterfaceMethod("ScriptObjectWeapon", callbackDeclarations[callback]);
    }
}

void zanScriptObjectPlayer::Init(asIScriptEngine *engine) {
    engine->RegisterInterface("ScriptObjectPlayer");
}

void zanScriptObjectLocal::Install() {
    factory = NewScriptObject;
}

bool zanScriptObjectLocal::Spawn(const zanStr &className, const char *origin) {
    m_pScriptModule = zanScript::Manager().Module();
    if (m_pScriptModule == nullptr) {
        zan::cLog->Error("zanScriptObject::Spawn: attempted to spawn %s while no script is loaded",
                         className.c_str());
        return false;
    }
    const int typeId = m_pScriptModule->GetTypeIdByDecl(className.c_str());
    asITypeInfo *type = m_pScriptModule->GetEngine()->GetTypeInfoById(typeId);
    if (type == nullptr) {
        // The class name is data: the message says which definition asked for it.
        if (origin != nullptr && origin[0] != '\0') {
            zan::cLog->Error("zanScriptObject::Spawn: %s not found (%s)\n", className.c_str(), origin);
        }
        zan::cLog->Error("zanScriptObject::Spawn: %s not found\n", className.c_str());
        return false;
    }
    m_pObjectType = type;
    m_className = className;
    return true;
}

void zanScriptObjectLocal::Construct(const zanStr &className, const char *origin) {
    if (!Spawn(className, origin)) {
        return;
    }
    CallConstructor(className + " @" + className + "(" + OwnerType() + "@)");
    RegisterDefaultFunctions();
}

void zanScriptObjectWeapon::Construct(const zanStr &className, const char *origin) {
    zanScriptObjectLocal::Construct(className, origin);
    for (int callback = SCB_ONBEGINFIRE; callback <= SCB_ONHOLDSTER; callback++) {
        m_callbacks[callback] = FindCallback(callbackDeclarations[callback]);
    }
}

void zanScriptObjectPlayer::Construct(const zanStr &className, const char *origin) {
    zanScriptObjectLocal::Construct(className, origin);
    for (int callback = SCB_ONPICKUP; callback <= SCB_ONENTERWATER; callback++) {
        m_callbacks[callback] = FindCallback(callbackDeclarations[callback]);
    }
}

bool zanScriptObjectLocal::CallConstructor(const zanStr &factoryDeclaration) {
    asIScriptFunction *factory =
        m_pObjectType != nullptr ? m_pObjectType->GetFactoryByDecl(factoryDeclaration.c_str()) : nullptr;
    if (factory == nullptr) {
        // The class is there but cannot be made for this owner: it stays without an instance, and
        // the owner's events pass it by.
        zan::cLog->DPrintf("zanScriptObject::CallConstructor: %s has no factory %s\n", m_className.c_str(),
                           factoryDeclaration.c_str());
        return false;
    }
    asIScriptContext *context = SharedContext();
    const int state = PushSharedState();
    if (context->Prepare(factory) < 0) {
        PopSharedState(state);
        return false;
    }
    context->SetArgObject(0, m_handle.m_pOwner);
    // An exception was reported as it was raised; no instance then.
    const int result = Budget().Execute(context);
    asIScriptObject *instance =
        result == asEXECUTION_FINISHED ? static_cast<asIScriptObject *>(context->GetReturnObject()) : nullptr;
    if (instance != nullptr) {
        instance->AddRef();
        m_pScriptObject = instance;
        // Set empties the handle first, owner word included; the owner stays the binding's.
        void *owner = m_handle.m_pOwner;
        m_handle.Set(instance, m_pObjectType);
        m_handle.m_pOwner = owner;
    }
    if (state == asEXECUTION_ACTIVE) {
        context->PopState();
    } else {
        // The context would hold the returned handle until its next call; the instance's
        // references are the binding's and the handle's alone.
        context->Unprepare();
    }
    return instance != nullptr;
}

bool zanScriptObjectLocal::Deconstruct() {
    return CallFunction(m_pObjectType != nullptr ? m_pObjectType->GetMethodByIndex(2) : nullptr);
}

asIScriptFunction *zanScriptObjectLocal::FindCallback(const char *declaration) const {
    // The virtual method: a call on the instance runs the class's own or inherited body.
    return m_pObjectType != nullptr ? m_pObjectType->GetMethodByDecl(declaration) : nullptr;
}

void zanScriptObjectLocal::RegisterDefaultFunctions() {
    for (int callback = SCB_ONTICK; callback <= SCB_ONCOLLIDE; callback++) {
        m_callbacks[callback] = FindCallback(callbackDeclarations[callback]);
    }
}

void zanScriptObjectLocal::Destroy() {
    if (m_pScriptObject != nullptr) {
        m_pScriptObject->Release();
        m_pScriptObject = nullptr;
    }
    m_handle.ReleaseHandle();
}

asIScriptFunction *zanScriptObjectLocal::Callback(callback_t callback) const {
    return static_cast<unsigned>(callback) < NUM_SCRIPT_CALLBACKS ? m_callbacks[callback] : nullptr;
}

bool zanScriptObjectLocal::HasCallback(callback_t callback) const {
    return Callback(callback) != nullptr && m_pScriptObject != nullptr;
}

bool zanScriptObjectLocal::CallFunction(callback_t callback) {
    return CallFunction(Callback(callback));
}

bool zanScriptObjectLocal::CallFunction(asIScriptFunction *function) {
    const int state = PrepareFunction(function);
    if (state == -1) {
        return false;
    }
    if (!ExecuteFunction(state)) {
        return false;
    }
    FinishFunction(state);
    return true;
}

scriptMethod_t *zanScriptObjectLocal::FindMethod(const zanStr &declaration) {
    return reinterpret_cast<scriptMethod_t *>(FindCallback(declaration.c_str()));
}

int zanScriptObjectLocal::PrepareFunction(callback_t callback) {
    return PrepareFunction(Callback(callback));
}

int zanScriptObjectLocal::PrepareFunction(scriptMethod_t *method) {
    return PrepareFunction(reinterpret_cast<asIScriptFunction *>(method));
}

int zanScriptObjectLocal::PrepareFunction(const zanStr &declaration) {
    return PrepareFunction(FindCallback(declaration.c_str()));
}

int zanScriptObjectLocal::PrepareFunction(asIScriptFunction *function) {
    if (function == nullptr || m_pScriptObject == nullptr) {
        return -1;
    }
    asIScriptContext *context = SharedContext();
    const int state = PushSharedState();
    if (context->Prepare(function) < 0) {
        PopSharedState(state);
        return -1;
    }
    context->SetObject(m_pScriptObject);
    return state;
}

void zanScriptObjectLocal::SetCallArgument(int index, int value) {
    SharedContext()->SetArgDWord(static_cast<asUINT>(index), static_cast<asDWORD>(value));
}

void zanScriptObjectLocal::SetCallArgument(int index, unsigned char value) {
    SharedContext()->SetArgByte(static_cast<asUINT>(index), value);
}

void zanScriptObjectLocal::SetCallArgument(int index, float value) {
    SharedContext()->SetArgFloat(static_cast<asUINT>(index), value);
}

void zanScriptObjectLocal::SetCallArgument(int index, bool value) {
    SharedContext()->SetArgByte(static_cast<asUINT>(index), value ? 1 : 0);
}

void zanScriptObjectLocal::SetCallArgument(int index, void *value) {
    SharedContext()->SetArgObject(static_cast<asUINT>(index), value);
}

bool zanScriptObjectLocal::ExecuteFunction(int state) {
    const int result = Budget().Execute(SharedContext());
    if (result == asEXECUTION_EXCEPTION || result == asEXECUTION_ABORTED) {
        // Raised an exception or ran past its budget (a warning named it), or a quit stopped it:
        // no result to read.
        DisableFailed(result);
        PopSharedState(state);
        return false;
    }
    return true;
}

void zanScriptObjectLocal::DisableFailed(int result) {
    // An abort for a quit is no failure of the method's.
    if (result != asEXECUTION_EXCEPTION && !(result == asEXECUTION_ABORTED && Budget().Exceeded())) {
        return;
    }
    const asIScriptFunction *entry = Budget().LastEntry();
    // A callback that failed once would fail on every event, a warning each tic: this owner
    // stops calling it.
    for (asIScriptFunction *&callback : m_callbacks) {
        if (callback == entry) {
            callback = nullptr;
        }
    }
    for (unsigned i = 0; i < m_animFunctions.Length(); i++) {
        if (m_animFunctions[i].function == entry) {
            m_animFunctions[i].function = nullptr;
        }
    }
}

void zanScriptObjectLocal::FinishFunction(int state) {
    PopSharedState(state);
}

void zanScriptObjectLocal::FinishFunction(int state, int *out) {
    *out = static_cast<int>(SharedContext()->GetReturnDWord());
    PopSharedState(state);
}

void zanScriptObjectLocal::FinishFunction(int state, float *out) {
    *out = SharedContext()->GetReturnFloat();
    PopSharedState(state);
}

void zanScriptObjectLocal::FinishFunction(int state, bool *out) {
    *out = SharedContext()->GetReturnByte() == 1;
    PopSharedState(state);
}

void zanScriptObjectLocal::FinishFunction(int state, unsigned char *out) {
    *out = SharedContext()->GetReturnByte();
    PopSharedState(state);
}

void zanScriptObjectLocal::FinishFunction(int state, void **out) {
    asIScriptContext *context = SharedContext();
    asIScriptFunction *function = context->GetFunction();
    asDWORD flags = 0;
    const int typeId = function != nullptr ? function->GetReturnTypeId(&flags) : 0;
    // A handle or an object gives the object itself, a reference the place it refers to (the
    // address of the return value would be the address of the handle).
    if ((flags & asTM_INOUTREF) != 0) {
        *out = context->GetReturnAddress();
    } else if ((typeId & asTYPEID_MASK_OBJECT) != 0) {
        *out = context->GetReturnObject();
    } else {
        *out = context->GetAddressOfReturnValue();
    }
    PopSharedState(state);
}

bool zanScriptObjectLocal::ExecuteAnimFunction(const frameAction_t *action) {
    if (action == nullptr) {
        return false;
    }
    asIScriptFunction *function = nullptr;
    bool cached = false;
    for (unsigned i = 0; i < m_animFunctions.Length(); i++) {
        if (m_animFunctions[i].actionType == action->type) {
            function = m_animFunctions[i].function;
            cached = true;
            break;
        }
    }
    if (!cached) {
        const zanDict *definition = zanGame::cLocal != nullptr
                                        ? zanGame::cLocal->Defs().defAnimActions.GetEntry(action->type)
                                        : nullptr;
        zanStr decl;
        // Without a definition or its "decl" nothing is remembered: the next firing looks again.
        if (definition == nullptr || !definition->GetString("decl", decl)) {
            return false;
        }
        function = FindCallback((zanStr("void ") + decl + animFunctionArguments).c_str());
        // A method the class lacks is remembered as missing: the core module never changes.
        m_animFunctions.Push({function, action->type});
    }
    if (function == nullptr) {
        return false;
    }
    if (m_pScriptObject == nullptr) {
        return true;
    }
    asIScriptContext *context = SharedContext();
    const int state = PushSharedState();
    if (context->Prepare(function) < 0) {
        PopSharedState(state);
        return true;
    }
    context->SetObject(m_pScriptObject);
    context->SetArgObject(0, m_handle.m_pOwner);
    for (asUINT i = 0; i < 4; i++) {
        context->SetArgFloat(i + 1, action->args[i]);
    }
    DisableFailed(Budget().Execute(context));
    PopSharedState(state);
    return true;
}

// The script layer's binding of a script class instance to a game object (the game sees it as
// zanScriptObject, game/actors/scriptObject.h). Construct finds the class in the core module,
// runs its factory with the owner's handle ("Crate @Crate(zActor@)"; the weapon's takes zWeapon@,
// the body's zPuppet@) and looks the event methods up once, inherited ones included; every call
// runs on the script manager's shared context, pushing the state of a script that is running
// there and popping it after. Frame actions look their method up through "defs/animActions.txt"
// on first use and keep it (a method the class lacks is remembered as missing; the core module
// never changes).
//
//     zanScriptObjectLocal::Init(engine);   // the interfaces, last in the API's order
//     zanScriptObjectLocal::Install();      // zanScriptObject::Create makes these
//
// Scripts reach a binding as zScriptObject, whose one property "ref @obj" is m_handle. Main thread
// only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "game/actors/scriptObject.h"
#include "script/scriptObjHandle.h"

class asIScriptEngine;
class asIScriptFunction;
class asIScriptModule;
class asIScriptObject;
class asITypeInfo;

class zanScriptObjectLocal : public zanScriptObject {
  public:
    zanScriptObjectLocal();
    // Frees the class name and the cache; the handle lets go of a reference it still holds.
    ~zanScriptObjectLocal() override;

    void Construct(const zanStr &className, const char *origin) override;
    bool Deconstruct() override;
    bool CallConstructor(const zanStr &factoryDeclaration) override;

    void SetOwner(zanGameObject *owner) override { m_handle.m_pOwner = owner; }
    zanGameObject *Owner() const override { return static_cast<zanGameObject *>(m_handle.m_pOwner); }
    void Destroy() override;

    bool HasCallback(callback_t callback) const override;
    bool CallFunction(callback_t callback) override;
    scriptMethod_t *FindMethod(const zanStr &declaration) override;
    int PrepareFunction(callback_t callback) override;
    int PrepareFunction(scriptMethod_t *method) override;
    void SetCallArgument(int index, int value) override;
    void SetCallArgument(int index, unsigned char value) override;
    void SetCallArgument(int index, float value) override;
    void SetCallArgument(int index, bool value) override;
    void SetCallArgument(int index, void *value) override;
    bool ExecuteFunction(int state) override;
    void FinishFunction(int state) override;
    void FinishFunction(int state, int *out) override;
    void FinishFunction(int state, float *out) override;
    void FinishFunction(int state, bool *out) override;
    void FinishFunction(int state, unsigned char *out) override;
    void FinishFunction(int state, void **out) override;
    bool ExecuteAnimFunction(const frameAction_t *action) override;

    // The class look-up of Construct alone, with its fatal errors; nothing in the game calls it.
    bool Spawn(const zanStr &className, const char *origin = nullptr);
    // Looks the fourteen event methods of every binding up.
    void RegisterDefaultFunctions();
    // The script-side call sequence on a method of the class.
    bool CallFunction(asIScriptFunction *function);
    int PrepareFunction(asIScriptFunction *function);
    int PrepareFunction(const zanStr &declaration);

    // The script interfaces ScriptObject, ScriptObjectWeapon and ScriptObjectPlayer.
    static void Init(asIScriptEngine *engine);
    // Installs the factory behind zanScriptObject::Create.
    static void Install();

    // A frame action's type number and the method it runs; a null method marks one the class
    // does not have.
    struct animFunction_t {
        asIScriptFunction *function;
        int actionType;
    };

    zanScriptObjHandle m_handle; // the instance for scripts; its owner word is the game object
    zanArray<animFunction_t> m_animFunctions;
    asIScriptFunction *m_callbacks[NUM_SCRIPT_CALLBACKS];
    asITypeInfo *m_pObjectType = nullptr;
    asIScriptObject *m_pScriptObject = nullptr; // one reference of the binding's own
    asIScriptModule *m_pScriptModule = nullptr;
    zanStr m_className;

  protected:
    // The owner's handle type in the factory's declaration: "zActor", "zWeapon" or "zPuppet".
    virtual const char *OwnerType() const { return "zActor"; }
    // Finds a method of the class by declaration, overriding and inherited ones included.
    asIScriptFunction *FindCallback(const char *declaration) const;
    // The looked-up method of the event; null for a value outside the events.
    asIScriptFunction *Callback(callback_t callback) const;
    // After a call that raised an exception or ran past its budget: forgets the method, so this
    // owner calls it no more.
    void DisableFailed(int result);
};

// The first-person weapon's binding: its factory takes zWeapon@, and it looks up the six firing
// and holding methods as well.
class zanScriptObjectWeapon : public zanScriptObjectLocal {
  public:
    void Construct(const zanStr &className, const char *origin) override;
    static void Init(asIScriptEngine *engine);

  protected:
    const char *OwnerType() const override { return "zWeapon"; }
};

// The player's body's binding: its factory takes zPuppet@, and it looks up the pickup, armour and
// water methods as well.
class zanScriptObjectPlayer : public zanScriptObjectLocal {
  public:
    void Construct(const zanStr &className, const char *origin) override;
    static void Init(asIScriptEngine *engine);

  protected:
    const char *OwnerType() const override { return "zPuppet"; }
};

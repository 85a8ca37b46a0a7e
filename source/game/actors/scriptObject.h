// The script object: one instance of a script class of the core module, bound to one game object
// (an actor, the player's body or the first-person weapon). The owner makes it at its spawn, when
// its definition names a script class, and fires the class's event methods after its own rule:
//
//     scriptObject = zanScriptObject::Create(zanScriptObject::SO_ACTOR);   // null without scripts
//     scriptObject->SetOwner(this);
//     scriptObject->Construct(className, definition->GetOrigin().c_str());
//     scriptObject->CallFunction(zanScriptObject::SCB_ONTICK);             // no method, no call
//
//     const int state = scriptObject->PrepareFunction(zanScriptObject::SCB_ONDAMAGE);
//     if (state != -1) {                                                  // -1: no call to make
//         scriptObject->SetCallArgument(0, static_cast<void *>(instigator));
//         ...
//         if (scriptObject->ExecuteFunction(state)) {
//             scriptObject->FinishFunction(state);
//         }
//     }
//
// The script layer implements it and installs the factory at start-up; before that Create gives
// null and the owner runs without a script object. The state that PrepareFunction returns travels
// with the call, so a call made while another script runs puts that script's state back. A failed
// call (an exception) is a fatal error. Main thread only.
#pragma once

class zanGameObject;
class zanStr;
struct frameAction_t;

// A method of the bound class found by its declaration; the script layer's own.
struct scriptMethod_t;

class zanScriptObject {
  public:
    // Which owner the binding serves: the factory a class must have takes that owner's handle.
    enum kind_t { SO_ACTOR, SO_WEAPON, SO_PLAYER };

    // The event methods, looked up once by their declarations when the instance is bound. The
    // weapon's and the player's are looked up only by their kinds of binding.
    enum callback_t {
        SCB_ONTICK,
        SCB_ONBEGINLEVEL,
        SCB_ONPOSTBEGINLEVEL,
        SCB_ONENDLEVEL,
        SCB_ONSPAWN,
        SCB_ONACTIVATE,
        SCB_ONDEACTIVATE,
        SCB_ONDAMAGE,
        SCB_ONDEATH,
        SCB_ONSLEEP,
        SCB_ONWAKE,
        SCB_ONTOUCH,
        SCB_ONRESTORE,
        SCB_ONCOLLIDE,
        SCB_ONBEGINFIRE,
        SCB_ONFIRE,
        SCB_ONENDFIRE,
        SCB_ONLOWER,
        SCB_ONRAISE,
        SCB_ONHOLDSTER,
        SCB_ONPICKUP,
        SCB_ONARMORDAMAGE,
        SCB_ONENTERWATER,
        NUM_SCRIPT_CALLBACKS
    };

    virtual ~zanScriptObject() = default;

    // Binds a new instance of the class: a missing class, or no core module, is a fatal error; a
    // class without the factory the kind expects gets no instance, and then no call is made.
    // origin is where the class was named (a definition's GetOrigin: its file and entry), for
    // that error to name; null or empty when nothing names it.
    virtual void Construct(const zanStr &className, const char *origin) = 0;
    // Calls the class's third method; nothing in the game calls it.
    virtual bool Deconstruct() = 0;
    // Runs the factory of that declaration with the owner and keeps the instance it gives.
    virtual bool CallConstructor(const zanStr &factoryDeclaration) = 0;

    // The owning game object, handed to the factory and to the frame-action methods. Set right
    // after creation, before Construct.
    virtual void SetOwner(zanGameObject *owner) = 0;
    virtual zanGameObject *Owner() const = 0;
    // Lets go of the instance; the owner calls it when it is removed, then deletes the binding.
    virtual void Destroy() = 0;

    // Whether the class has that method (and an instance is bound).
    virtual bool HasCallback(callback_t callback) const = 0;
    // A method without arguments; false when it is missing or failed.
    virtual bool CallFunction(callback_t callback) = 0;

    // A method of the class by its full declaration (inherited ones count); null when the class
    // has none.
    virtual scriptMethod_t *FindMethod(const zanStr &declaration) = 0;
    // The call with arguments: -1 when the method or the instance is missing (make no call);
    // otherwise the state to hand to ExecuteFunction and FinishFunction.
    virtual int PrepareFunction(callback_t callback) = 0;
    virtual int PrepareFunction(scriptMethod_t *method) = 0;
    virtual void SetCallArgument(int index, int value) = 0;
    virtual void SetCallArgument(int index, unsigned char value) = 0;
    virtual void SetCallArgument(int index, float value) = 0;
    virtual void SetCallArgument(int index, bool value) = 0;
    // An object handle (zActor@, zDictMem@, zCModel@); null passes a null handle.
    virtual void SetCallArgument(int index, void *value) = 0;
    // False when the call ended in an exception; the state is then already put back.
    virtual bool ExecuteFunction(int state) = 0;
    virtual void FinishFunction(int state) = 0;
    virtual void FinishFunction(int state, int *out) = 0;
    virtual void FinishFunction(int state, float *out) = 0;
    virtual void FinishFunction(int state, bool *out) = 0;
    virtual void FinishFunction(int state, unsigned char *out) = 0;
    virtual void FinishFunction(int state, void **out) = 0;

    // Runs the method that "defs/animActions.txt" binds to the frame action's type ("decl"); false
    // when there is no such definition, key or method.
    virtual bool ExecuteAnimFunction(const frameAction_t *action) = 0;

    // A new binding of the kind, with no instance yet; null while no script layer is installed.
    static zanScriptObject *Create(kind_t kind) { return factory != nullptr ? factory(kind) : nullptr; }
    // The script layer's factory; installed at start-up.
    static zanScriptObject *(*factory)(kind_t kind);
};

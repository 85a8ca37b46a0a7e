// The script view of actors: zAnimState and zRenderModel, which an actor owns, zScriptObject with
// the instance bound to an actor, and the four actor handle types zActor, zPuppet, zWeapon and
// zAI, each with the one shared method set (then zActor's sight of the player's body and zAI's
// flag word), and the enumerations of animation-state, actor, player, AI and impact flags.
//
//     zActor @a = instigator.GetTarget();     // null when none
//     a.Origin().z += 8;                       // accessors return the engine's own field
//     if (a.CastToAI() !is null) { a.CastToAI().AIFlags() |= AIF_NOTHINK; }
//
// The four actor types are unrelated script types over one engine class family; scripts convert
// with CastToActor and CastToAI. Their handles count on the game object's own reference count: a
// removed actor stays allocated while a script holds it, and IsStale() tells the script. An actor
// held past its level (a core script's global) is detached: every call on it but IsStale() raises
// the script exception "the actor is gone". The parts' handles count on their actor too: the
// animation state and the script binding live as long as the actor's memory (a removal empties
// the binding's "obj"), and a zRenderModel is the actor itself, whose model each call finds anew,
// refused with the same exception once the removal has freed it. Scripts never create any of
// them. Registered once, after the dictionaries and before zGame.
#pragma once

class asIScriptEngine;

class zanScriptObjActor {
  public:
    static void Init(asIScriptEngine *engine);
};

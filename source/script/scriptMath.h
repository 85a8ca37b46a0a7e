// The math scripts compute with: the value types zVec3, zQuat, zAngle and zPlane over the
// engine's zanVec3, zanQuat, zanAngle and zanPlane, the namespace Math over zanMath and zanRand,
// and EnumPlaneSide. Every operation is bound to the engine's own, so a script's result equals the
// engine's bit for bit, the fast approximations included:
//
//     zVec3 dir = target - origin;
//     float yaw = dir.Normalize().ToYaw();
//     zAngle turn = zAngle(yaw) - 0.5f;
//     float speed = Math::Accelerate(speed, 1.0f, 5.0f);
//
// What the engine leaves to its callers is decided here: an index of zVec3 outside 0..2 raises a
// script exception; Math::Clamp's first parameter is an output reference, which never sees the
// script's variable, so it sets the variable to a bound (scripts use Math::Min and Math::Max);
// Math::pi and Math::vecZero are the scripts' own copies of the engine's constants, which sit in
// read-only memory where an assignment from a script would crash.
// Registered once, after zSys and before every type whose declarations name a vector.
#pragma once

class asIScriptEngine;

class zanScriptObjMath {
  public:
    static void Init(asIScriptEngine *engine);
};

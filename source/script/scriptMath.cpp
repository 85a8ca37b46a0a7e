/*
 * Binds the engine's math to AngelScript by pairing script declarations with the addresses of C++
 * functions. Init goes type by type: the type itself first, then its constructors and methods from
 * static tables, and the data members of zVec3 and zQuat by offset. From then on scripts mostly
 * call the engine's functions directly; the wrappers here serve constructors, checked indexing,
 * Clamp and two generic calls. Declarations are parsed as they are registered, so a type must
 * exist before a declaration names it, and that fixes much of the order in Init. Scripts can
 * change two variables kept here, scriptPi and scriptVecZero.
 */
#include "script/scriptMath.h"

#include "framework/zstring.h"
#include "math/angle.h"
#include "math/plane.h"
#include "math/quat.h"
#include "math/random.h"
#include "math/vector.h"
#include "math/zmath.h"
#include "script/scriptApi.h"
#include "script/scriptStackValue.h"

#include <angelscript.h>

#include <new>

namespace {

using zanScriptAPI::method_t;

// One row of a constructor table. The C++ function takes the declared parameters in the same order
// and then, last, the memory to build the object in, as asCALL_CDECL_OBJLAST passes it. The C++
// compiler does not compare the string with the function, so a parameter changed on one side must
// be changed on the other, or the arguments arrive wrong.
struct constructor_t {
    // The name f is a placeholder: a script picks the constructor by its parameters. The return
    // type is void because the object is built in place.
    const char *declaration;
    asSFuncPtr function;
};

// The type must already be registered, as a behaviour is attached to an existing type. A count of
// 0 registers nothing.
void RegisterConstructors(asIScriptEngine *engine, const char *type, const constructor_t *constructors,
                          size_t count) {
    for (size_t i = 0; i < count; i++) {
        // The calling convention is fixed here and not kept in the row, so a function that takes
        // the object first cannot go into these tables.
        engine->RegisterObjectBehaviour(type, asBEHAVE_CONSTRUCT, constructors[i].declaration,
                                        constructors[i].function, asCALL_CDECL_OBJLAST);
    }
}

// Takes the row count from the array's type, so adding a row needs no second edit: zVec3's table
// gives N = 3, zQuat's gives N = 5. The table must be passed as an array; a pointer to its first
// row does not match this overload.
template <size_t N>
void RegisterConstructors(asIScriptEngine *engine, const char *type, const constructor_t (&constructors)[N]) {
    // Four arguments select the plain function above, so this does not call itself.
    RegisterConstructors(engine, type, constructors, N);
}

// The scripts' copies of the engine's constants: the declarations let a script assign them, and
// the engine's own live in read-only memory.
float scriptPi = zanMath::pi;
// Registered by address, like scriptPi, so a value a script assigns to Math::vecZero is what later
// reads through that name get, while zanVec3::vecZero keeps its own.
zanVec3 scriptVecZero = zanVec3::vecZero;

// ---------------------------------------------------------------------------------------------
// zVec3

void zanVec3_ObjectConstruct1(void *self) {
    // Placement new: the script engine owns the memory and hands over its address in self, so
    // nothing is allocated here. The other constructor wrappers work the same way.
    new (self) zanVec3();
}

// A script's zVec3(1, 2, 3) arrives as x = 1, y = 2, z = 3, with the memory for the new object
// after them.
void zanVec3_ObjectConstruct2(float x, float y, float z, void *self) {
    new (self) zanVec3(x, y, z);
}

// The reference parameter arrives as an address; other is read and left unchanged.
void zanVec3_ObjectConstructCopy(const zanVec3 &other, void *self) {
    new (self) zanVec3(other);
}

// The engine indexes without a test; a script's index comes from anywhere.
bool VecIndexInRange(unsigned index) {
    // The index is unsigned, so one comparison covers both ends: a script's -1 arrives as
    // 4294967295 and fails the test just as 3 does.
    if (index < 3) {
        return true;
    }
    // Marks the running script as failed; it stops once the bound function has returned. The C++
    // code still runs to its end, so the callers need a harmless result for this case. A context
    // is active because the index operators are called from a running script.
    asGetActiveContext()->SetException("zVec3 index out of range");
    return false;
}

// The read form, for a const zVec3: it returns the component by value. Index 1 gives y's slot
// through the engine's operator, while index 3 raises the exception and returns 0.0f, which the
// stopped script does not get to use.
float VecIndexValue(const zanVec3 &self, unsigned index) {
    return VecIndexInRange(index) ? self[static_cast<int>(index)] : 0.0f;
}

// The writable form: the declaration's "float &" is an address on the C++ side, hence the pointer.
// A bad index still has to return a valid address, so it gives that of x; the exception ends the
// script before it writes there.
float *VecIndexRef(zanVec3 &self, unsigned index) {
    return VecIndexInRange(index) ? &self[static_cast<int>(index)] : &self.x;
}

// The generic ones are written out rather than made by the SDK's wrapper template: that reads a
// reference argument and places the result in the script stack's 4-byte slots as 8-byte aligned
// C++ objects (scriptStackValue.h). The text is made at an aligned address and moved to its place.
void VecDistance(asIScriptGeneric *gen) {
    // GetObject gives the vector the method was called on. The argument is declared as a
    // reference, so GetArgAddress(0) below gives the address of the other vector itself and not of
    // a stack slot holding it.
    const zanVec3 &self = *static_cast<const zanVec3 *>(gen->GetObject());
    gen->SetReturnFloat(self.Distance(*static_cast<const zanVec3 *>(gen->GetArgAddress(0))));
}

// Returns a zStr by value, so zStr must be registered before the declaration in zVec3's table is
// parsed.
void VecToString(asIScriptGeneric *gen) {
    // The return location is raw memory with no zStr in it yet, so the result has to be
    // constructed there; assigning to it would treat leftover bytes as a live string.
    zanScriptStack::Construct<zanStr>(gen->GetAddressOfReturnLocation(),
                                      static_cast<const zanVec3 *>(gen->GetObject())->ToString());
}

// Covers the part of zVec3 that needs no other math type. Whatever names zQuat waits for
// RegisterVectorRotations.
void RegisterVector(asIScriptEngine *engine) {
    // Comes first: the constructors, methods and properties below attach to the type by its name.
    zanScriptAPI::RegisterMathType<zanVec3>(engine, "zVec3");
    static const constructor_t constructors[] = {
        {"void f()", asFUNCTION(zanVec3_ObjectConstruct1)},
        {"void f(float, float, float)", asFUNCTION(zanVec3_ObjectConstruct2)},
        {"void f(const zVec3 &in)", asFUNCTION(zanVec3_ObjectConstructCopy)},
    };
    RegisterConstructors(engine, "zVec3", constructors);
    // These rows carry a calling convention because the table mixes three: member functions, the
    // two generic wrappers, and the index functions, which take the object first. asMETHODPR
    // spells out the signature where a name has several overloads, as with Lerp: the const one
    // returns a new vector, the other a reference. A row's declaration must agree with the C++
    // signature in parameters and return type, since the engine lays out the call from the string.
    static const method_t methods[] = {
        {"zVec3 &Normalize(void)", asMETHOD(zanVec3, Normalize), asCALL_THISCALL},
        {"zVec3 Cross(const zVec3 &in) const", asMETHOD(zanVec3, Cross), asCALL_THISCALL},
        {"float Dot(const zVec3 &in) const", asMETHOD(zanVec3, Dot), asCALL_THISCALL},
        {"float Unit(void) const", asMETHOD(zanVec3, Unit), asCALL_THISCALL},
        {"float UnitSq(void) const", asMETHOD(zanVec3, UnitSq), asCALL_THISCALL},
        {"float Distance(const zVec3 &in) const", asFUNCTION(VecDistance), asCALL_GENERIC},
        {"float DistanceSq(const zVec3 &in) const", asMETHOD(zanVec3, DistanceSq), asCALL_THISCALL},
        {"zStr ToString(void)", asFUNCTION(VecToString), asCALL_GENERIC},
        {"float ToYaw(void)", asMETHOD(zanVec3, ToYaw), asCALL_THISCALL},
        {"float ToPitch(void)", asMETHOD(zanVec3, ToPitch), asCALL_THISCALL},
        {"void Clear(void)", asMETHOD(zanVec3, Clear), asCALL_THISCALL},
        {"void Set(const float, const float, const float)", asMETHOD(zanVec3, Set), asCALL_THISCALL},
        {"zVec3 Lerp(const zVec3 &in, const float) const",
         asMETHODPR(zanVec3, Lerp, (const zanVec3 &, float) const, zanVec3), asCALL_THISCALL},
        {"zVec3 &Lerp(const zVec3 &in, const float)",
         asMETHODPR(zanVec3, Lerp, (const zanVec3 &, float), zanVec3 &), asCALL_THISCALL},
        {"zVec3 &Project(const zVec3 &in, const float)", asMETHOD(zanVec3, Project), asCALL_THISCALL},
        {"zVec3 &Reflect(const zVec3 &in, const float)", asMETHOD(zanVec3, Reflect), asCALL_THISCALL},
        {"zVec3 &Randomize(const float)", asMETHOD(zanVec3, Randomize), asCALL_THISCALL},
        {"zVec3 &CubicCurve(const zVec3 &in, const float, const zVec3 &in)", asMETHOD(zanVec3, CubicCurve),
         asCALL_THISCALL},
        {"zVec3 &QuadraticCurve(const zVec3 &in, const float, const zVec3 &in, const zVec3 &in)",
         asMETHOD(zanVec3, QuadraticCurve), asCALL_THISCALL},
        {"zVec3 opAdd(const zVec3 &in)", asMETHODPR(zanVec3, operator+, (const zanVec3 &) const, zanVec3),
         asCALL_THISCALL},
        {"zVec3 &opAddAssign(const zVec3 &in)", asMETHODPR(zanVec3, operator+=, (const zanVec3 &), zanVec3 &),
         asCALL_THISCALL},
        {"zVec3 opNeg(void)", asMETHODPR(zanVec3, operator-, () const, zanVec3), asCALL_THISCALL},
        {"zVec3 opSub(const zVec3 &in)", asMETHODPR(zanVec3, operator-, (const zanVec3 &) const, zanVec3),
         asCALL_THISCALL},
        {"zVec3 &opSubAssign(const zVec3 &in)", asMETHODPR(zanVec3, operator-=, (const zanVec3 &), zanVec3 &),
         asCALL_THISCALL},
        {"zVec3 opMul(const zVec3 &in)", asMETHODPR(zanVec3, operator*, (const zanVec3 &) const, zanVec3),
         asCALL_THISCALL},
        {"zVec3 opMul(const float val)", asMETHODPR(zanVec3, operator*, (float) const, zanVec3),
         asCALL_THISCALL},
        {"zVec3 &opMulAssign(const zVec3 &in)", asMETHODPR(zanVec3, operator*=, (const zanVec3 &), zanVec3 &),
         asCALL_THISCALL},
        {"zVec3 &opMulAssign(const float)", asMETHODPR(zanVec3, operator*=, (float), zanVec3 &),
         asCALL_THISCALL},
        {"zVec3 opDiv(const zVec3 &in)", asMETHODPR(zanVec3, operator/, (const zanVec3 &) const, zanVec3),
         asCALL_THISCALL},
        {"zVec3 opDiv(const float val)", asMETHODPR(zanVec3, operator/, (float) const, zanVec3),
         asCALL_THISCALL},
        {"zVec3 &opDivAssign(const zVec3 &in)", asMETHODPR(zanVec3, operator/=, (const zanVec3 &), zanVec3 &),
         asCALL_THISCALL},
        {"zVec3 &opAssign(const zVec3 &in)", asMETHODPR(zanVec3, operator=, (const zanVec3 &), zanVec3 &),
         asCALL_THISCALL},
        {"float opIndex(uint)const", asFUNCTION(VecIndexValue), asCALL_CDECL_OBJFIRST},
        {"float &opIndex(uint)", asFUNCTION(VecIndexRef), asCALL_CDECL_OBJFIRST},
    };
    zanScriptAPI::RegisterMethods(engine, "zVec3", methods);
    // Properties are plain offsets into the C++ object, so a script's v.x reads and writes the
    // member directly with no function in between. asOFFSET takes the offset from the class
    // itself, so it follows a change in the layout.
    engine->RegisterObjectProperty("zVec3", "float x", asOFFSET(zanVec3, x));
    engine->RegisterObjectProperty("zVec3", "float y", asOFFSET(zanVec3, y));
    engine->RegisterObjectProperty("zVec3", "float z", asOFFSET(zanVec3, z));
}

// zVec3's methods that take or give a zQuat, registered once zQuat exists.
void RegisterVectorRotations(asIScriptEngine *engine) {
    // These add to the opMul and opMulAssign overloads zVec3 already has: the right operand's
    // type, zVec3, float or zQuat, decides which one a script's v * other calls.
    static const method_t methods[] = {
        {"zVec3 opMul(const zQuat &in)", asMETHODPR(zanVec3, operator*, (const zanQuat &) const, zanVec3),
         asCALL_THISCALL},
        {"zVec3 &opMulAssign(const zQuat &in)", asMETHODPR(zanVec3, operator*=, (const zanQuat &), zanVec3 &),
         asCALL_THISCALL},
        {"zQuat ToQuaternion(void) const", asMETHODPR(zanVec3, ToQuat, () const, zanQuat), asCALL_THISCALL},
    };
    zanScriptAPI::RegisterMethods(engine, "zVec3", methods);
}

// ---------------------------------------------------------------------------------------------
// Math

// An "&out" parameter hands the function the compiler's uninitialised temporary, never the script's
// variable: clamping what it holds would give whatever an earlier call left on the script stack.
// The output starts at the lower bound instead, so the variable is always set to a bound.
void MathClamp(float &out, float min, float max) {
    // A script that calls Math::Clamp(x, 2.0f, 5.0f) with x at 9 gets 2: out starts at 2, which
    // already lies within 2..5, and is then copied to x. The 9 is not seen here.
    out = min;
    zanMath::Clamp(out, min, max);
}

void RegisterMathFunctions(asIScriptEngine *engine) {
    // Has no field for the convention, as these are free or static functions called with
    // asCALL_CDECL in the loop below.
    struct function_t {
        const char *declaration;
        asSFuncPtr function;
    };
    // asFUNCTION takes a bare name, so a function that gains an overload needs asFUNCTIONPR with
    // its signature in its row. The strings are matched to the C++ types by hand, as with
    // RandByte, which is declared uint8.
    static const function_t functions[] = {
        {"float Sin(float)", asFUNCTION(zanMath::Sin)},
        {"float Cos(float)", asFUNCTION(zanMath::Cos)},
        {"float Tan(float)", asFUNCTION(zanMath::Tan)},
        {"float ATan2(float, float)", asFUNCTION(zanMath::ATan2)},
        {"float Fabs(float)", asFUNCTION(zanMath::Fabs)},
        {"float ACos(float)", asFUNCTION(zanMath::ACos)},
        {"float Sqrt(float)", asFUNCTION(zanMath::Sqrt)},
        {"int Abs(int)", asFUNCTION(zanMath::Abs)},
        {"float Ceil(float)", asFUNCTION(zanMath::Ceil)},
        {"float Floor(float)", asFUNCTION(zanMath::Floor)},
        {"float Log(float)", asFUNCTION(zanMath::Log)},
        {"float Pow(float, float)", asFUNCTION(zanMath::Pow)},
        {"float Deg2Rad(float)", asFUNCTION(zanMath::Deg2Rad)},
        {"float Rad2Deg(float)", asFUNCTION(zanMath::Rad2Deg)},
        {"float InvSqrt(float)", asFUNCTION(zanMath::InvSqrt)},
        {"float IncMax(const float, const float, const float)", asFUNCTION(zanMath::IncMax)},
        {"int SysRand(void)", asFUNCTION(zanRand::SysRand)},
        {"int Rand(void)", asFUNCTION(zanRand::Int)},
        {"uint8 RandByte(void)", asFUNCTION(zanRand::Byte)},
        {"int RandMax(const int)", asFUNCTION(zanRand::Max)},
        {"float NLerp(const float, const float, const float)", asFUNCTION(zanMath::NLerp)},
        {"float Accelerate(const float, const float, const float)", asFUNCTION(zanMath::Accelerate)},
        {"float RandFloat(void)", asFUNCTION(zanRand::Float)},
        {"float RandCFloat(void)", asFUNCTION(zanRand::CFloat)},
        {"float RandRange(const float, const float)", asFUNCTION(zanRand::Range)},
        {"void Clamp(float &out, const float, const float)", asFUNCTION(MathClamp)},
        {"float Lerp(float, const float, const float)", asFUNCTION(zanMath::Lerp)},
        {"float CosTween(const float)", asFUNCTION(zanMath::CosTween)},
        {"float CosArc(const float)", asFUNCTION(zanMath::CosArc)},
        {"float SmoothStep(const float, const float, const float)", asFUNCTION(zanMath::SmoothStep)},
        {"float HermiteBlend(const float, const float, const float)", asFUNCTION(zanMath::HermiteBlend)},
        {"float Min(const float, const float)", asFUNCTION(zanMath::Min)},
        {"float Max(const float, const float)", asFUNCTION(zanMath::Max)},
    };
    // Stays in force for whatever is registered next, so it puts the functions and both properties
    // under Math:: until it is reset below.
    engine->SetDefaultNamespace("Math");
    for (const function_t &function : functions) {
        engine->RegisterGlobalFunction(function.declaration, function.function, asCALL_CDECL);
    }
    // The engine keeps the address and not the value, so the variable must live as long as the
    // engine does; both properties therefore point at namespace-scope variables. The declarations
    // have no const, which is what lets scripts assign them.
    engine->RegisterGlobalProperty("float pi", &scriptPi);
    engine->RegisterGlobalProperty("zVec3 vecZero", &scriptVecZero);
    // Back to the global namespace. Without this, zQuat, zAngle, zPlane and anything else
    // registered later would end up inside Math.
    engine->SetDefaultNamespace("");
}

// ---------------------------------------------------------------------------------------------
// zQuat

void zanQuat_ObjectConstruct1(void *self) {
    new (self) zanQuat();
}

// The overload with four floats; the one with three is zanQuat_ObjectConstruct4. A script chooses
// between them by the number of arguments alone.
void zanQuat_ObjectConstruct2(float angle, float x, float y, float z, void *self) {
    new (self) zanQuat(angle, x, y, z);
}

// Names zVec3 in its declaration, so zVec3 has to be registered before zQuat's constructors.
void zanQuat_ObjectConstruct3(float angle, const zanVec3 &axis, void *self) {
    new (self) zanQuat(angle, axis);
}

void zanQuat_ObjectConstruct4(float a, float b, float c, void *self) {
    new (self) zanQuat(a, b, c);
}

void zanQuat_ObjectConstructCopy(const zanQuat &other, void *self) {
    new (self) zanQuat(other);
}

// Runs after RegisterVector and before RegisterVectorRotations: its constructors name zVec3, and
// the rotations name zQuat.
void RegisterQuaternion(asIScriptEngine *engine) {
    zanScriptAPI::RegisterMathType<zanQuat>(engine, "zQuat");
    static const constructor_t constructors[] = {
        {"void f()", asFUNCTION(zanQuat_ObjectConstruct1)},
        {"void f(float, float, float, float)", asFUNCTION(zanQuat_ObjectConstruct2)},
        {"void f(float, zVec3 &in)", asFUNCTION(zanQuat_ObjectConstruct3)},
        {"void f(float, float, float)", asFUNCTION(zanQuat_ObjectConstruct4)},
        {"void f(const zQuat &in)", asFUNCTION(zanQuat_ObjectConstructCopy)},
    };
    RegisterConstructors(engine, "zQuat", constructors);
    // operator+ and operator- are bound with plain asMETHOD, which works while each has a single
    // form in zanQuat. operator* and operator= are bound by full signature; the one registered
    // here multiplies two quaternions.
    static const method_t methods[] = {
        {"zQuat &Normalize(void)", asMETHOD(zanQuat, Normalize), asCALL_THISCALL},
        {"zQuat opAdd(const zQuat &in)", asMETHOD(zanQuat, operator+), asCALL_THISCALL},
        {"zQuat opSub(const zQuat &in)", asMETHOD(zanQuat, operator-), asCALL_THISCALL},
        {"zQuat opMul(const zQuat &in)", asMETHODPR(zanQuat, operator*, (const zanQuat &) const, zanQuat),
         asCALL_THISCALL},
        {"zQuat &opAssign(const zQuat &in)", asMETHODPR(zanQuat, operator=, (const zanQuat &), zanQuat &),
         asCALL_THISCALL},
    };
    zanScriptAPI::RegisterMethods(engine, "zQuat", methods);
}

// Needs nothing but the type zQuat. Like zVec3's, the components are direct offsets, so a script
// may write one of them without the others being adjusted.
void RegisterQuaternionComponents(asIScriptEngine *engine) {
    engine->RegisterObjectProperty("zQuat", "float x", asOFFSET(zanQuat, x));
    engine->RegisterObjectProperty("zQuat", "float y", asOFFSET(zanQuat, y));
    engine->RegisterObjectProperty("zQuat", "float z", asOFFSET(zanQuat, z));
    engine->RegisterObjectProperty("zQuat", "float w", asOFFSET(zanQuat, w));
}

// ---------------------------------------------------------------------------------------------
// zAngle

void zanAngle_ObjectConstruct1(void *self) {
    new (self) zanAngle();
}

// Makes zAngle(yaw) work on a plain float, the usual way from a computed yaw to an angle.
void zanAngle_ObjectConstruct2(float value, void *self) {
    new (self) zanAngle(value);
}

void zanAngle_ObjectConstructCopy(const zanAngle &other, void *self) {
    new (self) zanAngle(other);
}

void RegisterAngle(asIScriptEngine *engine) {
    zanScriptAPI::RegisterMathType<zanAngle>(engine, "zAngle");
    static const constructor_t constructors[] = {
        {"void f()", asFUNCTION(zanAngle_ObjectConstruct1)},
        {"void f(float)", asFUNCTION(zanAngle_ObjectConstruct2)},
        {"void f(const zAngle &in)", asFUNCTION(zanAngle_ObjectConstructCopy)},
    };
    RegisterConstructors(engine, "zAngle", constructors);
    // Arithmetic comes in pairs, one overload for a float and one for a zAngle, so zAngle(yaw) -
    // 0.5f matches the float form of opSub and stays a zAngle. opImplConv turns an angle into a
    // float where a script needs one, for example as an argument of Math::Sin.
    static const method_t methods[] = {
        {"float Diff(const float) const", asMETHODPR(zanAngle, Diff, (float) const, float), asCALL_THISCALL},
        {"float Diff(const zAngle &in) const", asMETHODPR(zanAngle, Diff, (const zanAngle &) const, float),
         asCALL_THISCALL},
        {"float Interpolate(const float, const float) const", asMETHOD(zanAngle, Interpolate),
         asCALL_THISCALL},
        {"zAngle opAdd(const float) const", asMETHODPR(zanAngle, operator+, (float) const, zanAngle),
         asCALL_THISCALL},
        {"zAngle &opAddAssign(const float)", asMETHODPR(zanAngle, operator+=, (float), zanAngle &),
         asCALL_THISCALL},
        {"zAngle opSub(const float) const", asMETHODPR(zanAngle, operator-, (float) const, zanAngle),
         asCALL_THISCALL},
        {"zAngle &opSubAssign(const float)", asMETHODPR(zanAngle, operator-=, (float), zanAngle &),
         asCALL_THISCALL},
        {"zAngle opAdd(const zAngle &in) const",
         asMETHODPR(zanAngle, operator+, (const zanAngle &) const, zanAngle), asCALL_THISCALL},
        {"zAngle &opAddAssign(const zAngle &in)",
         asMETHODPR(zanAngle, operator+=, (const zanAngle &), zanAngle &), asCALL_THISCALL},
        {"zAngle opSub(const zAngle &in) const",
         asMETHODPR(zanAngle, operator-, (const zanAngle &) const, zanAngle), asCALL_THISCALL},
        {"zAngle &opSubAssign(zAngle &in)", asMETHODPR(zanAngle, operator-=, (const zanAngle &), zanAngle &),
         asCALL_THISCALL},
        {"zAngle &opAssign(const float)", asMETHODPR(zanAngle, operator=, (float), zanAngle &),
         asCALL_THISCALL},
        {"zAngle &opAssign(const zAngle &in)",
         asMETHODPR(zanAngle, operator=, (const zanAngle &), zanAngle &), asCALL_THISCALL},
        {"zAngle opNeg(void) const", asMETHODPR(zanAngle, operator-, () const, zanAngle), asCALL_THISCALL},
        {"float opImplConv(void)", asMETHODPR(zanAngle, operator float, () const, float), asCALL_THISCALL},
    };
    zanScriptAPI::RegisterMethods(engine, "zAngle", methods);
}

// ---------------------------------------------------------------------------------------------
// zPlane

void zanPlane_ObjectConstruct1(void *self) {
    new (self) zanPlane();
}

void zanPlane_ObjectConstruct2(float a, float b, float c, float d, void *self) {
    new (self) zanPlane(a, b, c, d);
}

// The points are handed on in the order the script gives them. Three vectors select this
// constructor, two select the one taking a normal and a point.
void zanPlane_ObjectConstruct3(const zanVec3 &p1, const zanVec3 &p2, const zanVec3 &p3, void *self) {
    new (self) zanPlane(p1, p2, p3);
}

void zanPlane_ObjectConstruct4(const zanVec3 &normal, const zanVec3 &point, void *self) {
    new (self) zanPlane(normal, point);
}

void zanPlane_ObjectConstructCopy(const zanPlane &other, void *self) {
    new (self) zanPlane(other);
}

// The constructors and methods name zVec3, so it must exist by now; zQuat and zAngle are not
// needed here.
void RegisterPlane(asIScriptEngine *engine) {
    zanScriptAPI::RegisterMathType<zanPlane>(engine, "zPlane");
    static const constructor_t constructors[] = {
        {"void f()", asFUNCTION(zanPlane_ObjectConstruct1)},
        {"void f(const float, const float, const float, const float)", asFUNCTION(zanPlane_ObjectConstruct2)},
        {"void f(const zVec3&in, const zVec3&in, const zVec3&in)", asFUNCTION(zanPlane_ObjectConstruct3)},
        {"void f(const zVec3&in, const zVec3&in)", asFUNCTION(zanPlane_ObjectConstruct4)},
        {"void f(const zPlane &in)", asFUNCTION(zanPlane_ObjectConstructCopy)},
    };
    RegisterConstructors(engine, "zPlane", constructors);
    // Normal is bound twice: a const zPlane gives a read-only reference, another one a reference
    // the script can write through. Dot is told apart by its argument, a vector or a plane.
    // PointOnSide is declared to return an int and not EnumPlaneSide, so this table can be
    // registered before the enum exists.
    static const method_t methods[] = {
        {"const zVec3 &Normal(void) const", asMETHODPR(zanPlane, Normal, () const, const zanVec3 &),
         asCALL_THISCALL},
        {"zVec3 &Normal(void)", asMETHODPR(zanPlane, Normal, (), zanVec3 &), asCALL_THISCALL},
        {"float Dot(const zVec3&in) const", asMETHODPR(zanPlane, Dot, (const zanVec3 &) const, float),
         asCALL_THISCALL},
        {"float Dot(const zPlane&in) const", asMETHODPR(zanPlane, Dot, (const zanPlane &) const, float),
         asCALL_THISCALL},
        {"float Distance(const zVec3&in) const", asMETHOD(zanPlane, Distance), asCALL_THISCALL},
        {"float ToYaw(void) const", asMETHOD(zanPlane, ToYaw), asCALL_THISCALL},
        {"bool IsFacing(const float) const", asMETHOD(zanPlane, IsFacing), asCALL_THISCALL},
        {"const int PointOnSide(const zVec3&in) const", asMETHOD(zanPlane, PointOnSide), asCALL_THISCALL},
    };
    zanScriptAPI::RegisterMethods(engine, "zPlane", methods);
}

// The enum has to be registered before its values. These come from the C++ constants, so a change
// to those reaches scripts without an edit here.
void RegisterPlaneSides(asIScriptEngine *engine) {
    engine->RegisterEnum("EnumPlaneSide");
    engine->RegisterEnumValue("EnumPlaneSide", "PSIDE_FRONT", PSIDE_FRONT);
    engine->RegisterEnumValue("EnumPlaneSide", "PSIDE_BACK", PSIDE_BACK);
    engine->RegisterEnumValue("EnumPlaneSide", "PSIDE_ON", PSIDE_ON);
}

} // namespace

// The calls follow the dependencies between declarations: zVec3 before Math, because of vecZero,
// and before zQuat and zPlane, whose constructors take vectors; zQuat before the rotations and
// before ToQuat, which returns one. A new type belongs after the types its declarations name.
// Meant to run once per engine, since a type name that is already taken is refused.
void zanScriptObjMath::Init(asIScriptEngine *engine) {
    RegisterVector(engine);
    RegisterMathFunctions(engine);
    RegisterQuaternion(engine);
    RegisterVectorRotations(engine);
    RegisterQuaternionComponents(engine);
    // ToQuaternion under its second name.
    engine->RegisterObjectMethod("zVec3", "zQuat ToQuat(void) const",
                                 asMETHODPR(zanVec3, ToQuat, () const, zanQuat), asCALL_THISCALL);
    // Names neither zVec3 nor zQuat in its declarations, so its place among these calls is free.
    RegisterAngle(engine);
    RegisterPlane(engine);
    RegisterPlaneSides(engine);
}

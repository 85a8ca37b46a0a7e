// The script math, computed by scripts on an engine registered as the script host registers it and
// compared bit for bit with the engine's own math for the same inputs: vectors, quaternions,
// angles, planes and the Math namespace, values returned by value through native calls, the
// index checks and the constants scripts may assign.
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
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A value as the bits of its floats, so that equal means bit for bit and a failure prints them.
template <class T> std::array<uint32_t, sizeof(T) / sizeof(float)> Bits(const T &value) {
    // The array holds one word per float, so a T of three floats gives three words. T must be flat
    // and its size a multiple of four, since the division rounds down while memcpy copies all of
    // sizeof(T). Comparing words tells -0.0 from 0.0 and lets a NaN equal itself, which a float
    // comparison would not.
    std::array<uint32_t, sizeof(T) / sizeof(float)> bits{};
    memcpy(bits.data(), &value, sizeof(T));
    return bits;
}

// Each test gets a fresh engine, context and message buffer. Run compiles a snippet into a
// function and executes it; Float, Int and Value call Run and then read the result out of the
// context, where it stays only until the next Run prepares the context again.
class ScriptMath : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        ASSERT_NE(nullptr, engine);
        // The value 2 makes the script compiler treat warnings as errors, so a snippet that merely
        // warns fails its Build.
        engine->SetEngineProperty(asEP_COMPILER_WARNINGS, 2);
        // Installed before the registration, so that a declaration the engine rejects leaves its
        // text in messages, and the check after Register stops the test with that text.
        engine->SetMessageCallback(asFUNCTION(Message), &messages, asCALL_CDECL);
        zanScriptAPI::Register(engine);
        ASSERT_EQ("", messages);
        context = engine->CreateContext();
    }
    void TearDown() override {
        // The context goes first because it belongs to the engine that is shut down next.
        context->Release();
        engine->ShutDownAndRelease();
    }

    // Appends instead of replacing, so messages holds the output of all builds in the test so far.
    // The receiving string arrives through param, which is the address SetUp gave to
    // SetMessageCallback.
    static void Message(const asSMessageInfo *message, void *param) {
        *static_cast<std::string *>(param) += std::to_string(message->row) + ": " + message->message + "\n";
    }

    // Builds "<type> test() { <body> }" and runs it; the context's result.
    int Run(const std::string &type, const std::string &body) {
        // The body starts on the first row of the section, so the row numbers that Message writes
        // count from the line with the opening brace.
        const std::string code = type + " test() { " + body + " }";
        // asGM_ALWAYS_CREATE replaces the module of the previous snippet, so each Run starts
        // without earlier functions or script globals. What is registered on the engine itself,
        // such as Math::pi, is not part of the module and keeps its value from one Run to the
        // next.
        asIScriptModule *module = engine->GetModule("test", asGM_ALWAYS_CREATE);
        module->AddScriptSection("snippet", code.c_str(), code.size());
        // The -1 matches no execution state (asEXECUTION_FINISHED is 0), so a caller that compares
        // the result fails as well and does not read a stale value as a success.
        if (module->Build() < 0) {
            ADD_FAILURE() << code << "\n" << messages;
            return -1;
        }
        // Index 0 is test(), the only function in the module. Prepare also drops the result of the
        // previous run, so objects returned by it must have been copied by then.
        context->Prepare(module->GetFunctionByIndex(0));
        return context->Execute();
    }

    float Float(const std::string &body) {
        // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed run the number returned means nothing, but the failure
        // is already recorded with its snippet.
        EXPECT_EQ(asEXECUTION_FINISHED, Run("float", body)) << body;
        return context->GetReturnFloat();
    }

    int Int(const std::string &body) {
        EXPECT_EQ(asEXECUTION_FINISHED, Run("int", body)) << body;
        // The context hands back the raw 32 bits as unsigned; the cast restores the sign of a
        // negative int.
        return static_cast<int>(context->GetReturnDWord());
    }

    // A value type the script returns, e.g. Value<zanVec3>("zVec3", "return zVec3(1, 2, 3);").
    template <class T> T Value(const char *type, const std::string &body) {
        T value;
        if (Run(type, body) == asEXECUTION_FINISHED) {
            // The context owns the returned object and frees it at the next Prepare, so its bytes
            // are copied out here. That is only right for types made of plain floats; the zStr
            // test reads its result in place instead.
            memcpy(&value, context->GetReturnObject(), sizeof(T));
        } else {
            ADD_FAILURE() << body;
        }
        return value;
    }

    asIScriptEngine *engine = nullptr;
    asIScriptContext *context = nullptr;
    // Filled by Message through a pointer to this member, and printed when a snippet does not
    // build.
    std::string messages;
};

// Only compiling and finishing count here; the values are compared in the tests below. The const c
// beside the plain v and w matters, because it selects the const forms of Lerp and of the index
// operator.
TEST_F(ScriptMath, EveryMemberCompilesAsDeclared) {
    // One build that reaches every registered member, with warnings as errors.
    EXPECT_EQ(asEXECUTION_FINISHED, Run("void", R"(
        zVec3 v(1, 2, 3);
        zVec3 u = v;
        zVec3 w;
        const zVec3 c(1, 1, 1);
        float f = v.Dot(u) + v.Unit() + v.UnitSq() + v.Distance(u) + v.DistanceSq(u) + v.ToYaw() + v.ToPitch();
        zStr s = v.ToString();
        v.Normalize().Cross(u);
        w.Clear();
        w.Set(1, 2, 3);
        w = c.Lerp(u, 0.5f);
        w.Lerp(u, 0.5f).Project(u, 1).Reflect(u, 1).Randomize(0.5f).CubicCurve(u, 0.5f, v);
        w.QuadraticCurve(u, 0.5f, v, c);
        w = v + u - (-v) * u * 2.0f / u / 2.0f;
        w += u;
        w -= u;
        w *= u;
        w *= 2.0f;
        w /= u;
        w[1] = c[2];
        zQuat q;
        zQuat q2(1, 0, 0, 1);
        zQuat q3(1, v);
        zQuat q4(0.1f, 0.2f, 0.3f);
        zQuat q5(q4);
        q = (q2 + q3 - q4) * q5;
        q.Normalize();
        q.x = q.y + q.z + q.w;
        w = v * q;
        w *= q;
        q = c.ToQuaternion() * c.ToQuat();
        zAngle a;
        zAngle b(1.0f);
        zAngle d(b);
        a = b + 0.5f - 0.25f + d - d;
        a += 0.5f;
        a -= 0.5f;
        a += b;
        a -= b;
        a = 1.0f;
        a = -b;
        f += a.Diff(0.5f) + a.Diff(b) + a.Interpolate(1.0f, 0.5f) + a;
        zPlane p;
        zPlane p2(0, 0, 1, 2);
        zPlane p3(v, u, c);
        zPlane p4(v, u);
        zPlane p5(p4);
        p = p2;
        p.Normal() = c;
        f += p.Dot(v) + p.Dot(p3) + p.Distance(v) + p.ToYaw() + p5.Normal().x;
        bool facing = p.IsFacing(f);
        int side = p.PointOnSide(v) + PSIDE_FRONT + PSIDE_BACK + PSIDE_ON;
        f += Math::Sin(f) + Math::Cos(f) + Math::Tan(f) + Math::ATan2(f, 1) + Math::Fabs(f) + Math::ACos(0.5f);
        f += Math::Sqrt(2) + Math::Abs(-2) + Math::Ceil(f) + Math::Floor(f) + Math::Log(2) + Math::Pow(2, 3);
        f += Math::Deg2Rad(1) + Math::Rad2Deg(1) + Math::InvSqrt(2) + Math::IncMax(1, 1, 1);
        f += Math::SysRand() + Math::Rand() + Math::RandByte() + Math::RandMax(3) + Math::NLerp(0, 1, 2);
        f += Math::Accelerate(1, 1, 1) + Math::RandFloat() + Math::RandCFloat() + Math::RandRange(0, 1);
        Math::Clamp(f, 0, 1);
        f += Math::Lerp(0, 1, f) + Math::CosTween(f) + Math::CosArc(f) + Math::SmoothStep(0, 1, f);
        f += Math::HermiteBlend(1, 1, f) + Math::Min(f, 1) + Math::Max(f, 1) + Math::pi + Math::vecZero.x;
    )")) << messages;
    // Catches messages that did not stop the build.
    EXPECT_EQ("", messages);
}

// The table the Math functions and the scalar results of the types compute, script against engine.
TEST_F(ScriptMath, ScalarResultsEqualTheEngineBitForBit) {
    struct Case {
        // A bare expression: the loop wraps it in "return ...;" inside a function that returns
        // float, so the zAngle rows also go through the angle's implicit conversion to float.
        const char *expression;
        float engine;
    };
    const zanAngle three(3.0f);
    // Literals stand where the answer is known exactly, engine calls elsewhere. Ceil(1.2) is 2 and
    // Floor(-1.2) is -2, so their sum is 0. ACos(2) lies outside the domain and gives the same 0
    // as ACos(1). Fabs(-0.0f) must clear the sign bit, which only a comparison of bits can see.
    // The angle 4 becomes about -2.283.
    const Case cases[] = {
        // Lengths carry the fast inverse square root's error, exactly as the engine's do.
        {"zVec3(3, 4, 0).Unit()", zanVec3(3, 4, 0).Unit()},
        {"zVec3(3, 4, 0).Distance(zVec3(0, 0, 1))", zanVec3(3, 4, 0).Distance(zanVec3(0, 0, 1))},
        {"zVec3(3, 4, 0).DistanceSq(zVec3(0, 0, 1))", zanVec3(3, 4, 0).DistanceSq(zanVec3(0, 0, 1))},
        {"zVec3(1, -2, 0.5f).Dot(zVec3(0.25f, 3, 7))", zanVec3(1, -2, 0.5f).Dot(zanVec3(0.25f, 3, 7))},
        {"zVec3(0.3f, 0.9f, 0).ToYaw()", zanVec3(0.3f, 0.9f, 0).ToYaw()},
        {"zVec3(0.3f, 0.9f, 0.4f).ToPitch()", zanVec3(0.3f, 0.9f, 0.4f).ToPitch()},
        {"zVec3(0, 0, -2).ToPitch()", zanVec3(0, 0, -2).ToPitch()},
        {"zVec3(1, 2, 3)[2]", 3.0f},
        {"Math::ACos(1.0f)", 0.0f},
        {"Math::ACos(2.0f)", 0.0f},
        {"Math::ACos(-1.0f)", zanMath::pi},
        {"Math::ACos(0.3f)", zanMath::FastACos(0.3f)},
        {"Math::Accelerate(-10, -1, 5)", -5.0f},
        {"Math::Accelerate(10, 1, 5)", 5.0f},
        {"Math::Accelerate(-2, 1, 5)", -0.5f},
        {"Math::Accelerate(0.3f, -0.2f, 1)", zanMath::Accelerate(0.3f, -0.2f, 1)},
        {"Math::Sqrt(2)", zanMath::Sqrt(2)},
        {"Math::InvSqrt(10)", zanMath::InvSqrt(10)},
        {"Math::Sin(0.7f) + Math::Cos(0.7f) + Math::Tan(0.7f)",
         zanMath::Sin(0.7f) + zanMath::Cos(0.7f) + zanMath::Tan(0.7f)},
        {"Math::ATan2(1, -2)", zanMath::ATan2(1, -2)},
        {"Math::Fabs(-0.0f)", 0.0f},
        {"Math::Ceil(1.2f) + Math::Floor(-1.2f)", 0.0f},
        {"Math::Log(3) + Math::Pow(2, 0.5f)", zanMath::Log(3) + zanMath::Pow(2, 0.5f)},
        {"Math::Deg2Rad(30) + Math::Rad2Deg(0.5f)", zanMath::Deg2Rad(30) + zanMath::Rad2Deg(0.5f)},
        {"Math::IncMax(0.9f, 0.3f, 1)", zanMath::IncMax(0.9f, 0.3f, 1)},
        {"Math::NLerp(2, 0.1f, 1)", zanMath::NLerp(2, 0.1f, 1)},
        {"Math::Lerp(2, 4, 0.3f)", zanMath::Lerp(2, 4, 0.3f)},
        {"Math::CosTween(0.3f) + Math::CosArc(0.3f)", zanMath::CosTween(0.3f) + zanMath::CosArc(0.3f)},
        {"Math::SmoothStep(1, 3, 1.7f)", zanMath::SmoothStep(1, 3, 1.7f)},
        {"Math::HermiteBlend(0.5f, 2, 0.3f)", zanMath::HermiteBlend(0.5f, 2, 0.3f)},
        {"Math::Min(1, 2) + Math::Max(1, 2)", 3.0f},
        {"Math::pi", zanMath::pi},
        // Angles: 4 holds 4 - 2pi, and 3 + 1 wraps the same way.
        {"zAngle(4.0f)", 4.0f - zanAngle::wrapTwoPi},
        {"zAngle(3.0f) + 1.0f", 4.0f - zanAngle::wrapTwoPi},
        {"zAngle(3.0f) - 7.0f", three - 7.0f},
        {"-zAngle(-3.0f)", -zanAngle(-3.0f)},
        {"zAngle(3.0f) - zAngle(-3.0f)", three - zanAngle(-3.0f)},
        {"zAngle(3.0f).Diff(-3.0f)", three.Diff(-3.0f)},
        {"zAngle(3.0f).Diff(zAngle(-3.0f))", three.Diff(zanAngle(-3.0f))},
        {"zAngle(3.0f).Interpolate(-3.0f, 0.5f)", three.Interpolate(-3.0f, 0.5f)},
        {"zPlane(zVec3(0, 0, 1), zVec3(0, 0, 2)).Distance(zVec3(5, 5, 3))", 1.0f},
        {"zPlane(0.6f, 0.8f, 0, 1).ToYaw()", zanPlane(0.6f, 0.8f, 0, 1).ToYaw()},
        {"zPlane(1, 2, 3, 4).Dot(zPlane(0.5f, 0.25f, 2, 9))",
         zanPlane(1, 2, 3, 4).Dot(zanPlane(0.5f, 0.25f, 2, 9))},
    };
    for (const Case &c : cases) {
        // Failures print the two floats as integers, so the message adds the expression and the
        // engine's value in readable form.
        EXPECT_EQ(std::bit_cast<uint32_t>(c.engine),
                  std::bit_cast<uint32_t>(Float(std::string("return ") + c.expression + ";")))
            << c.expression << " (engine " << c.engine << ")";
    }
}

// Values returned by value through native calls come back from the SSE registers on x86-64: the
// type's flags must tell the script engine so, or the components arrive scrambled.
TEST_F(ScriptMath, VectorsEqualTheEngineBitForBit) {
    struct Case {
        const char *body;
        zanVec3 engine;
    };
    // These three are repeated as script text in abc below, and the two sets must stay equal or
    // the rows compare different inputs. They are const, so the calls that change a vector in
    // place work on copies.
    const zanVec3 a(1, 2, 3);
    const zanVec3 b(0.5f, -4, 0.25f);
    const zanVec3 c(-1, 0.5f, 2);
    // Called on a variable, Lerp changes it, so the expected value is the copy after the call. The
    // copies below are made for the same reason: each one takes a single in-place operation, or a
    // short chain in the order the script row uses.
    zanVec3 lerped = a;
    lerped.Lerp(b, 0.25f);
    zanVec3 normalized = a;
    normalized.Normalize();
    zanVec3 projected = a;
    projected.Project(b, 0.5f);
    zanVec3 reflected = a;
    reflected.Reflect(b, 0.5f);
    zanVec3 cubic = a;
    cubic.CubicCurve(b, 0.3f, c);
    zanVec3 quadratic = a;
    quadratic.QuadraticCurve(b, 0.3f, c, a);
    const zanQuat quarterTurnZ(zanMath::pi * 0.5f, 0, 0, 1);
    zanVec3 turned = a;
    turned *= zanQuat(0.4f, b);
    zanVec3 scaled = a;
    scaled *= 2.5f;
    scaled /= b;
    // Put in front of each row's body, so a row that changes a, b or c does not affect the next
    // one. The script's a is not const, which lets the in-place methods and the assignment
    // operators apply to it.
    const std::string abc = "zVec3 a(1, 2, 3); zVec3 b(0.5f, -4, 0.25f); zVec3 c(-1, 0.5f, 2); ";
    // The row a + b - c works out as (1.5, -2, 3.25) minus (-1, 0.5, 2), which is (2.5, -2.5,
    // 1.25). Two rows fix edge cases: normalizing a zero vector leaves it zero, and a default
    // zVec3 with only v[1] set is (0, 2, 0), so the default constructor must clear the components.
    const Case cases[] = {
        {"return a.Cross(b);", a.Cross(b)},
        {"return a + b - c;", a + b - c},
        {"return -a;", -a},
        {"return a * b;", a * b},
        {"return a * 2.5f / 0.3f;", a * 2.5f / 0.3f},
        {"return a / b;", a / b},
        {"a *= 2.5f; a /= b; return a;", scaled},
        {"a += b; a -= c; a *= c; return a;", ((zanVec3(a) += b) -= c) *= c},
        // On a variable Lerp blends in place; on a constant it gives the blend.
        {"const zVec3 k(1, 2, 3); return k.Lerp(b, 0.25f);", a.Lerp(b, 0.25f)},
        {"zVec3 r = a.Lerp(b, 0.25f); return a;", lerped},
        {"return a.Normalize();", normalized},
        {"return zVec3().Normalize();", zanVec3()},
        {"return a.Project(b, 0.5f);", projected},
        {"return a.Reflect(b, 0.5f);", reflected},
        {"return a.CubicCurve(b, 0.3f, c);", cubic},
        {"return a.QuadraticCurve(b, 0.3f, c, zVec3(1, 2, 3));", quadratic},
        // X turned by a quarter turn about Z comes out along -Y.
        {"return zVec3(1, 0, 0) * zQuat(Math::pi * 0.5f, 0, 0, 1);", zanVec3(1, 0, 0) * quarterTurnZ},
        {"a *= zQuat(0.4f, b); return a;", turned},
        {"a.Set(4, 5, 6); return a;", zanVec3(4, 5, 6)},
        {"a.Clear(); return a;", zanVec3()},
        {"zVec3 v; v[1] = 2.0f; return v;", zanVec3(0, 2, 0)},
        {"return Math::vecZero;", zanVec3::vecZero},
    };
    for (const Case &t : cases) {
        EXPECT_EQ(Bits(t.engine), Bits(Value<zanVec3>("zVec3", abc + t.body))) << t.body;
    }
    // The rows above would still agree if both sides turned the wrong way, so this one is checked
    // against the known direction. The tolerance is needed because the cosine and sine of a float
    // angle near pi / 2 leave a small remainder.
    const zanVec3 minusY =
        Value<zanVec3>("zVec3", "return zVec3(1, 0, 0) * zQuat(Math::pi * 0.5f, 0, 0, 1);");
    EXPECT_NEAR(0.0f, minusY.x, 1e-6f);
    EXPECT_NEAR(-1.0f, minusY.y, 1e-6f);
    EXPECT_NEAR(0.0f, minusY.z, 1e-6f);
}

TEST_F(ScriptMath, RandomDrawsFollowTheGameGenerator) {
    struct Case {
        const char *body;
        // A function and not a value, because the draw has to happen after the loop has seeded the
        // generator. A value would be drawn while the table is being built. The lambdas capture
        // nothing, so they convert to this plain pointer.
        float (*engine)();
    };
    static const Case cases[] = {
        {"return Math::RandFloat();", zanRand::Float},
        {"return Math::RandCFloat();", zanRand::CFloat},
        {"return Math::RandRange(2, 5);", [] { return zanRand::Range(2, 5); }},
        {"return float(Math::Rand() + Math::RandByte() + Math::RandMax(7));",
         [] {
             // The script's operands are evaluated left to right.
             const int r = zanRand::Int();
             // Drawn in statements of their own because C++ does not fix the order in which the
             // operands of + are evaluated. With r and b already taken, Max(7) is the third draw,
             // as in the script.
             const int b = zanRand::Byte();
             return static_cast<float>(r + b + zanRand::Max(7));
         }},
    };
    for (const Case &c : cases) {
        // Script and engine draw from the same generator, so it is seeded before each side. The
        // script's result is stored first; drawing both from one seeding would give the second
        // side the later numbers of the sequence.
        zanRand::SetSeed(41);
        const float script = Float(c.body);
        zanRand::SetSeed(41);
        EXPECT_EQ(std::bit_cast<uint32_t>(c.engine()), std::bit_cast<uint32_t>(script)) << c.body;
    }
    zanRand::SetSeed(41);
    const zanVec3 script = Value<zanVec3>("zVec3", "zVec3 v(1, 2, 3); return v.Randomize(0.5f);");
    zanRand::SetSeed(41);
    EXPECT_EQ(Bits(zanVec3(1, 2, 3).Randomize(0.5f)), Bits(script));
    // SysRand is held only to its range, 0 to 32767 inclusive, and not to a seeded value.
    const int system = Int("return Math::SysRand();");
    EXPECT_GE(system, 0);
    EXPECT_LE(system, 32767);
}

TEST_F(ScriptMath, QuaternionsEqualTheEngineBitForBit) {
    struct Case {
        const char *body;
        zanQuat engine;
    };
    zanQuat normalized = zanQuat(0.5f, 1, 2, 3);
    normalized.Normalize();
    // Mirrors the last row: y and z keep what the default constructor gave them while x and w are
    // overwritten. The script row then copies q into r, so the copy is covered too.
    zanQuat components;
    components.x = 1;
    components.w = 0;
    // Order matters in the product row, since quaternion multiplication does not commute. The
    // script offers both ToQuaternion and ToQuat, and both are compared with the engine's ToQuat.
    // Three floats are angles, so three zeros give the identity.
    const Case cases[] = {
        // Four floats are an angle and an axis, not the components.
        {"return zQuat(Math::pi, 0, 0, 1);", zanQuat(zanMath::pi, 0, 0, 1)},
        {"return zQuat();", zanQuat::identity},
        {"return zQuat(0, 0, 0);", zanQuat::identity},
        {"return zVec3(0, 0, 0).ToQuat();", zanQuat::identity},
        {"return zQuat(0.3f, -0.7f, 1.1f);", zanQuat(0.3f, -0.7f, 1.1f)},
        {"zVec3 axis(1, 1, 0); return zQuat(0.8f, axis);", zanQuat(0.8f, zanVec3(1, 1, 0))},
        {"return zQuat(0.5f, 1, 2, 3).Normalize();", normalized},
        {"return zQuat(0.3f, 0, 0, 1) * zQuat(0.2f, 1, 0, 0);",
         zanQuat(0.3f, 0, 0, 1) * zanQuat(0.2f, 1, 0, 0)},
        {"return zQuat(0.3f, 0, 0, 1) + zQuat(0.2f, 1, 0, 0) - zQuat();",
         zanQuat(0.3f, 0, 0, 1) + zanQuat(0.2f, 1, 0, 0) - zanQuat()},
        {"return zVec3(1, 2, 0.5f).ToQuaternion();", zanVec3(1, 2, 0.5f).ToQuat()},
        {"zQuat q; q.x = 1; q.w = 0; zQuat r = q; return r;", components},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Bits(c.engine), Bits(Value<zanQuat>("zQuat", c.body))) << c.body;
    }
    // A half turn checked by its components: the quaternion stores half the angle, so z is sin(pi
    // / 2) = 1 and w is cos(pi / 2). In float that cosine is not exactly 0, hence the comparison
    // of w with std::cos. The plain comparison of x accepts a zero of either sign.
    const zanQuat halfTurn = Value<zanQuat>("zQuat", "return zQuat(Math::pi, 0, 0, 1);");
    EXPECT_EQ(Bits(zanQuat(zanMath::pi, 0, 0, 1)), Bits(halfTurn));
    EXPECT_EQ(0.0f, halfTurn.x);
    EXPECT_EQ(1.0f, halfTurn.z);
    EXPECT_EQ(std::bit_cast<uint32_t>(std::cos(zanMath::pi * 0.5f)), std::bit_cast<uint32_t>(halfTurn.w));
}

TEST_F(ScriptMath, AnglesAndPlanes) {
    // Adding 1 to 3 passes pi and wraps to about -2.283; subtracting -2.5 then gives about 0.217,
    // which needs no wrap. The engine angle below must take the same steps in the same order to
    // round alike.
    const zanAngle scriptAngle =
        Value<zanAngle>("zAngle", "zAngle a(3.0f); a += 1.0f; a -= zAngle(-2.5f); return a;");
    zanAngle engineAngle(3.0f);
    engineAngle += 1.0f;
    engineAngle -= zanAngle(-2.5f);
    EXPECT_EQ(Bits(engineAngle), Bits(scriptAngle));

    struct Case {
        const char *point;
        int side;
    };
    // The plane faces +Z and passes through z = 2, so heights 3, 2 and 1 fall in front, on it and
    // behind.
    static const Case sides[] = {{"3", PSIDE_FRONT}, {"2", PSIDE_ON}, {"1", PSIDE_BACK}};
    for (const Case &c : sides) {
        EXPECT_EQ(c.side,
                  Int(std::string("return zPlane(zVec3(0,0,1), zVec3(0,0,2)).PointOnSide(zVec3(0,0,") +
                      c.point + "));"))
            << c.point;
    }
    // Evaluated inside the script, so it is the registered constants that are held to 0, 1 and 2,
    // and not only the names the C++ side uses.
    EXPECT_EQ(1, Int("return PSIDE_FRONT == 0 && PSIDE_BACK == 1 && PSIDE_ON == 2 ? 1 : 0;"));

    // The order of the points decides which way the plane faces, so the script must list them in
    // this same order.
    const zanVec3 p1(0, 0, 1);
    const zanVec3 p2(3, 0, 1);
    const zanVec3 p3(0, 5, 2);
    EXPECT_EQ(
        Bits(zanPlane(p1, p2, p3)),
        Bits(Value<zanPlane>("zPlane", "return zPlane(zVec3(0, 0, 1), zVec3(3, 0, 1), zVec3(0, 5, 2));")));
    // The writable normal is the plane's own.
    EXPECT_EQ(
        Bits(zanPlane(0, 1, 0, 4)),
        Bits(Value<zanPlane>("zPlane", "zPlane p(1, 0, 0, 4); p.Normal() = zVec3(0, 1, 0); return p;")));
    // For a plane whose normal is +Y, a yaw of pi counts as facing and a yaw of 0 does not. Both
    // answers are folded into one int.
    EXPECT_EQ(1, Int("zPlane p(0, 1, 0, 0); return p.IsFacing(Math::pi) && !p.IsFacing(0) ? 1 : 0;"));
}

TEST_F(ScriptMath, TextAndGenericDistance) {
    ASSERT_EQ(asEXECUTION_FINISHED, Run("zStr", "return zVec3(1, 2.5f, -3).ToString();"));
    // Reads the string where the context keeps it, so text is valid only until the context is
    // prepared again or released.
    const zanStackConst<zanStr> text(context->GetReturnObject());
    EXPECT_STREQ(zanVec3(1, 2.5f, -3).ToString().c_str(), text->c_str());
    // Fixes the format itself: six decimals, separated by single spaces.
    EXPECT_STREQ("1.000000 2.500000 -3.000000", text->c_str());
}

TEST_F(ScriptMath, AnIndexOutsideTheVectorRaisesAnException) {
    // The bodies cover the plain and the const operator, reading and writing. Index 3 is the first
    // one past the end, and 0xffffffff would be -1 as a signed int, which a check of the upper
    // bound alone would let through.
    for (const char *body : {"zVec3 v; return v[5];", "const zVec3 v; return v[5];",
                             "zVec3 v; v[3] = 1; return 0;", "zVec3 v; uint i = 0xffffffff; return v[i];"}) {
        ASSERT_EQ(asEXECUTION_EXCEPTION, Run("float", body)) << body;
        // The exception text belongs to the last execution, so it is read before the next snippet
        // is prepared.
        EXPECT_STREQ("zVec3 index out of range", context->GetExceptionString()) << body;
    }
}

// Stepping 2pi off a huge angle would take for ever; the wrap reduces it at once.
TEST_F(ScriptMath, AHugeAngleWrapsAtOnce) {
    // A steady clock, so a change of the system time cannot affect the limit. The five seconds
    // also include building the snippet.
    const auto start = std::chrono::steady_clock::now();
    // Construction, assignment and += each get a huge value. Floats near 1e30 lie so far apart
    // that 1e30 - 2pi rounds back to 1e30, so a loop of subtractions would never end.
    const float wrapped = Float("zAngle a(1e30f); a = 3e38f; a += 1e9f; return a;");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    zanAngle engineAngle(1e30f);
    engineAngle = 3e38f;
    engineAngle += 1e9f;
    EXPECT_EQ(std::bit_cast<uint32_t>(float(engineAngle)), std::bit_cast<uint32_t>(wrapped));
    // The product overflows to infinity, which has no remainder to keep; the angle becomes 0.
    EXPECT_EQ(0.0f, Float("float inf = 1e30f * 1e30f; return zAngle(inf);"));
}

// The declared constants are the scripts' own copies: assigning one (the declarations allow it)
// changes neither the engine's constant nor crashes on its read-only memory.
TEST_F(ScriptMath, ScriptsMayAssignTheConstants) {
    // The snippet puts the old value back before returning, because the constant lives on the
    // engine and the next Run would otherwise still see 3.
    EXPECT_EQ(3.0f,
              Float("float was = Math::pi; Math::pi = 3; float now = Math::pi; Math::pi = was; return now;"));
    EXPECT_EQ(std::bit_cast<uint32_t>(zanMath::pi), std::bit_cast<uint32_t>(Float("return Math::pi;")));
    // Restored for the same reason: later snippets on this engine share the same vecZero.
    EXPECT_EQ(2.0f, Float("Math::vecZero.y = 2; float y = Math::vecZero.y; Math::vecZero.y = 0; return y;"));
    EXPECT_EQ(0.0f, zanVec3::vecZero.y);
}

// The first parameter is an output reference: the script engine hands the function a temporary of
// its own, never the variable, and leaves in it whatever an earlier call left on its stack. The
// variable ends at a bound, the same one for any earlier value and any stack.
TEST_F(ScriptMath, ClampSetsItsOutputToABound) {
    struct Case {
        const char *body;
        float expected;
    };
    // In these rows the result is the smaller of the two bounds, even for 1.5, which already lies
    // between 1 and 2, and for the swapped bounds 2 and 1. The last two rows use very wide bounds,
    // so that a leftover such as 7.5 would lie inside them and show up as the result if it were
    // used.
    static const Case cases[] = {
        {"float x = 5; Math::Clamp(x, 1, 2); return x;", 1.0f},
        {"float x = 1.5f; Math::Clamp(x, 1, 2); return x;", 1.0f},
        {"float x = 0.5f; Math::Clamp(x, -2, -1); return x;", -2.0f},
        {"float x = 0.5f; Math::Clamp(x, 2, 1); return x;", 1.0f},
        // Stack slots that earlier code filled.
        {"float a = 7.5f; float b = a * 3; float x = 5; Math::Clamp(x, -1e9f, 1e9f); return x;", -1e9f},
        {"float x = 5; { float y = 3.25f; float z = y * 2; } Math::Clamp(x, -1e9f, 1e9f); return x;", -1e9f},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, Float(c.body)) << c.body;
    }
}

} // namespace

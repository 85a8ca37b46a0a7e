// The bounded sorts, searches and equality of script arrays against the add-on's own: on an engine
// of the test's own, the add-on's methods are also registered under "addon_" names, and each case
// runs once with the host's forms and once with the add-on's, giving the same elements in the
// same order, the same results and the same exceptions. (The add-on's order of equal objects is
// not stable past a few elements, nor with a callback: those cases compare the keys.) Where the add-on
// reads outside the array (a start past 2^31) or does nothing for a count that wraps, the host's
// forms raise "Index out of bounds". A sort of 100,000 elements in no order and an object sort
// whose comparison resizes the array come back as permutations of what they held.
#define AS_DEBIAN_LIB
#include "script/scriptArrayAddon.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The add-on's header names the engine outside the namespace the add-on was built in.
using AngelScript::asIScriptEngine;

// Helpers shared by the cases. handles() turns a negative number into a null handle and gives the
// others their index as id, so ids() shows the order of equal elements while vs() shows only their
// keys. randomInts(n, 100) yields -50 to 49, but randomCounts() stays within 0 to 49 and so never
// makes a null handle. unsigned() halves its elements because 4294967295 does not fit an int. The
// global seed makes each fresh module draw the same numbers. shared and sharedInts are global so
// that a comparison can reach the array being sorted.
const char *const commonScript = R"(
int calls = 0;
class K {
    int v; int id;
    K() {}
    K(int v, int id) { this.v = v; this.id = id; }
    int opCmp(const K &in o) const { calls++; return v - o.v; }
    bool opEquals(const K &in o) const { calls++; return v == o.v; }
}
class H { int v; int id; H() {} H(int v, int id) { this.v = v; this.id = id; } int opCmp(const H @o) const { return v - o.v; } }
class N { int v; }
class M { int opCmp(const M &in o) const { return 0; } int opCmp(const M @o) const { return 0; } }
class T { int opCmp(const T &in o) const { int[] a; a[5] = 1; return 0; } }
array<int> ids(array<K@> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(a[i] is null ? -1 : a[i].id); } return r; }
array<int> ids(array<K> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(a[i].id); } return r; }
array<int> vs(array<K> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(a[i].v); } return r; }
array<int> vs(array<K@> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(a[i] is null ? -1 : a[i].v); } return r; }
array<int> tens(array<int> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(a[i] / 10); } return r; }
array<int> ids(array<H> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(a[i].id); } return r; }
array<K@> handles(const array<int> &in v) { array<K@> r; for (uint i = 0; i < v.length(); i++) { if (v[i] < 0) { r.insertLast(null); } else { r.insertLast(K(v[i], i)); } } return r; }
array<K> values(const array<int> &in v) { array<K> r; for (uint i = 0; i < v.length(); i++) { r.insertLast(K(v[i], i)); } return r; }
uint seed = 7;
int next(int range) { seed = seed * 1103515245 + 12345; return int((seed >> 8) % uint(range)); }
array<int> randomInts(int n, int range) { array<int> r(n); for (int i = 0; i < n; i++) { r[i] = next(range) - range / 2; } return r; }
array<int> randomCounts(int n) { array<int> r(n); for (int i = 0; i < n; i++) { r[i] = next(50); } return r; }
array<K@> shared;
array<int> sharedInts;
bool emptying(const K@ &in a, const K@ &in b) { shared.resize(0); return a.v < b.v; }
bool rewriting(const K@ &in a, const K@ &in b) { @shared[0] = null; return a !is null && b !is null && a.v < b.v; }
bool growing(const int &in a, const int &in b) { sharedInts.insertLast(1); return a < b; }
bool byTens(const int &in a, const int &in b) { return a / 10 < b / 10; }
bool byValue(const K@ &in a, const K@ &in b) { return a.v < b.v; }
bool byValueDesc(const K &in a, const K &in b) { return a.v > b.v; }
array<int> numbers(array<int> @a) { return a; }
array<int> bytes(array<int8> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(a[i]); } return r; }
array<int> scaled(array<double> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(int(a[i] * 10)); } return r; }
array<int> flags(array<bool> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(a[i] ? 1 : 0); } return r; }
array<int> unsigned(array<uint> @a) { array<int> r; for (uint i = 0; i < a.length(); i++) { r.insertLast(int(a[i] >> 1)); } return r; }
)";

// The add-on's own methods, beside the host's under the add-on's names.
void RegisterAddonOriginals(asIScriptEngine *engine) {
    // One script declaration and the native method behind it; the two must agree in parameters and
    // constness, since the engine calls the pointer by what the declaration says.
    struct method_s {
        const char *declaration;
        asSFuncPtr function;
    };
    // SortAsc, SortDesc and Find are overloaded, so asMETHODPR picks each one by its full
    // signature. The less callback type and the template's T come from the array type's own
    // registration, which must therefore have run before. Equality is the one name that is not
    // simply the prefix and the host's name: Run() maps it to addon_equals.
    const method_s methods[] = {
        {"void addon_sortAsc()", asMETHODPR(CScriptArray, SortAsc, (), void)},
        {"void addon_sortAsc(uint, uint)", asMETHODPR(CScriptArray, SortAsc, (asUINT, asUINT), void)},
        {"void addon_sortDesc()", asMETHODPR(CScriptArray, SortDesc, (), void)},
        {"void addon_sortDesc(uint, uint)", asMETHODPR(CScriptArray, SortDesc, (asUINT, asUINT), void)},
        {"void addon_sort(const less &in, uint startAt = 0, uint count = uint(-1))",
         asMETHODPR(CScriptArray, Sort, (asIScriptFunction *, asUINT, asUINT), void)},
        {"int addon_find(const T&in if_handle_then_const) const",
         asMETHODPR(CScriptArray, Find, (void *) const, int)},
        {"int addon_find(uint, const T&in if_handle_then_const) const",
         asMETHODPR(CScriptArray, Find, (asUINT, void *) const, int)},
        {"bool addon_equals(const array<T>&in) const",
         asMETHODPR(CScriptArray, operator==, (const CScriptArray &) const, bool)},
    };
    // A fatal assertion in a helper leaves only the helper: after a refused declaration the
    // remaining ones are not registered, while SetUp() goes on and the test is already marked as
    // failed.
    for (const method_s &method : methods) {
        ASSERT_GE(
            engine->RegisterObjectMethod("array<T>", method.declaration, method.function, asCALL_THISCALL), 0)
            << method.declaration;
    }
}

// The builds' messages, for a case that does not build.
std::string messages;
// Appends one line per message, as "case (2): text". The text gathers across builds until Run()
// reports a failed one and clears it.
void OnMessage(const asSMessageInfo *message, void *) {
    messages +=
        std::string(message->section) + " (" + std::to_string(message->row) + "): " + message->message + "\n";
}

// What one run left behind, in a form that two runs can be compared by. values stays empty unless
// the run finished, so a case that raises is compared by its exception text alone.
struct outcome_s {
    std::vector<int> values;
    std::string exception; // empty when none
};

// Gives each test its own engine, carrying both sets of methods, and one context that all of the
// test's runs share. Run() is the only way in: it turns a script body into an outcome_s, once for
// each set of names.
class ScriptArrayWork : public testing::Test {
  protected:
    void SetUp() override {
        engine = asCreateScriptEngine();
        ASSERT_NE(nullptr, engine);
        // Set before the registrations, so that the engine's text about a refused declaration is
        // collected too.
        engine->SetMessageCallback(asFUNCTION(OnMessage), nullptr, asCALL_CDECL);
        // The host's header takes the engine under its global name, while the type here lives in
        // the AngelScript namespace. The cast changes only the name the compiler sees; it is the
        // same engine object. This call has to come before RegisterAddonOriginals(), which adds
        // methods to the array type it registers.
        zanScriptArrayAddon::Register(reinterpret_cast<::asIScriptEngine *>(engine));
        RegisterAddonOriginals(engine);
        context = engine->CreateContext();
    }
    void TearDown() override {
        // The context goes first because it holds on to the engine, whose shutdown is the last
        // step.
        context->Release();
        engine->ShutDownAndRelease();
    }

    // Builds the common script and a function "array<int> run()" of the body, with every
    // "$name" read as name (the host's forms) or addon_name (the add-on's).
    outcome_s Run(const std::string &body, bool addon) {
        std::string text = body;
        // Handles every marker in the body: "a.$sortAsc(1, 3)" becomes "a.addon_sortAsc(1, 3)" or
        // "a.sortAsc(1, 3)". The search can go on from the same position because neither
        // replacement contains a '$'.
        for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
            text.replace(at, 1, addon ? "addon_" : "");
        }
        // The add-on's equality is registered as addon_equals, so the name the first loop produced
        // is mapped once more. 14 is the length of "addon_opEquals"; the new name does not contain
        // the old one, so the loop ends. Host text has no such name and passes through unchanged.
        for (size_t at = text.find("addon_opEquals"); at != std::string::npos;
             at = text.find("addon_opEquals")) {
            text.replace(at, 14, "addon_equals");
        }
        // The flag discards an earlier module of the same name, so seed, shared and sharedInts
        // start from their initial values in every run. Without that, the add-on's run and the
        // host's would sort different random numbers.
        asIScriptModule *module = engine->GetModule(addon ? "addon" : "host", asGM_ALWAYS_CREATE);
        module->AddScriptSection("common", commonScript);
        // The wrapper's first line is row 1, so a build message for the case's body counts from
        // row 2.
        module->AddScriptSection("case", ("array<int> run() {\n" + text + "\n}\n").c_str());
        outcome_s outcome;
        // A body that does not build fails the test here, whatever the caller compares. The
        // messages are cleared so that the next failure shows its own, and the context has not
        // been touched yet.
        if (module->Build() < 0) {
            outcome.exception = "build failed";
            ADD_FAILURE() << messages;
            messages.clear();
            return outcome;
        }
        context->Prepare(module->GetFunctionByDecl("array<int> run()"));
        const int result = context->Execute();
        if (result == asEXECUTION_EXCEPTION) {
            outcome.exception = context->GetExceptionString();
        } else if (result == asEXECUTION_FINISHED) {
            // The returned array belongs to the context and lives only until Unprepare(), so its
            // elements are copied out here. The cast to int holds because run() is declared to
            // return array<int>.
            const CScriptArray *values = static_cast<const CScriptArray *>(context->GetReturnObject());
            for (asUINT i = 0; i < values->GetSize(); i++) {
                outcome.values.push_back(*static_cast<const int *>(values->At(i)));
            }
        } else {
            // Covers the results that are neither a finish nor an exception, such as a suspended
            // run or a negative error code, so that they cannot pass for an empty array.
            outcome.exception = "ended with " + std::to_string(result);
        }
        // Frees the return value and the context's hold on the function, leaving the context ready
        // for the next run. The exception text was copied into the outcome before this.
        context->Unprepare();
        return outcome;
    }

    asIScriptEngine *engine = nullptr;
    // Shared by all runs of a test, one after the other, never nested.
    asIScriptContext *context = nullptr;
};

TEST_F(ScriptArrayWork, TheBoundedFormsGiveWhatTheAddonGives) {
    struct Case {
        const char *name;
        const char *body;
    };
    // Each body runs under both names, and an exception counts as a result like any other. Some by
    // hand: sortAsc(1, 3) on 9 8 7 6 5 4 orders only indexes 1 to 3, giving 9 6 7 8 5 4. A stable
    // ascending sort of the keys 2 1 2 1 0 2 gives the ids 4 1 3 0 2 5. In "find", the results are
    // 1, 3, -1 and -1, as the two-argument form takes the start index first. A case whose equal
    // elements may come back in another order must return vs() or tens(), not ids().
    static const Case cases[] = {
        {"ints ascending", "array<int> a = {5, -3, 5, 0, 9, -3, 2}; a.$sortAsc(); return a;"},
        {"ints descending", "array<int> a = {5, -3, 5, 0, 9, -3, 2}; a.$sortDesc(); return a;"},
        {"a part ascending", "array<int> a = {9, 8, 7, 6, 5, 4}; a.$sortAsc(1, 3); return a;"},
        {"a part descending", "array<int> a = {1, 5, 2, 5, 3}; a.$sortDesc(1, 3); return a;"},
        {"a part up to the end", "array<int> a = {4, 3, 2, 1}; a.$sortAsc(2, 2); return a;"},
        {"a part of one", "array<int> a = {3, 1, 2}; a.$sortAsc(3, 1); a.$sortAsc(0, 0); return a;"},
        {"a part past the end", "array<int> a = {3, 1, 2}; a.$sortAsc(2, 2); return a;"},
        {"a start past the end", "array<int> a = {3, 1, 2}; a.$sortDesc(3, 2); return a;"},
        {"empty and single", "array<int> a; a.$sortAsc(); array<int> b = {4}; b.$sortDesc(); "
                             "b.insertLast(a.length()); return b;"},
        {"random ints", "array<int> a = randomInts(3000, 100); a.$sortAsc(); return a;"},
        {"random ints descending", "array<int> a = randomInts(3000, 1000000); a.$sortDesc(); return a;"},
        {"sorted and reversed runs", "array<int> a; for (int i = 0; i < 500; i++) { a.insertLast(i % 100 < "
                                     "50 ? i : 1000 - i); } a.$sortAsc(); return a;"},
        {"int8", "array<int8> a = {3, -1, 0, -128, 127}; a.$sortAsc(); return bytes(a);"},
        {"uint", "array<uint> a = {3, 4294967295, 0, 7, 2147483648}; a.$sortAsc(); return unsigned(a);"},
        {"bool", "array<bool> a = {true, false, true, false}; a.$sortDesc(); return flags(a);"},
        {"double", "array<double> a = {1.5, -2.0, 0.5, -0.25}; a.$sortDesc(); return scaled(a);"},
        {"value objects, stable", "array<K> a = values({2, 1, 2, 1, 0, 2}); a.$sortAsc(); return ids(a);"},
        {"value objects descending, stable",
         "array<K> a = values({2, 1, 2, 1, 0, 2}); a.$sortDesc(); return ids(a);"},
        {"handles with nulls", "array<K@> a = handles({3, -1, 1, -1, 3, 1}); a.$sortAsc(); return ids(a);"},
        {"handles with nulls descending",
         "array<K@> a = handles({3, -1, 1, -1, 3, 1}); a.$sortDesc(); return ids(a);"},
        {"many objects", "array<K> a = values(randomInts(600, 40)); a.$sortAsc(); return vs(a);"},
        {"opCmp taking a handle",
         "array<H> a = {H(2, 0), H(1, 1), H(2, 2), H(0, 3)}; a.$sortAsc(); return ids(a);"},
        {"no opCmp", "array<N> a(3); a.$sortAsc(); return {0};"},
        {"no opCmp, empty", "array<N> a; a.$sortDesc(); return {0};"},
        {"two opCmp", "array<M> a(2); a.$sortAsc(); return {0};"},
        {"an opCmp that raises", "array<T> a(6); a.$sortAsc(); return {a.length()};"},
        {"a callback", "array<int> a = {35, 12, 31, 17, 30, 5}; a.$sort(byTens); return tens(a);"},
        {"a callback on a part",
         "array<int> a = {50, 40, 30, 20, 10}; a.$sort(byTens, 1, 3); return tens(a);"},
        {"a callback with a count past the end",
         "array<int> a = {5, 4, 3, 2}; a.$sort(byTens, 1, 2000); return a;"},
        {"a callback from the end", "array<int> a = {3, 1}; a.$sort(byTens, 2); return a;"},
        {"a callback on an empty array", "array<int> a; a.$sort(byTens); return tens(a);"},
        {"a callback on handles", "array<K@> a = handles({4, 2, 4, 1, 2}); a.$sort(byValue); return vs(a);"},
        {"a callback on values", "array<K> a = values({4, 2, 4, 1, 2}); a.$sort(byValueDesc); return vs(a);"},
        {"a lambda",
         "array<int> a = randomInts(400, 50); a.$sort(function(x, y) { return x > y; }); return a;"},
        {"find",
         "array<int> a = {1, 2, 3, 2}; return {a.$find(2), a.$find(2, 2), a.$find(7), a.$find(9, 1)};"},
        {"find objects", "array<K> a = values({1, 5, 3, 5}); K k(5, 9); return {a.$find(k), a.$find(2, k), "
                         "a.$find(K(8, 0))};"},
        {"find handles with nulls", "array<K@> a = handles({-1, 3, -1, 4}); K k(4, 9); K@ none; return "
                                    "{a.$find(k), a.$find(none), a.$find(1, none)};"},
        {"find without opEquals", "array<N> a(2); N n; return {a.$find(n)};"},
        {"equality",
         "array<int> a = {1, 2}; array<int> b = {1, 2}; array<int> c = {2, 1}; array<int> d = {1}; "
         "return {a.$opEquals(b) ? 1 : 0, a.$opEquals(c) ? 1 : 0, a.$opEquals(d) ? 1 : 0};"},
        {"equality of objects",
         "array<K@> a = handles({1, -1}); array<K@> b = handles({1, -1}); array<K@> c = handles({-1, 1}); "
         "return {a.$opEquals(b) ? 1 : 0, a.$opEquals(c) ? 1 : 0};"},
        {"equality without opEquals", "array<N> a(2); array<N> b(2); array<N> e; array<N> f; "
                                      "return {a.$opEquals(b) ? 1 : 0, e.$opEquals(f) ? 1 : 0};"},
    };
    for (const Case &c : cases) {
        const outcome_s addon = Run(c.body, true);
        const outcome_s host = Run(c.body, false);
        // Two failed builds would compare as equal below; this check names the case they belong
        // to.
        EXPECT_NE("build failed", addon.exception) << c.name;
        EXPECT_EQ(addon.values, host.values) << c.name;
        EXPECT_EQ(addon.exception, host.exception) << c.name;
    }
}

// The add-on reads outside the array for a start of 2^31 or more, and for a count that wraps past
// 2^31 does nothing: both are parts outside the array.
TEST_F(ScriptArrayWork, APartOutsideTheArrayIsAnException) {
    // In 32 bits, 4294967295 + 2 wraps to 1, which looks like an end inside the array, and
    // 2147483648 turns negative when read as an int. The last body takes the same start through an
    // array of objects. The bodies carry no '$' marker because only the host's forms are run.
    static const char *const bodies[] = {
        "array<int> a = {3, 1, 2, 5}; a.sortAsc(4294967295, 2); return a;",
        "array<int> a = {3, 1, 2, 5}; a.sortDesc(2147483648, 2); return a;",
        "array<int> a = {3, 1, 2, 5}; a.sortAsc(0, 4294967295); return a;",
        "array<int> a = {3, 1, 2, 5}; a.sortAsc(1, 2147483648); return a;",
        "array<K> a = values({3, 1}); a.sortAsc(4294967295, 2); return ids(a);",
    };
    for (const char *body : bodies) {
        EXPECT_EQ("Index out of bounds", Run(body, false).exception) << body;
    }
}

// The sorts are not quadratic: 100,000 elements in no order, which the add-on's insertion would
// take minutes over here, come back sorted, every element kept.
TEST_F(ScriptArrayWork, ALargeSortIsAPermutationInOrder) {
    // The same numbers are sorted by the built-in order and by a callback. The comparison of the
    // two results travels back as one extra element at the end, hence 100,001 values. Equal ints
    // cannot be told apart, so the two arrays must match whether or not either sort is stable.
    const outcome_s sorted =
        Run("array<int> a = randomInts(100000, 1000000); array<int> b = a; a.sortAsc(); "
            "b.sort(function(x, y) { return x < y; }); a.insertLast(a == b ? 1 : 0); return a;",
            false);
    ASSERT_EQ("", sorted.exception);
    ASSERT_EQ(100001u, sorted.values.size());
    EXPECT_EQ(1, sorted.values.back()) << "the callback's order is the same";
    // Leaves out the appended flag, which is not part of the sorted data.
    std::vector<int> values(sorted.values.begin(), sorted.values.end() - 1);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // A new module starts again from the same seed, so this is the very input the first run
    // sorted. Comparing it with std::sort's result catches an element lost or doubled, which the
    // order check alone would miss.
    const outcome_s original = Run("return randomInts(100000, 1000000);", false);
    std::vector<int> expected = original.values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, values);
}

// A comparison that empties or rewrites the array it is sorting: the sort leaves the array as the
// script made it and says so, and no object is lost or freed twice (the sanitizer watches).
TEST_F(ScriptArrayWork, AComparisonThatChangesTheArrayEndsTheSort) {
    // The three comparisons shrink the array to nothing, overwrite its first handle with null, and
    // append to it at each call. randomCounts() matters for the first: it reads a.v without a null
    // check, so the array must start without null handles.
    static const char *const bodies[] = {
        "shared = handles(randomCounts(200)); shared.sort(emptying); return ids(shared);",
        "shared = handles(randomCounts(200)); shared.sort(rewriting); return ids(shared);",
        "sharedInts = randomCounts(200); sharedInts.sort(growing); return sharedInts;",
    };
    for (const char *body : bodies) {
        // The exact text is compared, so an exception raised by the comparison itself, such as a
        // null access, would not pass for the sort's own.
        EXPECT_EQ("array changed during its sort", Run(body, false).exception) << body;
    }
}

} // namespace

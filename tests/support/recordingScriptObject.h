// A script object for the game's tests that records what its owner asks of it, without any script:
// the callbacks fired (with the arguments of the calls that take them), the frame actions, and the
// methods found by declaration, and whether it was destroyed and deleted. A test says which
// callbacks the "class" has and which calls fail.
//
//     zanTest::RecordingScriptObjects scripts;             // installs the factory for the scope
//     actor.ConstructScriptObject("Crate");
//     EXPECT_EQ(1, scripts.Last().Count(zanScriptObject::SCB_ONSPAWN));
#pragma once

#include "framework/zstring.h"
#include "game/actors/scriptObject.h"

#include <functional>
#include <string>
#include <vector>

namespace zanTest {

class RecordingScriptObject : public zanScriptObject {
  public:
    struct call_s {
        int callback; // a callback_t, or -1 for a method found by declaration
        std::vector<void *> handles;
        std::vector<int> ints;
        std::vector<float> floats;
    };

    void Construct(const zanStr &className, const char *) override { constructed = className.c_str(); }
    bool Deconstruct() override { return false; }
    bool CallConstructor(const zanStr &) override { return true; }
    void SetOwner(zanGameObject *object) override { owner = object; }
    zanGameObject *Owner() const override { return owner; }
    void Destroy() override {
        if (fate != nullptr) {
            fate->destroyed = true;
        }
    }

    bool HasCallback(callback_t callback) const override { return !missing[callback]; }
    bool CallFunction(callback_t callback) override {
        if (missing[callback]) {
            return false;
        }
        calls.push_back({callback, {}, {}, {}});
        if (onExecute) {
            onExecute(calls.back());
        }
        return true;
    }
    scriptMethod_t *FindMethod(const zanStr &declaration) override {
        searched.push_back(declaration.c_str());
        return declaration == method.c_str() ? reinterpret_cast<scriptMethod_t *>(this) : nullptr;
    }
    int PrepareFunction(callback_t callback) override {
        if (missing[callback] || refusePrepare) {
            return -1;
        }
        calls.push_back({callback, {}, {}, {}});
        return 0;
    }
    int PrepareFunction(scriptMethod_t *) override {
        if (refusePrepare) {
            return -1;
        }
        calls.push_back({-1, {}, {}, {}});
        return 0;
    }
    void SetCallArgument(int, int value) override { calls.back().ints.push_back(value); }
    void SetCallArgument(int, unsigned char value) override { calls.back().ints.push_back(value); }
    void SetCallArgument(int, float value) override { calls.back().floats.push_back(value); }
    void SetCallArgument(int, bool value) override { calls.back().ints.push_back(value ? 1 : 0); }
    void SetCallArgument(int, void *value) override { calls.back().handles.push_back(value); }
    bool ExecuteFunction(int) override {
        if (onExecute) {
            onExecute(calls.back());
        }
        return !failExecute;
    }
    void FinishFunction(int) override { finished++; }
    void FinishFunction(int, int *) override { finished++; }
    void FinishFunction(int, float *) override { finished++; }
    void FinishFunction(int, bool *) override { finished++; }
    void FinishFunction(int, unsigned char *) override { finished++; }
    void FinishFunction(int, void **) override { finished++; }
    bool ExecuteAnimFunction(const frameAction_t *) override {
        animActions++;
        return handlesAnimActions;
    }

    int Count(callback_t callback) const {
        int n = 0;
        for (const call_s &call : calls) {
            n += call.callback == callback ? 1 : 0;
        }
        return n;
    }
    const call_s *LastCall() const { return calls.empty() ? nullptr : &calls.back(); }

    // What became of the object, told to a record that outlives it.
    struct fate_s {
        bool destroyed = false;
        bool deleted = false; // after it was destroyed, or not
    };

    std::string constructed;
    zanGameObject *owner = nullptr;
    fate_s *fate = nullptr;
    std::vector<call_s> calls;
    std::vector<std::string> searched;
    std::string method; // the one declaration FindMethod finds
    bool missing[NUM_SCRIPT_CALLBACKS] = {};
    bool refusePrepare = false;
    bool failExecute = false;
    std::function<void(const call_s &)> onExecute; // as the method runs
    int finished = 0;
    int animActions = 0;
    bool handlesAnimActions = false;
    ~RecordingScriptObject() override {
        if (fate != nullptr) {
            fate->deleted = true;
        }
    }
};

// Installs the factory for the scope; every binding made is kept in made (the owners delete them).
class RecordingScriptObjects {
  public:
    RecordingScriptObjects() : previous(zanScriptObject::factory) {
        Current() = this;
        zanScriptObject::factory = [](kind_t kind) -> zanScriptObject * {
            RecordingScriptObject *made = new RecordingScriptObject;
            Current()->kinds.push_back(kind);
            Current()->made.push_back(made);
            return made;
        };
    }
    ~RecordingScriptObjects() {
        zanScriptObject::factory = previous;
        Current() = nullptr;
    }
    RecordingScriptObjects(const RecordingScriptObjects &) = delete;
    RecordingScriptObjects &operator=(const RecordingScriptObjects &) = delete;

    RecordingScriptObject &Last() { return *made.back(); }

    std::vector<RecordingScriptObject *> made;
    std::vector<zanScriptObject::kind_t> kinds;

  private:
    using kind_t = zanScriptObject::kind_t;
    static RecordingScriptObjects *&Current() {
        static RecordingScriptObjects *current = nullptr;
        return current;
    }
    zanScriptObject *(*previous)(kind_t);
};

} // namespace zanTest

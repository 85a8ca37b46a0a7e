// Debian builds the add-on library inside the namespace AngelScript (AS_DEBIAN_LIB), so its C++
// functions carry that namespace in their link names. The engine's own interface is C functions
// and virtual classes, which the rest of the host uses without the namespace; only this file and
// the bounded forms (scriptArrayWork.cpp) see the library's declarations the way the add-on was
// built.
#define AS_DEBIAN_LIB
#include "script/scriptArrayAddon.h"

#include "script/scriptArrayWork.h"
#include "script/scriptEngineForward.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <cstring>

namespace {

// The engine as the add-on's registration sees it: the methods of array<T> whose work grows with
// the array's contents are registered in their bounded forms, under the add-on's declarations,
// and the library refuses a second registration of a declaration, so they go in at the add-on's
// own call.
class arrayRegistration_t : public zanScriptEngineForward {
  public:
    using zanScriptEngineForward::zanScriptEngineForward;

    int RegisterObjectMethod(const char *obj, const char *declaration, const asSFuncPtr &funcPointer,
                             asDWORD callConv, void *auxiliary, int compositeOffset,
                             bool isCompositeIndirect) override {
        if (strcmp(obj, "array<T>") == 0) {
            if (const asSFuncPtr *bounded = zanScriptArrayWork::BoundedMethod(declaration)) {
                return Engine()->RegisterObjectMethod(obj, declaration, *bounded, asCALL_CDECL_OBJFIRST);
            }
        }
        return Engine()->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary,
                                              compositeOffset, isCompositeIndirect);
    }
};

} // namespace

void zanScriptArrayAddon::Register(::asIScriptEngine *engine) {
    // The object behind the pointer is the library's engine, declared here in its namespace.
    arrayRegistration_t registration(reinterpret_cast<AngelScript::asIScriptEngine *>(engine));
    AngelScript::RegisterScriptArray(&registration, true);
}

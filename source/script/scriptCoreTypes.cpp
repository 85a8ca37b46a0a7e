/*
 * Gives scripts their basic types: a generic handle, text, console and screen access,
 * dictionaries, weighted lists and a few constants. RegisterCoreTypes runs the Init functions,
 * which tie script declarations to the wrapper functions beside them. A script call enters such a
 * wrapper, goes through zanStackValue or zanStackConst where an object may lie on a 4-byte
 * boundary, and ends in the engine's own class. The string factory, the Sys object and the
 * constants are handed over by address, so they are file-scope objects that must stay alive while
 * the engine uses them. The Init calls have an order, since a declaration can name only types
 * registered before it.
 */
#include "script/scriptCoreTypes.h"

#include "core/cvar.h"
#include "core/input.h"
#include "framework/dict.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "game/actors/actor.h"
#include "math/vector.h"
#include "script/mapScripts.h"
#include "script/scriptActor.h"
#include "script/scriptFill.h"
#include "script/scriptGame.h"
#include "script/scriptManager.h"
#include "script/scriptMath.h"
#include "script/scriptObjHandle.h"
#include "script/scriptStackValue.h"
#include "script/scriptTrialHeap.h"
#include "script/selectionList.h"
#include "system/window.h"

#include <angelscript.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

// ---------------------------------------------------------------------------------------------
// ref

zanScriptObjHandle::zanScriptObjHandle(const zanScriptObjHandle &other)
    : m_pOwner(other.m_pOwner), m_pRef(other.m_pRef), m_pType(other.m_pType) {
    // The copy holds a reference of its own, so either handle can be released without leaving the
    // other with a dead object.
    AddRefHandle();
}

// Takes a reference on top of whatever the caller holds: the caller keeps its own and still has to
// release it.
zanScriptObjHandle::zanScriptObjHandle(void *object, asITypeInfo *type) : m_pRef(object), m_pType(type) {
    AddRefHandle();
}

zanScriptObjHandle::zanScriptObjHandle(void *value, int typeId) {
    // AssignAny compares with and releases what the fields held before, so a new handle depends on
    // them starting as null.
    AssignAny(value, typeId);
}

zanScriptObjHandle::~zanScriptObjHandle() {
    ReleaseHandle();
}

zanScriptObjHandle &zanScriptObjHandle::operator=(const zanScriptObjHandle &other) {
    // Handles to one object are left as they are. This covers self-assignment too, where the
    // release below would clear the very fields about to be copied.
    if (m_pRef == other.m_pRef) {
        return *this;
    }
    // The release works on the old fields and AddRefHandle on the new ones, so one has to come
    // before the copying and the other after it.
    ReleaseHandle();
    m_pOwner = other.m_pOwner;
    m_pRef = other.m_pRef;
    m_pType = other.m_pType;
    AddRefHandle();
    return *this;
}

void zanScriptObjHandle::Set(void *object, asITypeInfo *type) {
    if (m_pRef == object) {
        return;
    }
    // This clears m_pOwner as well, and nothing here fills it again: an object set this way has no
    // owner, while a copy from another handle brings that handle's along.
    ReleaseHandle();
    m_pRef = object;
    m_pType = type;
    AddRefHandle();
}

// The library passes a "?" argument as an address and a type id. Id 0 is the null literal and
// empties the handle. With the handle flag set, the address is that of a handle variable and the
// object is one read further on. Otherwise the address is the object itself.
void zanScriptObjHandle::AssignAny(void *value, int typeId) {
    if (typeId == 0) {
        ReleaseHandle();
        return;
    }
    void *object = value;
    if ((typeId & asTYPEID_OBJHANDLE) != 0) {
        // The pointer is read through the helper because the script stack aligns to 4 bytes only,
        // fewer than a 64-bit pointer wants. Clearing the flag turns the id of "Foo@" into that of
        // "Foo", the type the reference is counted under.
        object = zanScriptStack::ReadPointer(value);
        typeId &= ~asTYPEID_OBJHANDLE;
    }
    // Resolving the id takes an engine. Outside a running script there is no active context, and
    // the type held so far supplies it. That has to happen before Set, whose release clears
    // m_pType.
    asIScriptContext *context = asGetActiveContext();
    asIScriptEngine *engine = context != nullptr ? context->GetEngine() : nullptr;
    if (engine == nullptr && m_pType != nullptr) {
        engine = m_pType->GetEngine();
    }
    asITypeInfo *type = engine != nullptr ? engine->GetTypeInfoById(typeId) : nullptr;
    Set(object, type);
}

void zanScriptObjHandle::Cast(void **outHandle, int typeId) const {
    // The result is null until every check has passed, so each early return reads as a failed cast
    // in the script and not as leftover memory.
    zanScriptStack::WritePointer(outHandle, nullptr);
    if (m_pType == nullptr || m_pRef == nullptr) {
        return;
    }
    asIScriptEngine *engine = m_pType->GetEngine();
    asITypeInfo *wanted = engine->GetTypeInfoById(typeId);
    // An equal type settles the cast, except for a funcdef, where the held function itself must
    // fit as well. Any other cast is for script classes and goes upward from the type the handle
    // was stored with: held as B deriving from A, it casts to A or to an interface of B; held as
    // A, it does not cast to B.
    if (wanted == m_pType) {
        if ((m_pType->GetFlags() & asOBJ_FUNCDEF) != 0 &&
            !static_cast<asIScriptFunction *>(m_pRef)->IsCompatibleWithTypeId(typeId)) {
            return;
        }
    } else if ((m_pType->GetFlags() & asOBJ_SCRIPT_OBJECT) == 0 || wanted == nullptr ||
               !(m_pType->DerivesFrom(wanted) || m_pType->Implements(wanted))) {
        return;
    }
    // The handle written out is the script's to release, so it needs a reference besides the one
    // kept here.
    engine->AddRefScriptObject(m_pRef, m_pType);
    zanScriptStack::WritePointer(outHandle, m_pRef);
}

bool zanScriptObjHandle::operator==(const zanScriptObjHandle &other) const {
    return m_pOwner == other.m_pOwner && m_pRef == other.m_pRef && m_pType == other.m_pType;
}

// Compares addresses alone, unlike operator==, which also wants the same owner and type. Id 0
// stands for null and so equals an empty handle.
bool zanScriptObjHandle::HoldsObject(void *value, int typeId) const {
    void *object = value;
    if (typeId == 0) {
        object = nullptr;
    } else if ((typeId & asTYPEID_OBJHANDLE) != 0) {
        object = zanScriptStack::ReadPointer(value);
    }
    return object == m_pRef;
}

void zanScriptObjHandle::AddRefHandle() {
    // The library needs the type to find out how an object is counted, so an object without one is
    // not counted at all. ReleaseHandle makes the same test, which keeps the two in balance as
    // long as the fields change only between a release and the next AddRefHandle.
    if (m_pRef != nullptr && m_pType != nullptr) {
        m_pType->GetEngine()->AddRefScriptObject(m_pRef, m_pType);
    }
}

void zanScriptObjHandle::ReleaseHandle() {
    if (m_pRef != nullptr && m_pType != nullptr) {
        m_pType->GetEngine()->ReleaseScriptObject(m_pRef, m_pType);
    }
    // Emptying the fields makes a second release do nothing, so an explicit release followed by
    // the destructor does not drop the count twice.
    m_pOwner = nullptr;
    m_pRef = nullptr;
    m_pType = nullptr;
}

namespace {

// Handles live in script variables: see scriptStackValue.h.
using handleValue_t = zanStackValue<zanScriptObjHandle>;
using handleConst_t = zanStackConst<zanScriptObjHandle>;

void HandleConstruct(void *self) {
    zanScriptStack::Construct<zanScriptObjHandle>(self);
}

void HandleCopyConstruct(void *self, const void *other) {
    // "ref r = r;": the source is the variable's own memory, which holds no handle yet.
    if (other == self) {
        zanScriptStack::Construct<zanScriptObjHandle>(self);
        return;
    }
    zanScriptStack::Construct<zanScriptObjHandle>(self, *handleConst_t(other));
}

void HandleConstructAny(void *self, void *value, int typeId) {
    zanScriptStack::Construct<zanScriptObjHandle>(self, value, typeId);
}

void HandleDestruct(void *self) {
    zanScriptStack::Destroy<zanScriptObjHandle>(self);
}

void *HandleAssign(void *self, const void *other) {
    if (self != other) {
        handleValue_t handle(self);
        *handle = *handleConst_t(other);
    }
    // The reference handed back is the script's own variable, not an aligned copy, which would be
    // gone once the wrapper returns. The other assignments here do the same.
    return self;
}

void *HandleAssignAny(void *self, void *value, int typeId) {
    handleValue_t handle(self);
    handle->AssignAny(value, typeId);
    return self;
}

bool HandleEquals(const void *self, const void *other) {
    return *handleConst_t(self) == *handleConst_t(other);
}

bool HandleEqualsAny(const void *self, void *value, int typeId) {
    return handleConst_t(self)->HoldsObject(value, typeId);
}

void HandleCast(const void *self, void **outHandle, int typeId) {
    handleConst_t(self)->Cast(outHandle, typeId);
}

} // namespace

void zanScriptObjHandle::Init(asIScriptEngine *engine) {
    // asOBJ_ASHANDLE makes the library treat this value type as a handle, so scripts assign to it
    // with "@r = object". The CDAK flags declare a constructor, destructor, assignment and copy
    // constructor, which decide how native calls pass and return the type; they have to match the
    // C++ class.
    engine->RegisterObjectType("ref", sizeof(zanScriptObjHandle),
                               asOBJ_VALUE | asOBJ_ASHANDLE | asOBJ_APP_CLASS_CDAK);
    engine->RegisterObjectBehaviour("ref", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(HandleConstruct),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("ref", asBEHAVE_CONSTRUCT, "void f(const ref &in)",
                                    asFUNCTION(HandleCopyConstruct), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("ref", asBEHAVE_CONSTRUCT, "void f(const ?&in)",
                                    asFUNCTION(HandleConstructAny), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("ref", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(HandleDestruct),
                                    asCALL_CDECL_OBJFIRST);
    // The library reaches a handle type's cast and handle assignment through these methods; the
    // value assignments keep the same meaning for "r = object".
    engine->RegisterObjectMethod("ref", "void opCast(?&out)", asFUNCTION(HandleCast), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("ref", "ref &opHndlAssign(const ref &in)", asFUNCTION(HandleAssign),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("ref", "ref &opHndlAssign(const ?&in)", asFUNCTION(HandleAssignAny),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("ref", "ref &opAssign(const ref &in)", asFUNCTION(HandleAssign),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("ref", "ref &opAssign(const ?&in)", asFUNCTION(HandleAssignAny),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("ref", "bool opEquals(const ref &in) const", asFUNCTION(HandleEquals),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("ref", "bool opEquals(const ?&in) const", asFUNCTION(HandleEqualsAny),
                                 asCALL_CDECL_OBJFIRST);
}

// ---------------------------------------------------------------------------------------------
// zStr

namespace {

class zanScriptObjString {
  public:
    static void Init(asIScriptEngine *engine);
};

// Literals are built once per build and shared as constants. The factory keeps the constants it
// made: compiled code holds them only inside its byte code, at offsets a leak checker does not
// read, and the engine lives until the process ends.
class zanStringFactory : public asIStringFactory {
  public:
    const void *GetStringConstant(const char *data, asUINT length) override {
        // The text up to its first zero byte: an embedded "\0" ends the literal.
        (void)length;
        // A trial build's child takes nothing from the process's allocator (scriptTrialHeap.h):
        // its constants are bare copies of the text in its own heap, which only the build sees.
        if (zanScriptTrialHeap::Active()) {
            // One byte more for the closing zero, which GetRawStringData relies on to find the
            // length again: "abc" takes 4 bytes and is reported as 3. A failed allocation is
            // passed on as null.
            const size_t bytes = strlen(data) + 1;
            void *copy = zanScriptTrialHeap::Alloc(bytes);
            return copy != nullptr ? memcpy(copy, data, bytes) : nullptr;
        }
        // No search for an equal text is made: each request gets a string of its own, which is why
        // ReleaseStringConstant can delete it without counting users.
        const zanStr *text = new zanStr(data);
        made.insert(text);
        return text;
    }
    int ReleaseStringConstant(const void *str) override {
        // The child ends with its build, and every constant with it, the parent's included.
        if (zanScriptTrialHeap::Active()) {
            return asSUCCESS;
        }
        const zanStr *text = static_cast<const zanStr *>(str);
        // The entry goes before the string does, so the set never holds a pointer to freed memory.
        made.erase(text);
        delete text;
        return asSUCCESS;
    }
    int GetRawStringData(const void *str, char *data, asUINT *length) const override {
        // Asks where this constant lies, not whether a trial is active: a trial's child can also
        // meet constants its parent made, and those are zanStr objects, not bare text.
        if (zanScriptTrialHeap::Holds(str)) {
            const char *copy = static_cast<const char *>(str);
            const size_t bytes = strlen(copy);
            // Either output may be null. The library asks for the length first, without a buffer,
            // and then calls again with one of that size, so exactly the reported bytes are copied
            // and no closing zero.
            if (length != nullptr) {
                *length = static_cast<asUINT>(bytes);
            }
            if (data != nullptr) {
                memcpy(data, copy, bytes);
            }
            return asSUCCESS;
        }
        const zanStr *text = static_cast<const zanStr *>(str);
        if (length != nullptr) {
            *length = static_cast<asUINT>(text->Length());
        }
        if (data != nullptr) {
            memcpy(data, text->c_str(), static_cast<size_t>(text->Length()));
        }
        return asSUCCESS;
    }

  private:
    std::unordered_set<const zanStr *> made;
};

zanStringFactory stringFactory;

// zStr objects and arguments may sit on 4-byte boundaries of the script stack: every wrapper works
// on aligned copies (scriptStackValue.h).
using strValue_t = zanStackValue<zanStr>;
using strConst_t = zanStackConst<zanStr>;

void StrConstruct(asIScriptGeneric *gen) {
    // The object is raw memory at this point, so it has to be constructed; an assignment would
    // read fields that were never set.
    zanScriptStack::Construct<zanStr>(gen->GetObject());
}

void StrCopyConstruct(asIScriptGeneric *gen) {
    // "zStr s = s;" hands the library the variable's own memory as the source: it holds no text
    // yet (at most a dead one's freed buffer), so the new text starts empty.
    if (gen->GetArgObject(0) == gen->GetObject()) {
        zanScriptStack::Construct<zanStr>(gen->GetObject());
        return;
    }
    zanScriptStack::Construct<zanStr>(gen->GetObject(), *strConst_t(gen->GetArgObject(0)));
}

void StrDestruct(asIScriptGeneric *gen) {
    zanScriptStack::Destroy<zanStr>(gen->GetObject());
}

void StrIndexOf(asIScriptGeneric *gen) {
    const strConst_t pattern(gen->GetArgObject(0));
    // strstr finds an empty pattern at 0; an empty text is never found.
    const int position = pattern->IsEmpty() ? -1 : strConst_t(gen->GetObject())->IndexOf(*pattern);
    // The cast keeps the bits: -1 travels as 0xFFFFFFFF and the script's int reads it back as -1.
    gen->SetReturnDWord(static_cast<asDWORD>(position));
}

void StrHash(asIScriptGeneric *gen) {
    gen->SetReturnDWord(strConst_t(gen->GetObject())->Hash());
}

void StrAtoi(asIScriptGeneric *gen) {
    // atoi reads a leading number and ignores what follows: "12abc" gives 12, "abc" and an empty
    // text give 0. A script cannot tell such a 0 from a written one. Atof below does likewise.
    gen->SetReturnDWord(static_cast<asDWORD>(atoi(strConst_t(gen->GetObject())->c_str())));
}

void StrAtof(asIScriptGeneric *gen) {
    gen->SetReturnFloat(static_cast<float>(atof(strConst_t(gen->GetObject())->c_str())));
}

void StrToUpper(asIScriptGeneric *gen) {
    strValue_t(gen->GetObject())->ToUpper();
    // Returns the variable itself, changed in place, so calls can be chained; the script gets no
    // separate upper-case text.
    gen->SetReturnAddress(gen->GetObject());
}

void StrToLower(asIScriptGeneric *gen) {
    strValue_t(gen->GetObject())->ToLower();
    gen->SetReturnAddress(gen->GetObject());
}

void StrAssign(asIScriptGeneric *gen) {
    // Assigning a text to itself is skipped, so the source is never read while the same variable
    // is being written.
    if (gen->GetArgObject(0) != gen->GetObject()) {
        strValue_t self(gen->GetObject());
        *self = *strConst_t(gen->GetArgObject(0));
    }
    gen->SetReturnAddress(gen->GetObject());
}

// The most a number or a truth value adds to a text.
constexpr int64_t MAX_APPENDED_VALUE = 64;

// A script that grows a text past the strings' bound gets an exception, before anything grows:
// the engine's own bound would end the game.
bool Fits(const zanStr &text, int64_t more) {
    // Tests the length the text would reach, not the one it has; callers pass the tail's length,
    // or MAX_APPENDED_VALUE where the tail is not text yet.
    if (zanStr::CanAppend(text.Length(), more)) {
        return true;
    }
    // SetException only marks the context and the C++ code runs on, so every caller has to test
    // the result before it grows anything. The active context is there because these wrappers run
    // on a script's call.
    asGetActiveContext()->SetException("zStr too long");
    return false;
}

// The sum's text; nothing where it would not fit: the engine neither reads nor destroys the
// return value of a call that set an exception.
template <class T> void ReturnSum(asIScriptGeneric *gen, const T &tail, int64_t tailLength) {
    // T picks the zanStr operator that formats the tail, so callers have to pass the exact type
    // they mean. The text on the left is only read: "a + b" leaves a unchanged.
    const strConst_t self(gen->GetObject());
    if (Fits(*self, tailLength)) {
        // The return location is raw memory, so the sum is constructed there and not assigned.
        zanScriptStack::Construct<zanStr>(gen->GetAddressOfReturnLocation(), *self + tail);
    }
}

void StrAdd(asIScriptGeneric *gen) {
    const strConst_t tail(gen->GetArgObject(0));
    ReturnSum(gen, *tail, tail->Length());
}

void StrAddBool(asIScriptGeneric *gen) {
    // The comparison turns the byte into a bool, which selects the truth value's operator instead
    // of one for numbers or characters.
    ReturnSum(gen, gen->GetArgByte(0) != 0, MAX_APPENDED_VALUE);
}

void StrAddInt(asIScriptGeneric *gen) {
    // The argument arrives as an unsigned word. Without the cast, -1 would reach the text as
    // 4294967295.
    ReturnSum(gen, static_cast<int>(gen->GetArgDWord(0)), MAX_APPENDED_VALUE);
}

void StrAddFloat(asIScriptGeneric *gen) {
    ReturnSum(gen, gen->GetArgFloat(0), MAX_APPENDED_VALUE);
}

void StrAddAssign(asIScriptGeneric *gen) {
    // The text itself appended: a copy, since growing the buffer frees the one being read.
    const zanStr tail = *strConst_t(gen->GetArgObject(0));
    strValue_t self(gen->GetObject());
    // When the sum does not fit, the text keeps its old contents, and the reference set below
    // still names a live object.
    if (Fits(*self, tail.Length())) {
        *self += tail;
    }
    gen->SetReturnAddress(gen->GetObject());
}

void StrAddAssignBool(asIScriptGeneric *gen) {
    strValue_t self(gen->GetObject());
    // The full 64 characters are asked for whatever the value's text needs, so a text with 10
    // characters left below the bound refuses the append even if a shorter one would fit.
    if (Fits(*self, MAX_APPENDED_VALUE)) {
        *self += (gen->GetArgByte(0) != 0);
    }
    gen->SetReturnAddress(gen->GetObject());
}

void StrIndex(asIScriptGeneric *gen) {
    const strConst_t text(gen->GetObject());
    const int index = static_cast<int>(gen->GetArgDWord(0));
    // Valid indices run from 0 to length - 1: "abc" takes 0 to 2, an empty text none. The index is
    // signed, so the negative side needs its own test.
    if (index < 0 || index >= text->Length()) {
        asGetActiveContext()->SetException("zStr index out of range");
        // The wrapper still returns normally after the exception, so it leaves a defined value
        // behind.
        gen->SetReturnByte(0);
        return;
    }
    // The character is returned by value, so a script can read it this way but not write it. The
    // script type is int8, so bytes from 128 up come out negative: 200 reads as -56.
    gen->SetReturnByte(static_cast<asBYTE>((*text)[index]));
}

bool StrEquals(const void *self, const void *other) {
    return *strConst_t(self) == *strConst_t(other);
}

void zanScriptObjString::Init(asIScriptEngine *engine) {
    engine->RegisterObjectType("zStr", sizeof(zanStr), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
    // Makes literals zStr constants. The factory's declaration names the type, so the type has to
    // be registered first.
    engine->RegisterStringFactory("zStr", &stringFactory);
    engine->RegisterObjectBehaviour("zStr", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(StrConstruct),
                                    asCALL_GENERIC);
    engine->RegisterObjectBehaviour("zStr", asBEHAVE_CONSTRUCT, "void f(const zStr &in)",
                                    asFUNCTION(StrCopyConstruct), asCALL_GENERIC);
    engine->RegisterObjectBehaviour("zStr", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(StrDestruct),
                                    asCALL_GENERIC);

    struct method_t {
        const char *declaration;
        asGENFUNC_t function;
    };
    // Pairs each declaration with its wrapper. With the generic convention neither the compiler
    // nor the library checks that they agree, so a changed parameter means changing the GetArg
    // call as well: opAdd(float) has to read GetArgFloat(0), for example. The library picks among
    // the opAdd overloads by the argument's type.
    static const method_t methods[] = {
        {"int IndexOf(const zStr &in) const", StrIndexOf},
        {"uint Hash(void) const", StrHash},
        {"int Atoi(void)", StrAtoi},
        {"float Atof(void)", StrAtof},
        {"zStr &ToUpper(void)", StrToUpper},
        {"zStr &ToLower(void)", StrToLower},
        {"zStr &opAssign(const zStr &in)", StrAssign},
        {"zStr opAdd(const zStr &in)", StrAdd},
        {"int8 opIndex(const int)", StrIndex},
        {"zStr opAdd(bool)", StrAddBool},
        {"zStr opAdd(int)", StrAddInt},
        {"zStr opAdd(float)", StrAddFloat},
        {"zStr &opAddAssign(const zStr &in)", StrAddAssign},
        {"zStr &opAddAssign(bool)", StrAddAssignBool},
    };
    for (const method_t &method : methods) {
        engine->RegisterObjectMethod("zStr", method.declaration, asFUNCTION(method.function), asCALL_GENERIC);
    }
    // Registered apart from the table because StrEquals is a plain C function with the object as
    // its first argument, not a generic wrapper.
    engine->RegisterObjectMethod("zStr", "bool opEquals(const zStr& in)", asFUNCTION(StrEquals),
                                 asCALL_CDECL_OBJFIRST);
}

// ---------------------------------------------------------------------------------------------
// zSys

class zanScriptObjSystem {
  public:
    // The text goes in as an argument and never as the format, so a "%" in a script's text is
    // printed and not taken for a conversion. Warning does the same.
    void Print(const zanStr &text) { zan::cLog->Printf("%s\n", text.c_str()); }
    void Warning(const zanStr &text) { zan::cLog->Warning("%s", text.c_str()); }
    // Without a window the size reads as 0, so a script that divides by it has to check first. The
    // mouse getters fall back to 0 in the same way without an input object.
    int VideoWidth() { return zan::cWindow != nullptr ? zan::cWindow->GetVideoWidth() : 0; }
    int VideoHeight() { return zan::cWindow != nullptr ? zan::cWindow->GetVideoHeight() : 0; }
    int Mouse_X() { return zan::cInput != nullptr ? zan::cInput->mouseX : 0; }
    int Mouse_Y() { return zan::cInput != nullptr ? zan::cInput->mouseY : 0; }
    bool GetCvarValue(const zanStr &name, zanStr &out) {
        const zanCvar *cvar = zan::cCvars->Get(name.c_str());
        // An unknown name returns false and leaves the output text as it was, so a script can set
        // its default there beforehand.
        if (cvar == nullptr) {
            return false;
        }
        out = cvar->GetValue();
        return true;
    }

    static void Init(asIScriptEngine *engine);
};

zanScriptObjSystem systemObjectLocal;

// The text arguments may sit on 4-byte boundaries of the script stack (scriptStackValue.h).
void SysPrint(zanScriptObjSystem *self, const void *text) {
    self->Print(*zanStackConst<zanStr>(text));
}

void SysWarning(zanScriptObjSystem *self, const void *text) {
    self->Warning(*zanStackConst<zanStr>(text));
}

bool SysGetCvarValue(zanScriptObjSystem *self, const void *name, void *out) {
    // The name is a copy of its own, so writing the result cannot change it, even when a script
    // passes one variable for both.
    const zanStr cvarName = *zanStackConst<zanStr>(name);
    zanStackValue<zanStr> value(out);
    return self->GetCvarValue(cvarName, *value);
}

void zanScriptObjSystem::Init(asIScriptEngine *engine) {
    // The class has no data members: its methods work on the engine's globals, so there is nothing
    // to construct or free, and a plain byte copy (asOBJ_POD) will do.
    engine->RegisterObjectType("zSys", sizeof(zanScriptObjSystem), asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS);
    engine->RegisterObjectMethod("zSys", "void Print(const zStr &in)", asFUNCTION(SysPrint),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zSys", "void Warning(const zStr &in)", asFUNCTION(SysWarning),
                                 asCALL_CDECL_OBJFIRST);
    // The methods without text arguments are bound directly; those that take a zStr go through the
    // Sys wrappers because of the alignment.
    engine->RegisterObjectMethod("zSys", "int VideoWidth(void)", asMETHOD(zanScriptObjSystem, VideoWidth),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("zSys", "int VideoHeight(void)", asMETHOD(zanScriptObjSystem, VideoHeight),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("zSys", "int Mouse_X(void)", asMETHOD(zanScriptObjSystem, Mouse_X),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("zSys", "int Mouse_Y(void)", asMETHOD(zanScriptObjSystem, Mouse_Y),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("zSys", "const bool GetCvarValue(const zStr &in, zStr &out)",
                                 asFUNCTION(SysGetCvarValue), asCALL_CDECL_OBJFIRST);
    // The engine keeps this address for its whole life, which is why the object is at file scope.
    engine->RegisterGlobalProperty("zSys Sys", &systemObjectLocal);
}

// ---------------------------------------------------------------------------------------------
// zDict and zDictMem

class zanScriptObjDict {
  public:
    static void Init(asIScriptEngine *engine);
};

// The engine's dictionaries are in place; their key and value texts may sit on 4-byte boundaries of
// the script stack (scriptStackValue.h).

void DictAdd(zanDict *self, const void *key, const void *value) {
    const strConst_t name(key);
    const strConst_t text(value);
    // Room is asked for before the dictionary is touched, so a refused entry leaves it unchanged.
    if (zanScriptFill::DictRoomForEntry(*self, name->Length(), text->Length())) {
        self->Add(*name, *text);
    }
}

void DictEmpty(zanDict *self) {
    self->Empty();
}

void DictSetValue(zanDict *self, const void *key, const void *value) {
    const strConst_t name(key);
    const strConst_t text(value);
    // Only an existing key is given a new value; a missing one is ignored without an error, and
    // Add is the way to create it.
    const zanHashKey *entry = self->Find(*name);
    if (entry == nullptr) {
        return;
    }
    // Only the difference counts, since the old value goes: replacing "10" with "12345" asks for 3
    // more characters, the reverse for -3.
    if (zanScriptFill::DictRoom(*self, static_cast<int64_t>(text->Length()) - entry->GetValue().Length())) {
        self->SetValue(*name, *text);
    }
}

bool DictHasKey(const zanDict *self, const void *key) {
    return self->HasKey(*strConst_t(key));
}

// The number outputs are plain references because 4-byte values fit the script stack's alignment;
// the texts need the wrappers.
bool DictGetFloat(const zanDict *self, const void *key, float &out, float defaultValue) {
    return self->GetFloat(*strConst_t(key), out, defaultValue);
}

bool DictGetInt(const zanDict *self, const void *key, int &out, int defaultValue) {
    return self->GetInt(*strConst_t(key), out, defaultValue);
}

bool DictGetBool(const zanDict *self, const void *key, bool &out, bool defaultValue) {
    return self->GetBool(*strConst_t(key), out, defaultValue);
}

bool DictGetString(const zanDict *self, const void *key, void *out) {
    // Copied for the same reason as in SysGetCvarValue: key and output may be one variable.
    const zanStr name = *strConst_t(key);
    zanStackValue<zanStr> value(out);
    return self->GetString(name, *value);
}

bool DictGetVector(const zanDict *self, const void *key, zanVec3 &out) {
    return self->GetVector(*strConst_t(key), out);
}

// Shared by both dictionary types, so a getter added here appears in each. The wrappers take a
// zanDict pointer, so whatever the host hands to scripts under either name has to be one. The
// script declarations supply the defaults 0, 0 and false; GetString and GetVector have none.
void RegisterDictGetters(asIScriptEngine *engine, const char *type) {
    engine->RegisterObjectMethod(type,
                                 "bool GetFloat(const zStr &in, float &out, const float defaultValue = 0)",
                                 asFUNCTION(DictGetFloat), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(type, "bool GetInt(const zStr &in, int &out, const int defaultValue = 0)",
                                 asFUNCTION(DictGetInt), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(type,
                                 "bool GetBool(const zStr &in, bool &out, const bool defaultValue = false)",
                                 asFUNCTION(DictGetBool), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(type, "bool GetString(const zStr &in, zStr &out)", asFUNCTION(DictGetString),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(type, "bool GetVector(const zStr &in, zVec3 &out)",
                                 asFUNCTION(DictGetVector), asCALL_CDECL_OBJFIRST);
}

void zanScriptObjDict::Init(asIScriptEngine *engine) {
    // The engine's dictionaries are reached in place: without handles or a factory a script can
    // neither declare a dictionary of its own nor copy (and later free) the entries of the engine's.
    engine->RegisterObjectType("zDict", 0, asOBJ_REF | asOBJ_NOHANDLE);
    engine->RegisterObjectMethod("zDict", "void Add(const zStr &in, const zStr &in)", asFUNCTION(DictAdd),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zDict", "void Empty(void)", asFUNCTION(DictEmpty), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zDict", "void SetValue(const zStr &in, const zStr &in)",
                                 asFUNCTION(DictSetValue), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("zDict", "const bool HasKey(const zStr &in)", asFUNCTION(DictHasKey),
                                 asCALL_CDECL_OBJFIRST);
    RegisterDictGetters(engine, "zDict");

    // The reading counterpart of zDict: it has getters alone, and scripts may hold handles to it.
    // With asOBJ_NOCOUNT such a handle does not keep the dictionary alive, so the host has to keep
    // it for as long as a script may use one. There is no factory, so scripts cannot create one
    // either.
    engine->RegisterObjectType("zDictMem", 0, asOBJ_REF | asOBJ_NOCOUNT);
    RegisterDictGetters(engine, "zDictMem");
}

// ---------------------------------------------------------------------------------------------
// zSelectionListInt and zSelectionListFloat

class zanScriptObjSelectionList {
  public:
    static void Init(asIScriptEngine *engine);
};

// List variables may sit on 4-byte boundaries of the script stack (scriptStackValue.h).
template <class T> void ListConstruct(void *self) {
    zanScriptStack::Construct<zanSelectionList<T>>(self);
}

template <class T> void ListCopyConstruct(const void *other, void *self) {
    // The new list is built in an aligned local buffer because self may not be aligned for the
    // class, and an object must not be constructed at such an address.
    alignas(zanSelectionList<T>) unsigned char storage[sizeof(zanSelectionList<T>)];
    zanSelectionList<T> *list = new (storage) zanSelectionList<T>();
    // A list declared from itself has no entries yet to copy.
    if (other != self) {
        list->AssignEntries(*zanStackConst<zanSelectionList<T>>(other));
    }
    // Moves the finished list into the variable byte by byte. The local one is deliberately not
    // destroyed: its entry buffer now belongs to self, and a destructor here would free it under
    // the script's list. This holds only while the class can be moved by its bytes, so it must not
    // gain pointers into itself.
    memcpy(self, storage, sizeof(storage));
}

template <class T> void ListDestruct(void *self) {
    zanScriptStack::Destroy<zanSelectionList<T>>(self);
}

template <class T> void *ListAssign(void *self, const void *other) {
    // A list assigned to itself stays as it is, so its entries are never replaced from themselves.
    if (self != other) {
        zanStackValue<zanSelectionList<T>> list(self);
        list->AssignEntries(*zanStackConst<zanSelectionList<T>>(other));
    }
    return self;
}

template <class T> void ListAddItem(void *self, T item, int weight) {
    zanStackValue<zanSelectionList<T>>(self)->AddItem(item, weight);
}

template <class T> T *ListSelect(void *self, bool useSystemGenerator) {
    // The wrapper stays in a named variable so that the list lives until Select's result has been
    // turned into an address the script can keep.
    zanStackValue<zanSelectionList<T>> list(self);
    // The default item lives inside the list: the reference must point at the list's own place.
    return list.AtPlace(&list->Select(useSystemGenerator));
}

template <class T> void ListReset(void *self) {
    zanStackValue<zanSelectionList<T>>(self)->Reset();
}

template <class T> unsigned ListGetNumEntries(const void *self) {
    return zanStackConst<zanSelectionList<T>>(self)->GetNumEntries();
}

template <class T> void RegisterSelectionList(asIScriptEngine *engine, const char *type, const char *item) {
    // Copies the engine makes (arguments, temporaries, assignments) get entry buffers of their own,
    // and a list's entries go with it: no two lists ever free one buffer.
    engine->RegisterObjectType(type, sizeof(zanSelectionList<T>), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
    engine->RegisterObjectBehaviour(type, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ListConstruct<T>),
                                    asCALL_CDECL_OBJLAST);
    // The declarations are put together from the names: for the int list this gives "void f(const
    // zSelectionListInt &in)" and further down "int& Select(const bool = false)". Each text is
    // held in a variable because c_str() is valid only as long as its string.
    const zanStr copy = zanStr::Format("void f(const %s &in)", type);
    // The calling convention has to match the wrapper's parameters. Behaviours are registered with
    // the object last, as in ListCopyConstruct(other, self), and methods with the object first;
    // mixing them up would copy in the wrong direction.
    engine->RegisterObjectBehaviour(type, asBEHAVE_CONSTRUCT, copy.c_str(), asFUNCTION(ListCopyConstruct<T>),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(ListDestruct<T>),
                                    asCALL_CDECL_OBJLAST);
    const zanStr addItem = zanStr::Format("void AddItem(%s, const int)", item);
    engine->RegisterObjectMethod(type, addItem.c_str(), asFUNCTION(ListAddItem<T>), asCALL_CDECL_OBJFIRST);
    const zanStr select = zanStr::Format("%s& Select(const bool = false)", item);
    engine->RegisterObjectMethod(type, select.c_str(), asFUNCTION(ListSelect<T>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(type, "void Reset(void)", asFUNCTION(ListReset<T>), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(type, "const uint GetNumEntries(void) const",
                                 asFUNCTION(ListGetNumEntries<T>), asCALL_CDECL_OBJFIRST);
    const zanStr assign = zanStr::Format("%s &opAssign(const %s &in)", type, type);
    engine->RegisterObjectMethod(type, assign.c_str(), asFUNCTION(ListAssign<T>), asCALL_CDECL_OBJFIRST);
}

void zanScriptObjSelectionList::Init(asIScriptEngine *engine) {
    // The template argument and the item name have to agree: the text alone tells the library what
    // AddItem takes and what Select's reference points to, and nothing checks it against T.
    RegisterSelectionList<int>(engine, "zSelectionListInt", "int");
    RegisterSelectionList<float>(engine, "zSelectionListFloat", "float");
}

// ---------------------------------------------------------------------------------------------
// The game-time constants, registered by address.

float scriptGlobalProperty_GAME_FRAME_TIME = 0.25f;
// The values depend on each other: 0.25 * 4 is 1, and 0.25 * 1/15 is 1/60, this one. Changing one
// alone breaks these relations for scripts that convert between them.
float scriptGlobalProperty_GAME_DELTA_TIME = 1.0f / 60.0f;
float scriptGlobalProperty_GAME_FRAME_UNIT = 4.0f;
float scriptGlobalProperty_GAME_SECONDS = 1.0f / 15.0f;
float scriptGlobalProperty_GAME_SCALE = 10.24f;

} // namespace

void zanScriptAPI::RegisterGlobals(asIScriptEngine *engine) {
    // The "const" in the declaration stops scripts from writing the value. The engine reads it at
    // the given address, so the C++ variable has to live as long as the engine.
    engine->RegisterGlobalProperty("const float GAME_FRAME_TIME", &scriptGlobalProperty_GAME_FRAME_TIME);
    engine->RegisterGlobalProperty("const float GAME_DELTA_TIME", &scriptGlobalProperty_GAME_DELTA_TIME);
    engine->RegisterGlobalProperty("const float GAME_FRAME_UNIT", &scriptGlobalProperty_GAME_FRAME_UNIT);
    engine->RegisterGlobalProperty("const float GAME_SECONDS", &scriptGlobalProperty_GAME_SECONDS);
    engine->RegisterGlobalProperty("const float GAME_SCALE", &scriptGlobalProperty_GAME_SCALE);
    // The only function registered here; what a delay does to the running script is up to
    // zanMapScripts.
    engine->RegisterGlobalFunction("void delay(const float)", asFUNCTION(zanMapScripts::DelayScript),
                                   asCALL_CDECL);
}

void zanScriptAPI::RegisterCoreTypes(asIScriptEngine *engine) {
    // A type has to be registered before a declaration names it. Text comes before zSys, zDict and
    // the lists because Print, Add and their like take a zStr; vectors come before zDict because
    // of GetVector. A new type belongs after all those its methods mention.
    zanScriptObjHandle::Init(engine);
    zanScriptObjString::Init(engine);
    zanScriptObjSystem::Init(engine);
    // The dictionaries read vectors, and every later type's declarations name them.
    zanScriptObjMath::Init(engine);
    zanScriptObjDict::Init(engine);
    zanScriptObjSelectionList::Init(engine);
    zanScriptObjActor::Init(engine);
    zanScriptObjGame::Init(engine);
}

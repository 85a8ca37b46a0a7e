// The add-on's own declarations are read as it was built (scriptArrayAddon.cpp says why).
#define AS_DEBIAN_LIB
#include "script/scriptArrayWork.h"

// Before the library's header, whose "using namespace AngelScript" would make the names the
// budget's header declares outside it ambiguous.
#include "script/scriptBudget.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// The budget's header names the library's types outside the namespace the add-on was built in.
using AngelScript::asIScriptContext;
using AngelScript::asIScriptEngine;
using AngelScript::asIScriptFunction;
using AngelScript::asITypeInfo;
using AngelScript::CScriptArray;

// Steps between two looks at the budget: an element moved or compared natively is one step, a
// call into script CALL_STEPS. A look comes every few hundred microseconds or sooner, against the
// budget's clock of hundredths of a second.
constexpr uint64_t LOOK_STEPS = 1 << 16;
constexpr uint64_t CALL_STEPS = 1 << 10;
// The merges count the elements they move in chunks of this many.
constexpr size_t MERGE_CHUNK = 1 << 12;
// Stretches shorter than this are lengthened by insertion before the merges: merging runs of one
// or two elements would be most of the work on data in no order.
constexpr size_t MIN_RUN = 32;

// The add-on's own texts for the same faults.
const char *const OUT_OF_BOUNDS = "Index out of bounds";
const char *const OUT_OF_MEMORY = "Out of memory";
// A comparison that resized or rewrote the array while it was sorted: what the sort holds no
// longer matches what the array holds, so the array is left as the script made it.
const char *const CHANGED = "array changed during its sort";

void Raise(const char *text) {
    if (asIScriptContext *context = AngelScript::asGetActiveContext(); context != nullptr) {
        context->SetException(text);
    }
}

bool IsPrimitive(int typeId) {
    return (typeId & ~AngelScript::asTYPEID_MASK_SEQNBR) == 0;
}

bool IsHandle(int typeId) {
    return (typeId & AngelScript::asTYPEID_OBJHANDLE) != 0;
}

// The work of one call: counts its steps and asks the budget of the script that called it every
// LOOK_STEPS; once told to stop it stays stopped, and so does a call into script the budget or a
// quit aborted.
class pace_t {
  public:
    pace_t() : caller(AngelScript::asGetActiveContext()) {}

    bool GoOn(uint64_t steps) {
        done += steps;
        if (done >= LOOK_STEPS && !stopped) {
            done = 0;
            stopped = !zanScriptBudget::NativeWorkGoesOn(reinterpret_cast<::asIScriptContext *>(caller));
        }
        return !stopped;
    }
    void Stop() { stopped = true; }
    bool Stopped() const { return stopped; }

  private:
    asIScriptContext *caller;
    uint64_t done = 0;
    bool stopped = false;
};

// The context the comparisons run on, opened as the add-on opens its own: the script's, nested,
// where it can be, else one of the engine's pool. An abort inside reaches the script around.
class callContext_t {
  public:
    explicit callContext_t(asIScriptEngine *engine) : engine(engine) {
        context = AngelScript::asGetActiveContext();
        if (context != nullptr && context->GetEngine() == engine && context->PushState() >= 0) {
            nested = true;
        } else {
            context = engine->RequestContext();
        }
    }
    ~callContext_t() { Close(); }
    callContext_t(const callContext_t &) = delete;
    callContext_t &operator=(const callContext_t &) = delete;

    asIScriptContext *Context() const { return context; }

    // Done with the calls; the work was stopped when stopped, and the script around goes too.
    void Close(bool stopped = false) {
        if (context == nullptr) {
            return;
        }
        if (nested) {
            const AngelScript::asEContextState state = context->GetState();
            context->PopState();
            if (state == AngelScript::asEXECUTION_ABORTED || stopped) {
                context->Abort();
            }
        } else {
            engine->ReturnContext(context);
        }
        context = nullptr;
    }

  private:
    asIScriptEngine *engine;
    asIScriptContext *context = nullptr;
    bool nested = false;
};

// The element type's opCmp and opEquals as the add-on picks them: one parameter of the type (by
// reference or handle), opCmp returning int and opEquals bool, not by reference, and const
// methods where the array holds handles to const. Two that qualify make neither usable.
struct compareFunctions_s {
    asIScriptFunction *cmp = nullptr;
    asIScriptFunction *eq = nullptr;
    bool cmpFound = false;
    bool eqFound = false;
};

compareFunctions_s CompareFunctions(asIScriptEngine *engine, int subTypeId) {
    compareFunctions_s found;
    const asITypeInfo *subType = engine->GetTypeInfoById(subTypeId);
    if (subType == nullptr) {
        return found;
    }
    const bool mustBeConst = (subTypeId & AngelScript::asTYPEID_HANDLETOCONST) != 0;
    const int plainType =
        subTypeId & ~(AngelScript::asTYPEID_OBJHANDLE | AngelScript::asTYPEID_HANDLETOCONST);
    for (AngelScript::asUINT i = 0; i < subType->GetMethodCount(); i++) {
        asIScriptFunction *function = subType->GetMethodByIndex(i);
        if (function->GetParamCount() != 1 || (mustBeConst && !function->IsReadOnly())) {
            continue;
        }
        AngelScript::asDWORD flags = 0;
        const int returnTypeId = function->GetReturnTypeId(&flags);
        if (flags != AngelScript::asTM_NONE) {
            continue;
        }
        const bool isCmp =
            returnTypeId == AngelScript::asTYPEID_INT32 && strcmp(function->GetName(), "opCmp") == 0;
        const bool isEq =
            returnTypeId == AngelScript::asTYPEID_BOOL && strcmp(function->GetName(), "opEquals") == 0;
        if (!isCmp && !isEq) {
            continue;
        }
        int paramTypeId = 0;
        function->GetParam(0, &paramTypeId, &flags);
        if ((paramTypeId & ~(AngelScript::asTYPEID_OBJHANDLE | AngelScript::asTYPEID_HANDLETOCONST)) !=
            plainType) {
            continue;
        }
        if ((flags & AngelScript::asTM_INREF) != 0) {
            if ((paramTypeId & AngelScript::asTYPEID_OBJHANDLE) != 0 ||
                (mustBeConst && (flags & AngelScript::asTM_CONST) == 0)) {
                continue;
            }
        } else if ((paramTypeId & AngelScript::asTYPEID_OBJHANDLE) != 0) {
            if (mustBeConst && (paramTypeId & AngelScript::asTYPEID_HANDLETOCONST) == 0) {
                continue;
            }
        } else {
            continue;
        }
        asIScriptFunction *&slot = isCmp ? found.cmp : found.eq;
        bool &seen = isCmp ? found.cmpFound : found.eqFound;
        slot = seen ? nullptr : function;
        seen = true;
    }
    return found;
}

// The objects an array of a counted reference type holds stay alive while its elements are
// copied out for a sort: a comparison may drop them from the array. Nothing is held for other
// element types (objects null).
class heldObjects_t {
  public:
    heldObjects_t(asIScriptEngine *engine, int subTypeId, void *const *objects, size_t count)
        : engine(engine), objects(objects), count(count) {
        type = engine->GetTypeInfoById(subTypeId);
        const AngelScript::asDWORD flags = type != nullptr ? type->GetFlags() : 0;
        const bool counted =
            (flags & AngelScript::asOBJ_REF) != 0 && (flags & AngelScript::asOBJ_NOCOUNT) == 0;
        if (objects == nullptr || !counted) {
            this->objects = nullptr;
            return;
        }
        for (size_t i = 0; i < count; i++) {
            if (objects[i] != nullptr) {
                engine->AddRefScriptObject(objects[i], type);
            }
        }
    }
    ~heldObjects_t() { Release(); }
    heldObjects_t(const heldObjects_t &) = delete;
    heldObjects_t &operator=(const heldObjects_t &) = delete;

    void Release() {
        for (size_t i = 0; objects != nullptr && i < count; i++) {
            if (objects[i] != nullptr) {
                engine->ReleaseScriptObject(objects[i], type);
            }
        }
        objects = nullptr;
    }

  private:
    asIScriptEngine *engine;
    asITypeInfo *type = nullptr;
    void *const *objects;
    size_t count;
};

// ---------------------------------------------------------------------------------------------
// The merge sort

// The stretch of items from start on, in order: as it comes (no element less than the one before
// it) or turned round (each less than the one before it, so no two are equal and stability holds),
// lengthened to MIN_RUN by insertion. Its end.
template <class E, class Less> size_t Run(E *items, size_t start, size_t count, Less &less) {
    size_t end = start + 1;
    if (end < count && less(items[end], items[start])) {
        while (end < count && less(items[end], items[end - 1])) {
            end++;
        }
        std::reverse(items + start, items + end);
    } else {
        while (end < count && !less(items[end], items[end - 1])) {
            end++;
        }
    }
    const size_t least = std::min(count, start + MIN_RUN);
    for (; end < least; end++) {
        const E item = items[end];
        size_t at = end;
        while (at > start && less(item, items[at - 1])) {
            items[at] = items[at - 1];
            at--;
        }
        items[at] = item;
    }
    return end;
}

// The sorted stretches [begin, middle) and [middle, end) of from as one in to. False when the
// budget stopped it part of the way (from still holds every element).
template <class E, class Less>
bool Merge(const E *from, E *to, size_t begin, size_t middle, size_t end, Less &less, pace_t &pace) {
    // Already in order: the usual case of an array sorted before.
    if (!less(from[middle], from[middle - 1])) {
        std::copy(from + begin, from + end, to + begin);
        return pace.GoOn(end - begin);
    }
    size_t left = begin;
    size_t right = middle;
    size_t out = begin;
    while (left < middle && right < end) {
        // Of two equal elements the left one goes first: the order stays stable.
        to[out++] = less(from[right], from[left]) ? from[right++] : from[left++];
        if (out % MERGE_CHUNK == 0 && !pace.GoOn(MERGE_CHUNK)) {
            return false;
        }
    }
    E *rest = std::copy(from + left, from + middle, to + out);
    std::copy(from + right, from + end, rest);
    return pace.GoOn(end - begin);
}

// Sorts count items stably; spare has room for count more, ends for count / MIN_RUN + 1 run ends.
// The buffer that holds every element once: sorted, or as far as the work went when the budget
// stopped it.
template <class E, class Less>
E *MergeSort(E *items, E *spare, size_t *ends, size_t count, Less &less, pace_t &pace) {
    size_t runs = 0;
    for (size_t start = 0; start < count;) {
        const size_t end = Run(items, start, count, less);
        ends[runs++] = end;
        if (!pace.GoOn(end - start)) {
            return items;
        }
        start = end;
    }
    E *from = items;
    E *to = spare;
    while (runs > 1) {
        size_t kept = 0;
        size_t begin = 0;
        for (size_t r = 0; r < runs; r += 2) {
            if (r + 1 == runs) {
                std::copy(from + begin, from + ends[r], to + begin);
                ends[kept++] = ends[r];
                break;
            }
            if (!Merge(from, to, begin, ends[r], ends[r + 1], less, pace)) {
                return from;
            }
            begin = ends[r + 1];
            ends[kept++] = begin;
        }
        runs = kept;
        std::swap(from, to);
    }
    return from;
}

// The room a sort of count elements needs besides them; false when the memory is not there (the
// caller raises the exception, once no call into script is open).
template <class E> struct sortRoom_s {
    std::unique_ptr<E[]> spare;
    std::unique_ptr<size_t[]> ends;

    bool Make(size_t count) {
        spare.reset(new (std::nothrow) E[count]);
        ends.reset(new (std::nothrow) size_t[count / MIN_RUN + 1]);
        return spare != nullptr && ends != nullptr;
    }
};

// Sorts count items in place with a comparison of native code alone.
template <class E, class Less> void SortInPlace(E *items, size_t count, Less less) {
    pace_t pace;
    if (count <= MIN_RUN) {
        Run(items, 0, count, less);
        return;
    }
    sortRoom_s<E> room;
    if (!room.Make(count)) {
        Raise(OUT_OF_MEMORY);
        return;
    }
    const E *sorted = MergeSort(items, room.spare.get(), room.ends.get(), count, less, pace);
    if (sorted != items) {
        std::copy(sorted, sorted + count, items);
    }
}

// Sorts count elements of the array from start with a comparison that calls into script, which
// may change the array meanwhile: the sort works on copies, the objects held, and the result goes
// back only into the array as it was.
template <class E, class Less>
void SortThroughScript(CScriptArray *array, size_t start, size_t count, Less &less, pace_t &pace,
                       callContext_t &calls) {
    E *items = static_cast<E *>(array->GetBuffer()) + start;
    const void *buffer = array->GetBuffer();
    const AngelScript::asUINT size = array->GetSize();
    std::unique_ptr<E[]> before(new (std::nothrow) E[count]);
    std::unique_ptr<E[]> work(new (std::nothrow) E[count]);
    sortRoom_s<E> room;
    if (before == nullptr || work == nullptr || !room.Make(count)) {
        calls.Close();
        Raise(OUT_OF_MEMORY);
        return;
    }
    std::copy(items, items + count, before.get());
    std::copy(items, items + count, work.get());
    void *const *objects = nullptr;
    if constexpr (std::is_pointer_v<E>) {
        objects = before.get();
    }
    heldObjects_t held(array->GetArrayObjectType()->GetEngine(), array->GetElementTypeId(), objects, count);
    const E *sorted = MergeSort(work.get(), room.spare.get(), room.ends.get(), count, less, pace);
    calls.Close(pace.Stopped());
    const bool unchanged = array->GetBuffer() == buffer && array->GetSize() == size &&
                           memcmp(items, before.get(), count * sizeof(E)) == 0;
    if (unchanged) {
        std::copy(sorted, sorted + count, items);
    }
    // The array holds its own references again (or the ones the script left it): the sort's go,
    // before an exception is raised (a release may run a destructor).
    held.Release();
    if (!unchanged) {
        Raise(CHANGED);
    }
}

// ---------------------------------------------------------------------------------------------
// Sorting

// f called with a null pointer of the C++ type of a primitive element type (an enumeration's
// values are ints), and what it returns.
template <typename F> auto WithPrimitiveType(int subTypeId, F &&f) {
    switch (subTypeId) {
    case AngelScript::asTYPEID_BOOL:
        return f(static_cast<bool *>(nullptr));
    case AngelScript::asTYPEID_INT8:
        return f(static_cast<int8_t *>(nullptr));
    case AngelScript::asTYPEID_INT16:
        return f(static_cast<int16_t *>(nullptr));
    case AngelScript::asTYPEID_INT64:
        return f(static_cast<int64_t *>(nullptr));
    case AngelScript::asTYPEID_UINT8:
        return f(static_cast<uint8_t *>(nullptr));
    case AngelScript::asTYPEID_UINT16:
        return f(static_cast<uint16_t *>(nullptr));
    case AngelScript::asTYPEID_UINT32:
        return f(static_cast<uint32_t *>(nullptr));
    case AngelScript::asTYPEID_UINT64:
        return f(static_cast<uint64_t *>(nullptr));
    case AngelScript::asTYPEID_FLOAT:
        return f(static_cast<float *>(nullptr));
    case AngelScript::asTYPEID_DOUBLE:
        return f(static_cast<double *>(nullptr));
    default:
        return f(static_cast<int32_t *>(nullptr));
    }
}

// The primitive elements' order, by the element type.
template <bool ascending> void SortPrimitives(void *items, int subTypeId, size_t count) {
    WithPrimitiveType(subTypeId, [items, count](auto *type) {
        using T = std::remove_pointer_t<decltype(type)>;
        SortInPlace(static_cast<T *>(items), count,
                    [](const T &a, const T &b) { return ascending ? a < b : b < a; });
    });
}

// The order of objects by their opCmp, in script: a null handle before any object.
class opCmpLess_t {
  public:
    opCmpLess_t(callContext_t &calls, asIScriptFunction *compare, bool handles, bool ascending, pace_t &pace)
        : calls(calls), compare(compare), handles(handles), ascending(ascending), pace(pace) {}

    bool operator()(void *const &a, void *const &b) { return ascending ? Less(a, b) : Less(b, a); }

  private:
    bool Less(void *a, void *b) {
        if (handles && (a == nullptr || b == nullptr)) {
            return a == nullptr && b != nullptr;
        }
        asIScriptContext *context = calls.Context();
        if (pace.Stopped() || context == nullptr) {
            return false;
        }
        context->Prepare(compare);
        context->SetObject(a);
        context->SetArgObject(0, b);
        const int result = context->Execute();
        if (result == AngelScript::asEXECUTION_ABORTED) {
            pace.Stop();
        }
        pace.GoOn(CALL_STEPS);
        return result == AngelScript::asEXECUTION_FINISHED && static_cast<int>(context->GetReturnDWord()) < 0;
    }

    callContext_t &calls;
    asIScriptFunction *compare;
    bool handles;
    bool ascending;
    pace_t &pace;
};

template <bool ascending>
void SortPart(CScriptArray *self, AngelScript::asUINT startAt, AngelScript::asUINT count) {
    const int subTypeId = self->GetElementTypeId();
    asIScriptEngine *engine = self->GetArrayObjectType()->GetEngine();
    compareFunctions_s functions;
    if (!IsPrimitive(subTypeId)) {
        functions = CompareFunctions(engine, subTypeId);
        if (functions.cmp == nullptr) {
            // The add-on's own sort refuses it with its own words, before it compares anything.
            self->Sort(startAt, count, ascending);
            return;
        }
    }
    if (count < 2) {
        return;
    }
    if (static_cast<uint64_t>(startAt) + count > self->GetSize()) {
        Raise(OUT_OF_BOUNDS);
        return;
    }
    if (IsPrimitive(subTypeId)) {
        const int elementSize = engine->GetSizeOfPrimitiveType(subTypeId);
        SortPrimitives<ascending>(static_cast<char *>(self->GetBuffer()) +
                                      static_cast<size_t>(startAt) * elementSize,
                                  subTypeId, count);
        return;
    }
    pace_t pace;
    callContext_t calls(engine);
    opCmpLess_t less(calls, functions.cmp, IsHandle(subTypeId), ascending, pace);
    SortThroughScript<void *>(self, startAt, count, less, pace, calls);
}

void SortAscAll(CScriptArray *self) {
    SortPart<true>(self, 0, self->GetSize());
}

void SortAscPart(CScriptArray *self, AngelScript::asUINT startAt, AngelScript::asUINT count) {
    SortPart<true>(self, startAt, count);
}

void SortDescAll(CScriptArray *self) {
    SortPart<false>(self, 0, self->GetSize());
}

void SortDescPart(CScriptArray *self, AngelScript::asUINT startAt, AngelScript::asUINT count) {
    SortPart<false>(self, startAt, count);
}

// The order a script's callback gives: less(a, b) true puts a before b. Elements are passed by
// address, objects held by value as the objects themselves.
template <class E> class callbackLess_t {
  public:
    callbackLess_t(callContext_t &calls, asIScriptFunction *callback, bool valueObjects, pace_t &pace)
        : calls(calls), callback(callback), valueObjects(valueObjects), pace(pace) {}

    bool operator()(const E &a, const E &b) {
        asIScriptContext *context = calls.Context();
        if (pace.Stopped() || context == nullptr) {
            return false;
        }
        context->Prepare(callback);
        context->SetArgAddress(0, Address(a));
        context->SetArgAddress(1, Address(b));
        const int result = context->Execute();
        if (result == AngelScript::asEXECUTION_ABORTED) {
            pace.Stop();
        }
        pace.GoOn(CALL_STEPS);
        return result == AngelScript::asEXECUTION_FINISHED &&
               *static_cast<const bool *>(context->GetAddressOfReturnValue());
    }

  private:
    void *Address(const E &element) const {
        void *address = const_cast<E *>(&element);
        return valueObjects ? *static_cast<void **>(address) : address;
    }

    callContext_t &calls;
    asIScriptFunction *callback;
    bool valueObjects;
    pace_t &pace;
};

template <class E>
void SortByCallback(CScriptArray *self, asIScriptFunction *callback, size_t start, size_t count) {
    const int subTypeId = self->GetElementTypeId();
    const bool valueObjects = (subTypeId & AngelScript::asTYPEID_MASK_OBJECT) != 0 && !IsHandle(subTypeId);
    pace_t pace;
    callContext_t calls(self->GetArrayObjectType()->GetEngine());
    callbackLess_t<E> less(calls, callback, valueObjects, pace);
    SortThroughScript<E>(self, start, count, less, pace, calls);
}

void SortBy(CScriptArray *self, asIScriptFunction *callback, AngelScript::asUINT startAt,
            AngelScript::asUINT count) {
    if (count < 2) {
        return;
    }
    const AngelScript::asUINT size = self->GetSize();
    if (startAt >= size) {
        Raise(OUT_OF_BOUNDS);
        return;
    }
    // A count past the end sorts to the end: the declaration's default count is uint(-1).
    const size_t end = std::min<uint64_t>(static_cast<uint64_t>(startAt) + count, size);
    if (callback == nullptr || end - startAt < 2) {
        return;
    }
    const int subTypeId = self->GetElementTypeId();
    if (!IsPrimitive(subTypeId)) {
        SortByCallback<void *>(self, callback, startAt, end - startAt);
        return;
    }
    switch (self->GetArrayObjectType()->GetEngine()->GetSizeOfPrimitiveType(subTypeId)) {
    case 1:
        SortByCallback<uint8_t>(self, callback, startAt, end - startAt);
        break;
    case 2:
        SortByCallback<uint16_t>(self, callback, startAt, end - startAt);
        break;
    case 4:
        SortByCallback<uint32_t>(self, callback, startAt, end - startAt);
        break;
    default:
        SortByCallback<uint64_t>(self, callback, startAt, end - startAt);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Searching and comparing

// Whether two primitive elements at a and b are equal, by the element type.
bool PrimitivesEqual(const void *a, const void *b, int subTypeId) {
    return WithPrimitiveType(subTypeId, [a, b](auto *type) {
        using T = std::remove_pointer_t<decltype(type)>;
        return *static_cast<const T *>(a) == *static_cast<const T *>(b);
    });
}

// Equality of the elements at a and b (addresses of the elements as the array's At gives them):
// natively for primitives and the same handle, else by opEquals or a zero opCmp in script, the
// object held meanwhile.
class elementsEqual_t {
  public:
    elementsEqual_t(asIScriptEngine *engine, int subTypeId, pace_t &pace) : subTypeId(subTypeId), pace(pace) {
        if (!IsPrimitive(subTypeId)) {
            functions = CompareFunctions(engine, subTypeId);
            type = engine->GetTypeInfoById(subTypeId);
            const AngelScript::asDWORD flags = type != nullptr ? type->GetFlags() : 0;
            counted = (flags & AngelScript::asOBJ_REF) != 0 && (flags & AngelScript::asOBJ_NOCOUNT) == 0;
            this->engine = engine;
        }
    }

    bool Comparable() const {
        return IsPrimitive(subTypeId) || functions.cmp != nullptr || functions.eq != nullptr;
    }

    bool operator()(const void *a, const void *b, callContext_t &calls) {
        if (IsPrimitive(subTypeId)) {
            pace.GoOn(1);
            return PrimitivesEqual(a, b, subTypeId);
        }
        void *objectA = const_cast<void *>(a);
        void *objectB = const_cast<void *>(b);
        if (IsHandle(subTypeId)) {
            objectA = *static_cast<void *const *>(a);
            objectB = *static_cast<void *const *>(b);
            if (objectA == objectB) {
                pace.GoOn(1);
                return true;
            }
        }
        asIScriptFunction *function = functions.eq != nullptr ? functions.eq : functions.cmp;
        asIScriptContext *context = calls.Context();
        if (function == nullptr || context == nullptr || pace.Stopped()) {
            pace.GoOn(1);
            return false;
        }
        if (counted && objectA != nullptr) {
            engine->AddRefScriptObject(objectA, type);
        }
        context->Prepare(function);
        context->SetObject(objectA);
        context->SetArgObject(0, objectB);
        const int result = context->Execute();
        bool equal = false;
        if (result == AngelScript::asEXECUTION_FINISHED) {
            equal = function == functions.eq ? context->GetReturnByte() != 0
                                             : static_cast<int>(context->GetReturnDWord()) == 0;
        } else if (result == AngelScript::asEXECUTION_ABORTED) {
            pace.Stop();
        }
        if (counted && objectA != nullptr) {
            engine->ReleaseScriptObject(objectA, type);
        }
        pace.GoOn(CALL_STEPS);
        return equal;
    }

  private:
    int subTypeId;
    pace_t &pace;
    compareFunctions_s functions;
    asIScriptEngine *engine = nullptr;
    asITypeInfo *type = nullptr;
    bool counted = false;
};

int FindFrom(CScriptArray *self, AngelScript::asUINT startAt, void *value) {
    asIScriptEngine *engine = self->GetArrayObjectType()->GetEngine();
    pace_t pace;
    elementsEqual_t equal(engine, self->GetElementTypeId(), pace);
    if (!equal.Comparable()) {
        // The add-on's own find refuses it with its own words.
        return self->Find(startAt, value);
    }
    callContext_t calls(engine);
    int found = -1;
    // The size is read again at every element: a comparison in script may change the array.
    for (AngelScript::asUINT i = startAt; i < self->GetSize() && !pace.Stopped(); i++) {
        if (equal(self->At(i), value, calls)) {
            found = static_cast<int>(i);
            break;
        }
    }
    calls.Close(pace.Stopped());
    return pace.Stopped() ? -1 : found;
}

int FindAll(CScriptArray *self, void *value) {
    return FindFrom(self, 0, value);
}

bool ArraysEqual(CScriptArray *self, CScriptArray *other) {
    if (self->GetArrayObjectType() != other->GetArrayObjectType() || self->GetSize() != other->GetSize()) {
        return false;
    }
    asIScriptEngine *engine = self->GetArrayObjectType()->GetEngine();
    pace_t pace;
    elementsEqual_t equal(engine, self->GetElementTypeId(), pace);
    callContext_t calls(engine);
    bool same = true;
    // The sizes are read again at every element: a comparison in script may change the arrays.
    for (AngelScript::asUINT i = 0; same && i < self->GetSize() && i < other->GetSize(); i++) {
        same = equal(self->At(i), other->At(i), calls) && !pace.Stopped();
    }
    calls.Close(pace.Stopped());
    return same && self->GetSize() == other->GetSize();
}

struct boundedMethod_s {
    const char *declaration;
    AngelScript::asSFuncPtr function;
};

const boundedMethod_s boundedMethods[] = {
    {"void sortAsc()", asFUNCTION(SortAscAll)},
    {"void sortAsc(uint startAt, uint count)", asFUNCTION(SortAscPart)},
    {"void sortDesc()", asFUNCTION(SortDescAll)},
    {"void sortDesc(uint startAt, uint count)", asFUNCTION(SortDescPart)},
    {"void sort(const less &in, uint startAt = 0, uint count = uint(-1))", asFUNCTION(SortBy)},
    {"int find(const T&in if_handle_then_const value) const", asFUNCTION(FindAll)},
    {"int find(uint startAt, const T&in if_handle_then_const value) const", asFUNCTION(FindFrom)},
    {"bool opEquals(const array<T>&in) const", asFUNCTION(ArraysEqual)},
};

} // namespace

const AngelScript::asSFuncPtr *zanScriptArrayWork::BoundedMethod(const char *declaration) {
    for (const boundedMethod_s &method : boundedMethods) {
        if (strcmp(method.declaration, declaration) == 0) {
            return &method.function;
        }
    }
    return nullptr;
}

// The array add-on's methods whose work grows with what a script puts in an array, in bounded
// forms of the host's own: sortAsc and sortDesc (whole or a part), sort with a callback, find and
// the arrays' equality. The add-on's sorts are quadratic in the elements out of place, and it
// calls a script's opCmp or opEquals for each pair it compares in one native loop the budget's
// line callback never sees. Here the sorts merge runs (n log n, and stable), and every form asks
// the budget (zanScriptBudget::NativeWorkGoesOn) every so many elements or calls into script: a
// run past its clock or a quit stops the work as it stops a script loop, and the array holds a
// permutation of what it held. Declarations, names, results and exceptions are the add-on's, but
// for two faults of its own: a part of the array given by a start or count past 2^31 (which it
// reads outside the array for, or ignores) raises "Index out of bounds", and a comparison that
// resizes or rewrites the array it sorts (which it does not look for) raises "array changed
// during its sort". Its registration (scriptArrayAddon.cpp) puts these in place of the add-on's.
//
//     if (const asSFuncPtr *bounded = zanScriptArrayWork::BoundedMethod(declaration)) {
//         engine->RegisterObjectMethod("array<T>", declaration, *bounded, asCALL_CDECL_OBJFIRST);
//     }
//
// The library as the Debian add-on was built, inside the namespace AngelScript: only files that
// include the add-on's own headers (AS_DEBIAN_LIB) include this one.
#pragma once

#ifndef AS_DEBIAN_LIB
#error "scriptArrayWork.h is for files that see the library as the add-on was built (AS_DEBIAN_LIB)"
#endif

namespace AngelScript {
struct asSFuncPtr;
} // namespace AngelScript

namespace zanScriptArrayWork {

// The bounded form of the add-on's method of array<T> so declared, called with the array first
// (asCALL_CDECL_OBJFIRST); null where the add-on's own stays.
const AngelScript::asSFuncPtr *BoundedMethod(const char *declaration);

} // namespace zanScriptArrayWork

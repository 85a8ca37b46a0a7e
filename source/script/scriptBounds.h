// The bounds a script text must keep before the library's parser sees it. The library's parser and
// compiler recurse once per nested bracket, statement without braces, `else if`, chained
// assignment and conditional expression, overflow their stack far below what a 16 MiB text can
// nest, fail inside on long names, and slow down with the square of the functions of a module or
// the operators of one expression. A text past a bound is not built: the caller warns with the
// line and the bound. Every script written by hand is far inside each one.
//
// A variable used in its own initialiser is refused the same way: the library lets a value
// type's variable appear there without a warning and runs its methods on stack memory no
// constructor has touched.
//
//     zanScriptBounds::counts_s module;             // one per build, over all its files
//     const zanScriptBounds::breach_s breach = zanScriptBounds::Check(text, length, module);
//     if (breach.line > 0) { ...warn( path, breach.line, breach.bound )...; }
#pragma once

#include <cstddef>

namespace zanScriptBounds {

// Brackets alone; with the statements nested without braces and the chains counted too, the
// depth may reach twice as far.
constexpr int MAX_BRACKETS = 256;
constexpr int MAX_DEPTH = 2 * MAX_BRACKETS;
// The library asserts on type names of 100 characters and more.
constexpr int MAX_IDENTIFIER = 80;
constexpr int MAX_OPERATORS = 2048;
constexpr int MAX_FUNCTIONS = 10000;
constexpr int MAX_CLASSES = 1000;
constexpr int MAX_GLOBALS = 10000;

// What the files of one module declare so far.
struct counts_s {
    int functions = 0;
    int classes = 0;
    int globals = 0;
};

struct breach_s {
    int line = 0;         // 0: the text keeps every bound
    char bound[160] = {}; // the bound it breaks, as the warning words it (a variable's name too)
};

// Scans the text outside its comments and string literals; adds its declarations to module.
// A text inside the bounds is then scanned for variables used in their own initialisers.
breach_s Check(const char *text, size_t length, counts_s &module);

} // namespace zanScriptBounds

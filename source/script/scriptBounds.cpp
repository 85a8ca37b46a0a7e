#include "script/scriptBounds.h"

#include <cstring>

namespace {

using zanScriptBounds::breach_s;
using zanScriptBounds::counts_s;

enum levelKind_e { LEVEL_FILE, LEVEL_SCOPE, LEVEL_FUNCTION, LEVEL_BLOCK, LEVEL_PAREN };

struct level_s {
    levelKind_e kind;
    // Statements without braces and `else if` links open at this level: the library recurses
    // into each as into a bracket.
    int implicit;
    // Operator characters of the expression under way at this level: the library's compiler
    // recurses once per operator of one expression, and a bracket's expression is its own.
    int operators;
};

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentifierPart(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool IsOperator(char c) {
    return strchr("+-*/%&|^<>=!~?:", c) != nullptr;
}

bool Is(const char *word, int length, const char *keyword) {
    return static_cast<int>(strlen(keyword)) == length &&
           memcmp(word, keyword, static_cast<size_t>(length)) == 0;
}

class scanner_t {
  public:
    scanner_t(const char *text, size_t length, counts_s &counts)
        : p(text), end(text + length), module(counts) {
        levels[0] = {LEVEL_FILE, 0, 0};
    }

    breach_s Run();

  private:
    // Skips white space, comments and string literals; false at the end of the text.
    bool SkipToToken();
    void Open(char c);
    bool Close();
    void EndStatement();
    void EndExpression() {
        operatorTotal -= levels[depth].operators;
        levels[depth].operators = 0;
    }
    // The token after a statement's end decides whether an `else` continues it.
    void SettleStatement(bool isElse);
    void AddImplicit() {
        levels[depth].implicit++;
        implicitTotal++;
    }
    int Depth() const { return depth + implicitTotal + chain; }
    breach_s At(const char *bound) const { return {line, bound}; }

    const char *p;
    const char *end;
    counts_s &module;
    int line = 1;
    level_s levels[zanScriptBounds::MAX_BRACKETS + 1] = {};
    int depth = 0;
    int implicitTotal = 0;
    // Assignments and conditional operators of the statement under way, and the operators of the
    // expressions open at every level.
    int chain = 0;
    int operatorTotal = 0;
    bool statementEnded = false;
    // `if`, `while`, `for` seen: the statement follows the parentheses closing at this depth.
    int headerDepth = -1;
    bool headerPending = false;
    bool awaitingBody = false;
    bool scopeHeader = false;
    bool afterParen = false;
};

bool scanner_t::SkipToToken() {
    while (p < end) {
        const char c = *p;
        if (c == '\n') {
            line++;
            p++;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            p++;
        } else if (c == '/' && p + 1 < end && p[1] == '/') {
            while (p < end && *p != '\n') {
                p++;
            }
        } else if (c == '/' && p + 1 < end && p[1] == '*') {
            for (p += 2; p < end && !(p[0] == '*' && p + 1 < end && p[1] == '/'); p++) {
                line += *p == '\n' ? 1 : 0;
            }
            p = p < end ? p + 2 : end;
        } else {
            return true;
        }
    }
    return false;
}

void scanner_t::Open(char c) {
    levelKind_e kind = LEVEL_PAREN;
    if (c == '{') {
        const levelKind_e outer = levels[depth].kind;
        if (scopeHeader) {
            kind = LEVEL_SCOPE;
        } else if (afterParen && (outer == LEVEL_FILE || outer == LEVEL_SCOPE)) {
            kind = LEVEL_FUNCTION;
            module.functions++;
        } else {
            kind = LEVEL_BLOCK;
        }
        scopeHeader = false;
    }
    depth++;
    levels[depth] = {kind, 0, 0};
}

bool scanner_t::Close() {
    if (depth == 0) {
        return false;
    }
    implicitTotal -= levels[depth].implicit;
    operatorTotal -= levels[depth].operators;
    const bool wasBrace = levels[depth].kind != LEVEL_PAREN;
    depth--;
    return wasBrace;
}

void scanner_t::EndStatement() {
    chain = 0;
    EndExpression();
    if (levels[depth].kind != LEVEL_PAREN) {
        statementEnded = true;
    }
}

void scanner_t::SettleStatement(bool isElse) {
    if (!statementEnded) {
        return;
    }
    statementEnded = false;
    if (!isElse) {
        implicitTotal -= levels[depth].implicit;
        levels[depth].implicit = 0;
    }
}

breach_s scanner_t::Run() {
    while (SkipToToken()) {
        const char c = *p;
        const char *word = p;
        int wordLength = 0;
        if (IsIdentifierStart(c)) {
            while (p < end && IsIdentifierPart(*p)) {
                p++;
            }
            wordLength = static_cast<int>(p - word);
            if (wordLength > zanScriptBounds::MAX_IDENTIFIER) {
                return At("a name longer than 80 characters");
            }
        }
        const bool isElse = wordLength > 0 && Is(word, wordLength, "else");
        SettleStatement(isElse);
        if (awaitingBody) {
            awaitingBody = false;
            if (c != '{') {
                AddImplicit();
            }
        }
        if (wordLength > 0) {
            afterParen = afterParen && (Is(word, wordLength, "const") || Is(word, wordLength, "override") ||
                                        Is(word, wordLength, "final") || Is(word, wordLength, "property"));
            if (Is(word, wordLength, "if") || Is(word, wordLength, "while") || Is(word, wordLength, "for") ||
                Is(word, wordLength, "switch")) {
                headerPending = true;
            } else if (isElse || Is(word, wordLength, "do")) {
                awaitingBody = true;
            } else if (Is(word, wordLength, "class") || Is(word, wordLength, "interface") ||
                       Is(word, wordLength, "enum")) {
                scopeHeader = true;
                if (++module.classes > zanScriptBounds::MAX_CLASSES) {
                    return At("more than 1000 classes, interfaces and enums in one build");
                }
            } else if (Is(word, wordLength, "namespace") || Is(word, wordLength, "mixin")) {
                scopeHeader = true;
            }
        } else if (c >= '0' && c <= '9') {
            while (p < end && (IsIdentifierPart(*p) || *p == '.')) {
                p++;
            }
            afterParen = false;
        } else if (c == '"' || c == '\'') {
            afterParen = false;
            p++;
            // Heredoc strings hold no escapes and end at the next triple quote; the others end at
            // their quote or, unterminated, at the line's end.
            if (c == '"' && end - p >= 2 && p[0] == '"' && p[1] == '"') {
                for (p += 2; p < end && !(end - p >= 3 && p[0] == '"' && p[1] == '"' && p[2] == '"'); p++) {
                    line += *p == '\n' ? 1 : 0;
                }
                p = end - p >= 3 ? p + 3 : end;
                continue;
            }
            while (p < end && *p != c && *p != '\n') {
                if (*p == '\\' && p + 1 < end) {
                    line += p[1] == '\n' ? 1 : 0;
                    p++;
                }
                p++;
            }
            p += p < end && *p == c ? 1 : 0;
        } else if (c == '(' || c == '[' || c == '{') {
            p++;
            if (depth == zanScriptBounds::MAX_BRACKETS) {
                return At("brackets nested deeper than 256");
            }
            if (headerPending && c == '(') {
                headerPending = false;
                headerDepth = depth;
            }
            Open(c);
            afterParen = false;
            if (c == '{') {
                EndStatement();
                statementEnded = false;
            }
        } else if (c == ')' || c == ']' || c == '}') {
            p++;
            const bool brace = Close();
            afterParen = c == ')';
            if (c == ')' && depth == headerDepth) {
                headerDepth = -1;
                awaitingBody = true;
            }
            if (brace) {
                EndStatement();
            }
        } else if (c == ';') {
            p++;
            afterParen = false;
            scopeHeader = false;
            const levelKind_e kind = levels[depth].kind;
            if ((kind == LEVEL_FILE || kind == LEVEL_SCOPE) &&
                ++module.globals > zanScriptBounds::MAX_GLOBALS) {
                return At("more than 10000 declarations in one build");
            }
            EndStatement();
        } else if (c == ',') {
            p++;
            afterParen = false;
            EndExpression();
            const levelKind_e kind = levels[depth].kind;
            if ((kind == LEVEL_FILE || kind == LEVEL_SCOPE) &&
                ++module.globals > zanScriptBounds::MAX_GLOBALS) {
                return At("more than 10000 declarations in one build");
            }
        } else if (IsOperator(c)) {
            afterParen = false;
            const char *run = p;
            while (p < end && IsOperator(*p)) {
                p++;
            }
            const int length = static_cast<int>(p - run);
            levels[depth].operators += length;
            operatorTotal += length;
            if (operatorTotal > zanScriptBounds::MAX_OPERATORS) {
                return At("more than 2048 operators in one expression");
            }
            // An assignment (not a comparison) or a conditional nests what follows it.
            for (int i = 0; i < length; i++) {
                const char prev = i > 0 ? run[i - 1] : 0;
                const char next = i + 1 < length ? run[i + 1] : 0;
                const bool shift = (prev == '<' || prev == '>') && i >= 2 && run[i - 2] == prev;
                const bool assignment = run[i] == '=' && next != '=' && prev != '=' && prev != '!' &&
                                        ((prev != '<' && prev != '>') || shift);
                chain += assignment || run[i] == '?' ? 1 : 0;
            }
        } else {
            p++;
            afterParen = false;
        }
        if (module.functions > zanScriptBounds::MAX_FUNCTIONS) {
            return At("more than 10000 functions in one build");
        }
        if (Depth() > zanScriptBounds::MAX_DEPTH) {
            return At("statements, conditions and assignments nested deeper than 512");
        }
    }
    return {};
}

} // namespace

zanScriptBounds::breach_s zanScriptBounds::Check(const char *text, size_t length, counts_s &module) {
    if (text == nullptr) {
        return {};
    }
    scanner_t scanner(text, length, module);
    return scanner.Run();
}

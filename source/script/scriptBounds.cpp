#include "script/scriptBounds.h"

#include <cstdio>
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

// Past a string whose opening quote p has just passed, counting the lines it spans. Heredoc
// strings hold no escapes and end at the next triple quote; the others end at their quote or,
// unterminated, at the line's end.
void SkipString(const char *&p, const char *end, char quote, int &line) {
    if (quote == '"' && end - p >= 2 && p[0] == '"' && p[1] == '"') {
        for (p += 2; p < end && !(end - p >= 3 && p[0] == '"' && p[1] == '"' && p[2] == '"'); p++) {
            line += *p == '\n' ? 1 : 0;
        }
        p = end - p >= 3 ? p + 3 : end;
        return;
    }
    while (p < end && *p != quote && *p != '\n') {
        if (*p == '\\' && p + 1 < end) {
            line += p[1] == '\n' ? 1 : 0;
            p++;
        }
        p++;
    }
    p += p < end && *p == quote ? 1 : 0;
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
    breach_s At(const char *bound) const {
        breach_s breach;
        breach.line = line;
        snprintf(breach.bound, sizeof(breach.bound), "%s", bound);
        return breach;
    }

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
            SkipString(p, end, c, line);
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

// The tokens of a text, outside its comments; a copy is a place to come back to.
struct token_s {
    enum kind_e { END, WORD, OTHER };
    kind_e kind = END;
    const char *at = nullptr;
    int length = 0;
    int line = 0;

    bool Is(const char *text) const { return kind != END && ::Is(at, length, text); }
};

class lexer_t {
  public:
    lexer_t(const char *text, size_t length) : p(text), end(text + length) {}

    token_s Next();
    token_s Peek() const {
        lexer_t ahead = *this;
        return ahead.Next();
    }

  private:
    const char *p;
    const char *end;
    int line = 1;
};

token_s lexer_t::Next() {
    // The same white space, comments and literals as the bounds' scan.
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\f' || *p == '\v' || *p == '\n')) {
            line += *p == '\n' ? 1 : 0;
            p++;
        }
        if (p + 1 < end && p[0] == '/' && p[1] == '/') {
            while (p < end && *p != '\n') {
                p++;
            }
        } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            for (p += 2; p < end && !(p[0] == '*' && p + 1 < end && p[1] == '/'); p++) {
                line += *p == '\n' ? 1 : 0;
            }
            p = p < end ? p + 2 : end;
        } else {
            break;
        }
    }
    token_s token;
    if (p >= end) {
        return token;
    }
    token.at = p;
    token.line = line;
    const char c = *p;
    if (IsIdentifierStart(c)) {
        while (p < end && IsIdentifierPart(*p)) {
            p++;
        }
        token.kind = token_s::WORD;
    } else if (c >= '0' && c <= '9') {
        while (p < end && (IsIdentifierPart(*p) || *p == '.')) {
            p++;
        }
        token.kind = token_s::OTHER;
    } else if (c == '"' || c == '\'') {
        token.kind = token_s::OTHER;
        p++;
        SkipString(p, end, c, line);
    } else {
        token.kind = token_s::OTHER;
        // The operators the declarations are told apart by: an assignment from a comparison, a
        // scope from a conditional's colon, a template's closing from a shift.
        static const char *const operators[] = {
            ">>>=", "<<=", ">>=", "**=", ">>>", "::", "==", "!=", "<=", ">=", "+=", "-=", "*=",
            "/=",   "%=",  "&=",  "|=",  "^=",  "&&", "||", "^^", "++", "--", "**", "<<", ">>"};
        p++;
        for (const char *op : operators) {
            const size_t length = strlen(op);
            if (static_cast<size_t>(end - token.at) >= length && memcmp(token.at, op, length) == 0) {
                p = token.at + length;
                break;
            }
        }
    }
    token.length = static_cast<int>(p - token.at);
    return token;
}

// Words that never name a type or a variable where a declaration could begin.
bool IsReserved(const token_s &token) {
    static const char *const words[] = {
        "return",  "if",        "else",     "for",    "while",     "do",       "switch",    "case",
        "default", "break",     "continue", "class",  "interface", "enum",     "namespace", "funcdef",
        "typedef", "import",    "mixin",    "shared", "external",  "abstract", "final",     "override",
        "private", "protected", "const",    "not",    "and",       "or",       "xor",       "is",
        "in",      "out",       "inout",    "null",   "true",      "false",    "this",      "super",
        "cast",    "function",  "try",      "catch",  "get",       "set",      "property"};
    for (const char *word : words) {
        if (token.Is(word)) {
            return true;
        }
    }
    return false;
}

// Finds the declarations whose initialiser names the variable declared: `T name = ...name...`
// and, in code, `T name(...name...)`. The library puts a declared name in scope before its
// initialiser, an outer variable of the same name included, so every bare use is the variable
// itself; `other.name`, `Space::name` and `name::` name something else.
class selfUse_t {
  public:
    selfUse_t(const char *text, size_t length) : lex(text, length) {}

    breach_s Run() { return Statements(false, false); }

  private:
    // Statements up to the end of the text, or, with untilClose, to the brace closing the one
    // just opened.
    breach_s Statements(bool untilClose, bool code);
    // At a place a declaration may begin: true when one was read, up to its terminator.
    bool Declaration(bool code, breach_s &breach);
    // Reads an initialiser up to its terminator (left unread), or to the bracket closing
    // `opened` brackets already read.
    void Initialiser(const token_s &name, int opened, breach_s &breach);
    bool SkipTemplate();

    lexer_t lex;
    int nested = 0;
};

breach_s selfUse_t::Statements(bool untilClose, bool code) {
    // The braces of this call: code (a function's or a block's) or a scope (a class's,
    // namespace's or enum's).
    bool kinds[zanScriptBounds::MAX_BRACKETS + 2] = {};
    int braces = 0;
    kinds[0] = code;
    bool start = true;
    bool beforeBody = false; // a `)` or a property's `get`/`set` just read: a brace opens code
    breach_s breach;
    for (;;) {
        if (start && Declaration(kinds[braces], breach)) {
            if (breach.line > 0) {
                return breach;
            }
        }
        start = false;
        const token_s token = lex.Next();
        if (token.kind == token_s::END) {
            return breach;
        }
        const bool afterBody = beforeBody;
        beforeBody = token.Is(")") || token.Is("get") || token.Is("set");
        if (token.Is("{")) {
            const bool isCode = kinds[braces] || afterBody;
            braces += braces <= zanScriptBounds::MAX_BRACKETS ? 1 : 0;
            kinds[braces] = isCode;
            start = true;
        } else if (token.Is("}")) {
            if (braces == 0 && untilClose) {
                return breach;
            }
            braces -= braces > 0 ? 1 : 0;
            start = true;
        } else if (token.Is(";") || token.Is(":")) {
            start = true;
        } else if (token.Is("for") && lex.Peek().Is("(")) {
            lex.Next();
            start = true;
        } else if (afterBody &&
                   (token.Is("const") || token.Is("override") || token.Is("final") || token.Is("property"))) {
            beforeBody = true;
        }
    }
}

bool selfUse_t::SkipTemplate() {
    int open = 1;
    while (open > 0) {
        const token_s token = lex.Next();
        if (token.Is("<")) {
            open++;
        } else if (token.Is(">")) {
            open--;
        } else if (token.Is(">>")) {
            open -= 2;
        } else if (token.Is(">>>")) {
            open -= 3;
        } else if (!(token.kind == token_s::WORD || token.Is("::") || token.Is("@") || token.Is(",") ||
                     token.Is("[") || token.Is("]"))) {
            return false;
        }
    }
    return open == 0;
}

bool selfUse_t::Declaration(bool code, breach_s &breach) {
    const lexer_t before = lex;
    auto refuse = [&] {
        lex = before;
        return false;
    };
    token_s token = lex.Next();
    while (token.Is("private") || token.Is("protected") || token.Is("const")) {
        token = lex.Next();
    }
    if (token.Is("::")) {
        token = lex.Next();
    }
    if (token.kind != token_s::WORD || IsReserved(token)) {
        return refuse();
    }
    // The type: a scoped name, its template's arguments, then array brackets, handles and const.
    while (lex.Peek().Is("::")) {
        lex.Next();
        if (token = lex.Next(); token.kind != token_s::WORD) {
            return refuse();
        }
    }
    if (lex.Peek().Is("<")) {
        lex.Next();
        if (!SkipTemplate()) {
            return refuse();
        }
    }
    for (;;) {
        const token_s next = lex.Peek();
        if (next.Is("[")) {
            lex.Next();
            if (!lex.Next().Is("]")) {
                return refuse();
            }
        } else if (next.Is("@") || next.Is("const")) {
            lex.Next();
        } else {
            break;
        }
    }
    // The declarators, each up to its comma or the statement's end.
    for (int declarators = 0;; declarators++) {
        const token_s name = lex.Next();
        if (name.kind != token_s::WORD || IsReserved(name)) {
            return declarators > 0 ? true : refuse();
        }
        const token_s next = lex.Peek();
        if (next.Is("=")) {
            lex.Next();
            Initialiser(name, 0, breach);
        } else if (next.Is("(") && code) {
            lex.Next();
            Initialiser(name, 1, breach);
        } else if (!next.Is(",") && !next.Is(";")) {
            return declarators > 0 ? true : refuse();
        }
        if (breach.line > 0 || !lex.Peek().Is(",")) {
            return true;
        }
        lex.Next();
    }
}

void selfUse_t::Initialiser(const token_s &name, int opened, breach_s &breach) {
    int open = opened;
    token_s previous;
    for (;;) {
        const lexer_t here = lex;
        const token_s token = lex.Next();
        if (token.kind == token_s::END) {
            return;
        }
        if (token.Is("(") || token.Is("[") || token.Is("{")) {
            open++;
        } else if (token.Is(")") || token.Is("]") || token.Is("}")) {
            if (open == 0) {
                lex = here;
                return;
            }
            if (--open == 0 && opened > 0) {
                return;
            }
        } else if (open == 0 && (token.Is(",") || token.Is(";"))) {
            lex = here;
            return;
        } else if (token.Is("function") && lex.Peek().Is("(")) {
            // An anonymous function sees none of the caller's variables: its parameters and body
            // are its own, and its body's declarations are checked as any other code.
            lex.Next();
            for (int parameters = 1; parameters > 0;) {
                const token_s inside = lex.Next();
                if (inside.kind == token_s::END) {
                    return;
                }
                parameters += inside.Is("(") ? 1 : inside.Is(")") ? -1 : 0;
            }
            if (lex.Peek().Is("{") && nested < zanScriptBounds::MAX_BRACKETS) {
                lex.Next();
                nested++;
                breach = Statements(true, true);
                nested--;
                if (breach.line > 0) {
                    return;
                }
            }
            previous = {};
            continue;
        } else if (token.kind == token_s::WORD && token.length == name.length &&
                   memcmp(token.at, name.at, static_cast<size_t>(name.length)) == 0 && !previous.Is(".") &&
                   !previous.Is("::") && !lex.Peek().Is("::")) {
            breach.line = token.line;
            snprintf(breach.bound, sizeof(breach.bound), "the variable '%.*s' is used in its own initialiser",
                     name.length, name.at);
            return;
        }
        previous = token;
    }
}

} // namespace

zanScriptBounds::breach_s zanScriptBounds::Check(const char *text, size_t length, counts_s &module) {
    if (text == nullptr) {
        return {};
    }
    scanner_t scanner(text, length, module);
    const breach_s breach = scanner.Run();
    if (breach.line > 0) {
        return breach;
    }
    // Inside the bounds, so the self-use scan's nesting is bounded too.
    selfUse_t selfUse(text, length);
    return selfUse.Run();
}

// The parser: the one way text files are opened for the lexer. It opens text three ways and
// keeps the stack of open lexers with the matching stack of file names:
// - Open: through the preprocessor mcpp (definition files, materials, fonts and most formats),
//   which reads the file and everything it includes through the package file system;
// - OpenNoPreprocessor: a package file unchanged (localization tables, scripts);
// - OpenBuffer: a buffer the caller holds (built-in defaults, shader sources).
// Readers alternate Process, which handles the engine's own #include and #define lines, and
// the lexer's reads, then Close what they opened:
//
//     zanLexer *lexer = zan::cParser->Open("defs/mapInfo.txt", nullptr);
//     if (lexer != nullptr) {
//         while (zan::cParser->Process(&lexer) && lexer->Find()) { ... }
//         zan::cParser->Close();
//     }
//
// Text formats fail hard: a parse error, and any diagnostic of the preprocessor (a warning
// too), ends the program with the file, line and column. A missing file is only a warning and
// a null lexer; callers decide whether that is fatal. At most 128 lexers are open at a time;
// a file name keeps at most 511 characters.
//
// Lines are counted in mcpp's output, in which included files are inlined without line marks,
// so the line of an error after an #include is the line of the combined text.
//
// Main thread only: mcpp keeps global state, and the stacks and the define table are unguarded.
#pragma once

#include "core/parser/lexer.h"

#include <cstddef>

class zanParser {
  public:
    static constexpr int MAX_LEXERS = 128;
    static constexpr int MAX_FILE_NAME = 512; // with the terminating 0

    // Installs the stream layer's callbacks, through which mcpp reads the package file system.
    zanParser();
    // Switches mcpp's memory buffers off.
    ~zanParser();
    zanParser(const zanParser &) = delete;
    zanParser &operator=(const zanParser &) = delete;

    // All three return the new current lexer, or null. A name of MAX_FILE_NAME characters or
    // more is refused with a warning. The lexer's name is the copy on the name stack.

    // The file preprocessed by mcpp with ZAN_MACOSX defined, and each item of defines (null, or
    // items separated by blanks, each a macro name or name=value). Null, with the warning
    // "mcpp_setopencallback: %s not found", when the file is missing.
    zanLexer *Open(const char *fileName, const char *defines);
    // The file read whole through the package file system; null with "zanParser::Open: %s not
    // found" when it is missing.
    zanLexer *OpenNoPreprocessor(const char *fileName);
    // size bytes at data, unchanged. data must be a block of the engine heap: the parser owns it
    // from here and frees it with the lexer (or at once when the name is refused).
    zanLexer *OpenBuffer(const char *name, unsigned char *data, size_t size);
    // size bytes at text, read in place: the caller keeps them, unchanged, until Close.
    zanLexer *OpenText(const char *name, const unsigned char *text, size_t size);
    // Pops the current lexer (freeing its text) and its file name.
    void Close();

    // Handles the engine's own directives at the current position: "#define" adds to the
    // define table, "#include" of a file not already open opens it through mcpp on top of the
    // includer (with the includer's flags and chain), any other directive is left for the
    // caller. At the end of an included file it returns to the includer. True when an ordinary
    // token follows, false at the end of the caller's text; *lexer follows the current lexer.
    bool Process(zanLexer **lexer);

    // The fatal parse error "<file> : <message>\n(line = N, pos = M)" with the name on top of
    // the name stack and the current lexer's line and column. The message is cut to 1023
    // characters.
    [[noreturn]] void Error(const char *format, ...) __attribute__((format(printf, 2, 3)));

    // Stack operations. The open calls push a lexer and its name together; PushLexer is fatal
    // ("Reached max number of nested lexers (128)") when the stack is full.
    int PushLexer(const char *name, unsigned char *buffer, size_t size); // the new depth
    void PopLexer();
    void PushFileName(const char *name);
    void PopFileName();
    bool HasFile(const char *name) const;  // exact comparison
    const char *GetNestedFileName() const; // the top name, or null

    zanLexer *GetCurrent() const { return current; }
    int GetNumLexers() const { return numLexers; }

  private:
    // Pushes the name and a lexer over the buffer, the lexer named by the stack's copy.
    zanLexer *PushNamedLexer(const char *name, unsigned char *buffer, size_t size);
    // The lexer made, on top of the stack.
    void Push(zanLexer *lexer);
    // Fatal when no further lexer fits.
    void CheckRoomForLexer();
    // False (with a warning naming the caller) when the name cannot be kept on the name stack.
    static bool AcceptFileName(const char *name, const char *caller);
    // After "#include": reads the name and opens it on top of the includer.
    void IncludeFile();
    // A lexer made in the memory the last closed one left, when there is one: reading one small
    // text after another (a material request each) then allocates nothing for its lexer.
    template <class... Args> zanLexer *NewLexer(Args &&...args);
    void DeleteLexer(zanLexer *lexer);

    zanLexer *current = nullptr;
    zanLexer *lexers[MAX_LEXERS] = {};
    int numLexers = 0;
    char fileNames[MAX_LEXERS][MAX_FILE_NAME] = {};
    int numFileNames = 0;
    // The memory of the last lexer closed, kept for the next one; null when none is kept.
    void *spareLexer = nullptr;
};

namespace zan {
extern zanParser *cParser;
}

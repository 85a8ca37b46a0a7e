#include "core/parser/parser.h"

#include "core/coreWiring.h"
#include "core/parser/mcppFiles.h"
#include "core/parser/mcppOptions.h"
#include "core/parser/mcppStream.h"
#include "core/qar/pakFile.h"
#include "framework/array.h"
#include "framework/assertion.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"

extern "C" {
#include <mcpp_lib.h>
}

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Every file mcpp opens is read whole through the package file system into a block of its
// own, so a file that is open twice at once (a guarded header that includes itself) never
// shares the bytes another stream still reads.
mcppStream_t *OpenThroughPackages(const char *path, const char *) {
    unsigned char *data = nullptr;
    const uint64_t size = zan::cPakFiles->OpenFile(path, &data, zan::hb_static, zanPakFile::maxTextFileSize);
    if (size == zanPakFile::nosize) {
        zan::cLog->Warning("mcpp_setopencallback: %s not found\n", path);
        return nullptr;
    }
    mcppStream_t *stream = zan::mcpp_openmemory(data, static_cast<size_t>(size));
    if (stream == nullptr) {
        zanFree(data);
    }
    return stream;
}

void FreeStreamBytes(void *buffer) {
    zanFree(buffer);
}

char *CopyToStatic(const char *text) {
    const size_t length = strlen(text);
    char *copy = static_cast<char *>(zanMalloc(length + 1, zan::hb_static));
    memcpy(copy, text, length + 1);
    return copy;
}

// A define item mcpp takes: a name (an identifier other than "defined"), optionally '=' and a
// value, with no "__" (the preprocessor's reserved names, __VA_ARGS__ among them) and no "##"
// anywhere. Debian's libmcpp abandons a run over any other item, and a run abandoned after a
// completed one crashes the program; so such items are left out.
bool IsPassableDefine(const zanStr &item) {
    const char *text = item.c_str();
    if (zanLexer::charClass[static_cast<unsigned char>(text[0])] != zanLexer::CC_LETTER) {
        return false;
    }
    const char *c = text + 1;
    while (zanLexer::charClass[static_cast<unsigned char>(*c)] == zanLexer::CC_LETTER ||
           (*c >= '0' && *c <= '9')) {
        c++;
    }
    if (*c != 0 && *c != '=') {
        return false;
    }
    const size_t nameLength = static_cast<size_t>(c - text);
    if (nameLength == 7 && strncmp(text, "defined", nameLength) == 0) {
        return false;
    }
    return strstr(text, "__") == nullptr && strstr(text, "##") == nullptr;
}

// One preprocessor run: the argument vector, whose strings live in the "static" zone until the
// run is over, and what mcpp returned (valid until the next run).
struct zanMCPPOutput {
    int argc = 0;
    char **argv = nullptr;
    const char *output = nullptr;
    const char *diagnostics = nullptr;
    const char *debug = nullptr;

    // The fixed head of mcppOptions.h, then "-D <name>" for each name. Debian's libmcpp has no
    // "-Y"; given it, every run would fail with no output. The encoding keeps the locale's out
    // of the diagnostics, which are fatal.
    zanMCPPOutput(const char *inputArgument, const zanArray<zanStr> &names) {
        argc = MCPP_NUM_FIXED_ARGUMENTS + static_cast<int>(names.Length());
        argv =
            static_cast<char **>(zanMalloc(static_cast<size_t>(argc + 1) * sizeof(char *), zan::hb_static));
        for (int i = 0; i < MCPP_NUM_FIXED_ARGUMENTS; i++) {
            argv[i] = CopyToStatic(i == MCPP_INPUT_ARGUMENT ? inputArgument : MCPP_FIXED_ARGUMENTS[i]);
        }
        for (unsigned i = 0; i < names.Length(); i++) {
            zanStr option("-D ");
            option += names[i];
            argv[MCPP_NUM_FIXED_ARGUMENTS + static_cast<int>(i)] = CopyToStatic(option.c_str());
        }
        argv[argc] = nullptr;
    }

    ~zanMCPPOutput() {
        for (int i = 0; i < argc; i++) {
            zanFree(argv[i]);
        }
        zanFree(argv);
    }

    zanMCPPOutput(const zanMCPPOutput &) = delete;
    zanMCPPOutput &operator=(const zanMCPPOutput &) = delete;

    const char *InputArgument() const { return argv[MCPP_INPUT_ARGUMENT]; }
};

} // namespace

static zanParser parserLocal;
zanParser *zan::cParser = nullptr;

zanParser &zanCore::Parser() {
    return parserLocal;
}

zanParser::zanParser() {
    zan::mcpp_setopencallback(OpenThroughPackages);
    zan::mcpp_setclosecallback(FreeStreamBytes);
}

zanParser::~zanParser() {
    mcpp_use_mem_buffers(0);
    ::operator delete(spareLexer);
}

template <class... Args> zanLexer *zanParser::NewLexer(Args &&...args) {
    void *memory =
        spareLexer != nullptr ? std::exchange(spareLexer, nullptr) : ::operator new(sizeof(zanLexer));
    return new (memory) zanLexer(std::forward<Args>(args)...);
}

void zanParser::DeleteLexer(zanLexer *lexer) {
    lexer->~zanLexer();
    if (spareLexer == nullptr) {
        spareLexer = lexer;
    } else {
        ::operator delete(lexer);
    }
}

void zanParser::Error(const char *format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    zanStr::VSNPrintf(message, sizeof(message), format, args);
    va_end(args);
    const char *name = GetNestedFileName();
    zan::cLog->Error("%s : %s\n(line = %i, pos = %i)", name != nullptr ? name : "", message,
                     current != nullptr ? current->line : 0, current != nullptr ? current->column : 0);
    // The compiler cannot see through the virtual call; a reader must never go on after an error.
    abort();
}

bool zanParser::AcceptFileName(const char *name, const char *caller) {
    if (name == nullptr) {
        return false;
    }
    const size_t length = strlen(name);
    if (length >= static_cast<size_t>(MAX_FILE_NAME)) {
        zan::cLog->Warning("zanParser::%s: a file name of %zu characters is too long: %.64s...\n", caller,
                           length, name);
        return false;
    }
    return true;
}

void zanParser::CheckRoomForLexer() {
    if (numLexers >= MAX_LEXERS) {
        Error("Reached max number of nested lexers (%i)", MAX_LEXERS);
    }
}

int zanParser::PushLexer(const char *name, unsigned char *buffer, size_t size) {
    CheckRoomForLexer();
    Push(NewLexer(name, buffer, size));
    return numLexers;
}

void zanParser::Push(zanLexer *lexer) {
    lexer->chainId = numLexers;
    lexers[numLexers++] = lexer;
    current = lexer;
}

void zanParser::PopLexer() {
    if (!zanCheck(numLexers > 0)) {
        return;
    }
    numLexers--;
    DeleteLexer(lexers[numLexers]);
    lexers[numLexers] = nullptr;
    current = numLexers > 0 ? lexers[numLexers - 1] : nullptr;
}

void zanParser::PushFileName(const char *name) {
    if (!zanCheck(numFileNames < MAX_LEXERS)) {
        return;
    }
    // Only up to its 0: the slot is read as a string, and a whole slot is half a kilobyte.
    const char *text = name != nullptr ? name : "";
    const size_t length = strnlen(text, static_cast<size_t>(MAX_FILE_NAME - 1));
    memcpy(fileNames[numFileNames], text, length);
    fileNames[numFileNames][length] = 0;
    numFileNames++;
}

void zanParser::PopFileName() {
    if (numFileNames <= 0) {
        return;
    }
    numFileNames--;
    fileNames[numFileNames][0] = 0;
}

bool zanParser::HasFile(const char *name) const {
    if (name == nullptr) {
        return false;
    }
    for (int i = 0; i < numFileNames; i++) {
        if (strcmp(fileNames[i], name) == 0) {
            return true;
        }
    }
    return false;
}

const char *zanParser::GetNestedFileName() const {
    return numFileNames > 0 ? fileNames[numFileNames - 1] : nullptr;
}

// The lexer is named by the name stack's copy: a caller's string (the string token of an
// #include line, above all) may change while the lexer lives.
zanLexer *zanParser::PushNamedLexer(const char *name, unsigned char *buffer, size_t size) {
    CheckRoomForLexer();
    PushFileName(name);
    PushLexer(fileNames[numFileNames - 1], buffer, size);
    return current;
}

zanLexer *zanParser::Open(const char *fileName, const char *defines) {
    if (!AcceptFileName(fileName, "Open")) {
        return nullptr;
    }
    CheckRoomForLexer();
    // Opened before mcpp runs: a missing file gives the open callback's warning and a null
    // result, and mcpp is only ever started on an input it can read.
    mcppStream_t *input = zan::mcpp_fopen(fileName, "r");
    if (input == nullptr) {
        return nullptr;
    }

    zanStr list;
    if (defines != nullptr) {
        list = defines;
        list += ' ';
    }
    list += "ZAN_MACOSX ";
    zanArray<zanStr> items;
    zanStr::Split(list.c_str(), items, ' ');
    zanArray<zanStr> names;
    for (unsigned i = 0; i < items.Length(); i++) {
        if (items[i].IsEmpty()) {
            continue; // a leading or doubled blank: nothing to define
        }
        if (!IsPassableDefine(items[i])) {
            zan::cLog->Warning("zanParser::Open: %s is not a define mcpp takes; left out of %s\n",
                               items[i].c_str(), fileName);
            continue;
        }
        names.Push(items[i]);
    }

    // A name that begins with '-' would be read as an option.
    zanStr inputArgument;
    if (fileName[0] == '-') {
        inputArgument = "./";
    }
    inputArgument += fileName;

    zanMCPPOutput run(inputArgument.c_str(), names);
    // The texts come through the redirection's own buffers; mcpp's memory buffers only catch
    // what might bypass them, so nothing reaches standard output.
    mcpp_use_mem_buffers(1);
    const zanMcppFiles::run_t result = zanMcppFiles::Run(run.argc, run.argv, run.InputArgument(), input);
    run.output = result.output;
    run.diagnostics = result.diagnostics;
    run.debug = result.debug;

    if (!result.inputRead) {
        zan::cLog->Error("zanParser::Open: mcpp did not read %s through the package file system; this "
                         "program is not linked with the redirected libmcpp\n",
                         fileName);
    }
    // Any diagnostic, a warning too, is fatal: a file that preprocesses with complaints (or to
    // nothing, for a missing include) must never load as if it were empty.
    if (run.diagnostics != nullptr && run.diagnostics[0] != 0) {
        zan::cLog->Error("%s", run.diagnostics);
    }
    if (run.output == nullptr || run.output[0] == 0) {
        return nullptr;
    }
    const size_t size = strlen(run.output);
    unsigned char *text = static_cast<unsigned char *>(zanMalloc(size + 1, zan::hb_static));
    memcpy(text, run.output, size + 1);
    return PushNamedLexer(fileName, text, size);
}

zanLexer *zanParser::OpenNoPreprocessor(const char *fileName) {
    if (!AcceptFileName(fileName, "OpenNoPreprocessor")) {
        return nullptr;
    }
    CheckRoomForLexer();
    unsigned char *data = nullptr;
    const uint64_t size =
        zan::cPakFiles->OpenFile(fileName, &data, zan::hb_static, zanPakFile::maxTextFileSize);
    if (size == zanPakFile::nosize) {
        zan::cLog->Warning("zanParser::Open: %s not found\n", fileName);
        return nullptr;
    }
    return PushNamedLexer(fileName, data, static_cast<size_t>(size));
}

zanLexer *zanParser::OpenBuffer(const char *name, unsigned char *data, size_t size) {
    if (!AcceptFileName(name, "OpenBuffer")) {
        zanFree(data);
        return nullptr;
    }
    return PushNamedLexer(name, data, size);
}

zanLexer *zanParser::OpenText(const char *name, const unsigned char *text, size_t size) {
    if (!AcceptFileName(name, "OpenText")) {
        return nullptr;
    }
    CheckRoomForLexer();
    PushFileName(name);
    Push(NewLexer(fileNames[numFileNames - 1], text, size, zanLexer::borrowText_t{}));
    return current;
}

void zanParser::Close() {
    PopLexer();
    PopFileName();
}

void zanParser::IncludeFile() {
    zanLexer *includer = current;
    includer->ExpectNextToken(zanLexer::TK_STRING);
    // Copied: the includer's token buffer changes with its next read.
    char name[zanLexer::TOKEN_SIZE];
    zanStr::Strncpy(name, includer->GetStringToken(), sizeof(name));
    if (HasFile(name)) {
        return;
    }
    const unsigned int flags = includer->flags;
    const int chainId = includer->chainId;
    zanLexer *included = Open(name, nullptr);
    if (included != nullptr) {
        included->flags = flags;
        included->chainId = chainId;
    }
}

bool zanParser::Process(zanLexer **lexer) {
    for (;;) {
        zanLexer *reading = current;
        if (reading == nullptr) {
            return false;
        }
        if (!reading->CheckState()) {
            if (numLexers > 1 && lexers[numLexers - 2]->chainId == reading->chainId) {
                PopLexer();
                PopFileName();
                *lexer = current;
                continue;
            }
            return false;
        }

        const int line = reading->line;
        const int column = reading->column;
        const uint64_t position = reading->position;
        if (!reading->FindNextValidToken()) {
            continue; // only blanks or comments were left; the lexer is at its end now
        }
        if (reading->tokenType == zanLexer::TK_POUND) {
            reading->FindNextValidToken();
            if (reading->tokenType == zanLexer::TK_IDENTIFIER && reading->Matches("define")) {
                reading->ParseAndAddDefineMacro();
                continue;
            }
            if (reading->tokenType == zanLexer::TK_IDENTIFIER && reading->Matches("include")) {
                IncludeFile();
                *lexer = current;
                continue;
            }
            // Any other directive belongs to the caller's format ("#version" of a shader).
        }
        reading->line = line;
        reading->column = column;
        reading->position = position;
        *lexer = reading;
        return true;
    }
}

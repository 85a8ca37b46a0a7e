// The script files: the expansion pass every file goes through before the engine compiles it, the
// core, level and called modules built from them, the dump of the expanded text and the rebuild
// question of a broken core build in developer mode.
#include "script/scriptManager.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "core/input.h"
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "framework/diskFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "script/scriptBounds.h"
#include "script/scriptTrialHeap.h"
#include "script/scriptWatchdog.h"
#include "system/system.h"
#include "system/timer.h"

#include <angelscript.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *CORE_SCRIPT = "scripts/main.txt";
constexpr int MAX_REBUILD_QUESTIONS = 3;
constexpr float DEFAULT_MAX_BUILD_SECONDS = 5.0f;
// What a trial's child writes before it ends: the build's outcome. Nothing means the library
// ended it.
constexpr char TRIAL_BUILT = 'B';
constexpr char TRIAL_FAILED = 'F';
constexpr int TRIAL_POLL_MS = 10;
// The bound counts the processor time the child's build spends: a busy machine slows the build's
// clock, not its work. The wall clock is only the backstop against a child that gets no processor
// at all, and that after many times the bound: one stopped by a signal or held by a debugger, or
// one whose library asserts while another thread held the allocator's lock at the fork (the C
// library's assertion message is the one allocation of the build that does not come from the
// child's own heap, scriptTrialHeap.h).
constexpr double TRIAL_WALL_FACTOR = 20.0;
constexpr double TRIAL_WALL_MIN_SECONDS = 60.0;

// The processor seconds the process has spent; a negative value when they cannot be read (it has
// ended, or the system keeps no such clock).
double ProcessorSeconds(pid_t process) {
    clockid_t clock = 0;
    timespec spent = {};
    if (clock_getcpuclockid(process, &clock) != 0 || clock_gettime(clock, &spent) != 0) {
        return -1.0;
    }
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

// The expansion pass hands ordinary characters on in runs of this many.
constexpr int RUN_BYTES = 4096;

void AppendGrowing(zanStr &text, const char *bytes, int count) {
    if (count <= 0) {
        return;
    }
    const int needed = text.Length() + count + 1;
    if (needed > text.BufferSize() && zanStr::CanAppend(text.Length(), count)) {
        const int64_t doubled = static_cast<int64_t>(text.BufferSize()) * 2;
        text.CheckSize(static_cast<int>(doubled > needed && doubled <= zanStr::maxLength ? doubled : needed),
                       true);
    }
    text.Concat(bytes, count);
}

// A module's section name: the path without its folders and extension.
zanStr BaseName(const char *path) {
    zanStr name(path);
    name.StripPath();
    name.StripExtension();
    return name;
}

void FCmd_callfile() {
    if (zan::cCommands->GetArgc() < 3) {
        zan::cLog->Printf("Usage: callfile <\"file name\"> <\"function name\">\n");
        return;
    }
    const zanStr declaration = zanStr::Format("void %s(void)", zan::cCommands->GetArgv(2));
    zanScript::Manager().CallExternalScript(zan::cCommands->GetArgv(1), declaration.c_str());
}

zanCommandItem cmd_callfile("callfile", FCmd_callfile);

} // namespace

zanCvar zanScriptManagerLocal::cvarMaxBuildSeconds(
    "g_scriptmaxbuildseconds", CVF_FLOAT | CVF_CONFIG | CVF_LIMIT, "5",
    "Seconds of processor time a build of a script that is not the game's own may take before it "
    "is given up");

zanCvar zanScriptManagerLocal::cvarDumpMapScripts("g_dumpmapscripts", CVF_BOOL | CVF_CONFIG, "0",
                                                  "Dumps compiled level scripts to disk");

bool zanScriptManagerLocal::HasScriptFile(const char *path) const {
    const zanStr name = BaseName(path);
    for (unsigned i = 0; i < m_includedFiles.Length(); i++) {
        if (strcmp(m_includedFiles[i].c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

void zanScriptManagerLocal::ProcessScript(const char *path, asIScriptModule *module) {
    zanLexer *lexer = zan::cParser->OpenNoPreprocessor(path);
    if (lexer == nullptr) {
        return;
    }
    // Where the text read comes from decides, not its name: a loose file or a mod's package may
    // hold a name that game.qar holds too.
    if (zan::cPakFiles->SourceOf(path) != FILESOURCE_GAME) {
        m_bTrustedBuild = false;
    }
    zanStr fileText;
    // Ordinary characters gather here and go out in runs, and both texts grow by doubling: one
    // append per character into 32-byte steps made a long line quadratic.
    char run[RUN_BYTES];
    int runLength = 0;
    auto appendBytes = [&](const char *text, int count) {
        if (!zanStr::CanAppend(m_scriptText.Length(), count)) {
            zan::cParser->Error(
                "zanScriptManagerLocal::ProcessScript: %s: the expanded script is longer than %d "
                "bytes\n",
                path, zanStr::maxLength);
        }
        AppendGrowing(m_scriptText, text, count);
        AppendGrowing(fileText, text, count);
    };
    auto flush = [&]() {
        appendBytes(run, runLength);
        runLength = 0;
    };
    auto append = [&](const char *text) {
        flush();
        appendBytes(text, static_cast<int>(strlen(text)));
    };
    while (lexer->CheckState()) {
        const char c = lexer->GetChar();
        if (c == '$') {
            lexer->Find();
            if (lexer->Matches("script")) {
                m_mapScriptNum = lexer->GetNumber();
                append(zanStr::Format("void mapscript_%i_root(zActor @instigator)", m_mapScriptNum));
            } else if (lexer->Matches("restart")) {
                lexer->ExpectNextToken(zanLexer::TK_SEMICOLON);
                append(zanStr::Format("Game.CallDelayedMapScript(\"mapscript_%i_root\", instigator, 0);",
                                      m_mapScriptNum));
            } else {
                append("$");
                append(lexer->GetToken());
            }
        } else if (c == '#') {
            lexer->Find();
            if (!lexer->Matches("include")) {
                zan::cParser->Error("zanScriptManagerLocal::ProcessScript: unknown token: %s\n",
                                    lexer->GetToken());
            }
            lexer->GetString();
            const zanStr included = lexer->GetStringToken();
            // The path reaches the loose files of the base folder: it may not leave it.
            if (!zanStr::IsPathInsideBase(included.c_str())) {
                zan::cLog->Warning(
                    "zanScriptManagerLocal::ProcessScript: %s includes \"%s\", which is outside the "
                    "base folder\n",
                    path, included.c_str());
            } else if (!HasScriptFile(included.c_str())) {
                // The included file's text goes into the whole text at this place, and into a
                // section of its own.
                ProcessScript(included.c_str(), module);
                m_includedFiles.Push(BaseName(included.c_str()));
            }
        } else if (c != 0) {
            if (runLength == RUN_BYTES) {
                flush();
            }
            run[runLength++] = c;
        }
    }
    flush();
    const zanStr section = BaseName(path);
    // The library's parser recurses and its builder loops on what the text nests and declares: a
    // text past the bounds would overflow the stack or build for minutes.
    const zanScriptBounds::counts_s before = m_boundCounts;
    const zanScriptBounds::breach_s breach =
        zanScriptBounds::Check(fileText.c_str(), static_cast<size_t>(fileText.Length()), m_boundCounts);
    if (breach.line > 0) {
        // A file not built declares nothing. The core's classes are every actor's: built without
        // one of its files, the game would end at the first actor whose class it lacks, with a
        // message naming neither the file nor the bound.
        if (m_bCompilingCore) {
            zan::cLog->Error("zanScriptManagerLocal::ProcessScript: %s, line %d: %s; the file is not built",
                             path, breach.line, breach.bound);
        }
        m_boundCounts = before;
        zan::cLog->Warning("zanScriptManagerLocal::ProcessScript: %s, line %d: %s; the file is not built\n",
                           path, breach.line, breach.bound);
    } else {
        module->AddScriptSection(section.c_str(), fileText.c_str(), static_cast<size_t>(fileText.Length()),
                                 0);
    }
    zan::cParser->Close();
}

bool zanScriptManagerLocal::TrialBuild(asIScriptModule *module, const char *path) {
    const float setting = cvarMaxBuildSeconds.GetFloat();
    const double limit = setting > 0.0f ? setting : DEFAULT_MAX_BUILD_SECONDS;
    const trial_e trial = TrialFork(module, limit);
    if (trial == TRIAL_CRASHED) {
        zan::cLog->Warning(
            "zanScriptManagerLocal::BuildModule: %s: the script library fails on it; not built\n", path);
    } else if (trial == TRIAL_TOO_LONG) {
        zan::cLog->Warning("zanScriptManagerLocal::BuildModule: %s: its build takes longer than %g seconds "
                           "(g_scriptmaxbuildseconds); not built\n",
                           path, limit);
    }
    return trial == TRIAL_ENDED || trial == TRIAL_UNTRIED;
}

zanScriptManagerLocal::trial_e zanScriptManagerLocal::TrialFork(asIScriptModule *module, double limit) {
    int channel[2];
    if (pipe(channel) != 0) {
        return TRIAL_UNTRIED;
    }
    const pid_t child = fork();
    if (child == 0) {
        // The child only builds and says how it went: its messages, and whatever the library or
        // a sanitizer says as it fails, are not the game's.
        close(channel[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        m_bTrialChild = true;
        // A fault ends the child at once: no report to write, no handler of the parent's to run.
        for (const int fault : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
            signal(fault, SIG_DFL);
        }
        // The other threads of the game were not forked with this one, and an allocator lock one of
        // them held at the fork would hold the build for good: the build's memory is the child's own.
        zanScriptTrialHeap::Begin();
        const char outcome = module->Build() >= 0 ? TRIAL_BUILT : TRIAL_FAILED;
        ssize_t written = write(channel[1], &outcome, 1);
        _exit(written == 1 ? 0 : 1);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        return TRIAL_UNTRIED;
    }
    const double wallLimit = std::max(limit * TRIAL_WALL_FACTOR, TRIAL_WALL_MIN_SECONDS);
    const double start = zan::cTimer->GetSeconds();
    trial_e trial = TRIAL_RUNNING;
    while (trial == TRIAL_RUNNING) {
        pollfd ready = {channel[0], POLLIN, 0};
        char outcome = 0;
        if (poll(&ready, 1, TRIAL_POLL_MS) > 0) {
            trial = read(channel[0], &outcome, 1) == 1 ? TRIAL_ENDED : TRIAL_CRASHED;
            continue;
        }
        if (zanSystem::QuitSignalled() || zan::cInput->QuitPending()) {
            // A signal, or the window closed: the quit is the usual one, at the game's next look.
            trial = TRIAL_QUIT;
            continue;
        }
        if (ProcessorSeconds(child) > limit || zan::cTimer->GetSeconds() - start > wallLimit) {
            trial = TRIAL_TOO_LONG;
        }
    }
    close(channel[0]);
    if (trial != TRIAL_ENDED) {
        kill(child, SIGKILL);
    }
    // The quit does not wait for the child to be gone: the end of a process as large as the game
    // can take seconds on a busy machine, and the game ends soon after anyway.
    if (trial == TRIAL_QUIT) {
        return trial;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return trial;
}

int zanScriptManagerLocal::BuildModule(asIScriptModule *module, const char *path) {
    // A text of a mod's is built in a child first: a fault or an assertion of the library, or a
    // build without end, ends the child alone.
    if (!m_bTrustedBuild && !TrialBuild(module, path)) {
        return asERROR;
    }
    zanScriptWatchdog &watchdog = zanScriptWatchdog::Get();
    watchdog.Enter();
    const int result = module->Build();
    watchdog.Leave();
    if (result < 0) {
        return result;
    }
    return m_budget.InitGlobals(module, m_pContext);
}

void zanScriptManagerLocal::DumpScriptText() const {
    if (!cvarDumpMapScripts.GetBool() || m_scriptText.IsEmpty()) {
        return;
    }
    const zanStr path = zanStr::FormatPath("scriptout.txt");
    if (!zanDiskFile::CheckWriteFolder("zanScriptManagerLocal::DumpScriptText", path.c_str(), false) ||
        !m_scriptText.WriteToFile(path.c_str())) {
        zan::cLog->Warning("zanScriptManagerLocal::DumpScriptText: Unable to write %s\n", path.c_str());
    }
}

void zanScriptManagerLocal::Compile() {
    m_bCompilingCore = true;
    int questions = 0;
    for (;;) {
        m_scriptText.Clear();
        m_boundCounts = {};
        m_bTrustedBuild = true;
        m_coreFunctions.Empty();
        m_pModule = m_pEngine->GetModule("core", asGM_CREATE_IF_NOT_EXISTS);
        ProcessScript(CORE_SCRIPT, m_pModule);
        m_bBuildError = false;
        m_includedFiles.Empty();
        m_errorText.Clear();
        DumpScriptText();
        const int built = BuildModule(m_pModule, CORE_SCRIPT);
        // Without developer mode no one is asked to mend it: a core that did not build would end
        // the game later, at the first actor whose class it lacks, without naming the file.
        if (built < 0 && zan::cvarDeveloper.GetInt() <= 0) {
            zan::cLog->Error("zanScriptManagerLocal::Compile: %s fails to build:\n%s", CORE_SCRIPT,
                             m_errorText.c_str());
        }
        if (!m_bBuildError) {
            break;
        }
        zan::cSystem->SetClipboardText(m_scriptText.c_str());
        // A box that answers itself (headless, or a signal taking the default) would say yes for
        // ever: after a few rebuilds in a row the errors end the game.
        if (++questions > MAX_REBUILD_QUESTIONS) {
            zan::cLog->Error("zanScriptManagerLocal::Compile: %s still fails to build after %d rebuilds:\n%s",
                             CORE_SCRIPT, MAX_REBUILD_QUESTIONS, m_errorText.c_str());
        }
        const zanStr errors = m_errorText;
        m_errorText += "\n\nRecompile?";
        const bool rebuild = zan::cSystem->MessageYesNo("%s", m_errorText.c_str()) == 0;
        if (!rebuild || zanSystem::QuitSignalled()) {
            m_bBuildError = false;
            if (rebuild) {
                // The quit asked for while the box was up: the player still sees why.
                zan::cLog->Printf("%s", errors.c_str());
            }
            zan::cSystem->Shutdown();
        }
        // Every file is read again: the sources may have been mended while the question was open.
        m_pModule->Discard();
        m_pModule = nullptr;
    }
    m_scriptText.Clear();
    m_bCompilingCore = false;
}

bool zanScriptManagerLocal::LoadLevelScript(const char *path) {
    if (m_pEngine == nullptr || path == nullptr || path[0] == '\0' || !zan::cPakFiles->FileExists(path)) {
        return false;
    }
    m_scriptText.Clear();
    m_boundCounts = {};
    m_bTrustedBuild = true;
    m_includedFiles.Empty();
    m_mapScriptNum = 0;
    m_pLevelModule = m_pEngine->GetModule("levelScript", asGM_ALWAYS_CREATE);
    ProcessScript(path, m_pLevelModule);
    DumpScriptText();
    m_errorText.Clear();
    return BuildModule(m_pLevelModule, path) >= 0;
}

void zanScriptManagerLocal::CallExternalScript(const char *file, const char *declaration) {
    if (m_pEngine == nullptr) {
        return;
    }
    if (!zanStr::IsPathInsideBase(file)) {
        zan::cLog->Warning("zanScriptManagerLocal::CallExternalScript: %s is outside the base folder\n",
                           file);
        return;
    }
    unsigned char *data = nullptr;
    const uint64_t size = zan::cPakFiles->OpenExternalFile(file, &data, zanPakFile::maxTextFileSize);
    if (size == zanPakFile::nosize || data == nullptr) {
        zan::cLog->Warning("No file named %s\n", file);
        return;
    }
    zanScriptBounds::counts_s counts;
    const zanScriptBounds::breach_s breach =
        zanScriptBounds::Check(reinterpret_cast<const char *>(data), static_cast<size_t>(size), counts);
    if (breach.line > 0) {
        zan::cLog->Warning("zanScriptManagerLocal::CallExternalScript: %s, line %d: %s; not built\n", file,
                           breach.line, breach.bound);
        zanFree(data);
        return;
    }
    // A reserved prefix: a file named core.txt or levelScript.txt must never rebuild the core or
    // level module, whose functions the game holds.
    const zanStr moduleName = zanStr("callfile_") + BaseName(file);
    asIScriptModule *module = m_pEngine->GetModule(moduleName.c_str(), asGM_CREATE_IF_NOT_EXISTS);
    module->AddScriptSection("externalSection", reinterpret_cast<const char *>(data),
                             static_cast<size_t>(size), 0);
    m_errorText.Clear();
    // A loose file of the base folder: the player's, perhaps, not the game's.
    m_bTrustedBuild = false;
    BuildModule(module, file);
    zanFree(data);
    asIScriptFunction *function = module->GetFunctionByDecl(declaration);
    if (function == nullptr) {
        zan::cLog->Warning("No function declared as %s\n", declaration);
        return;
    }
    // The console runs between tics, when no script is running on the shared context.
    if (m_pContext->Prepare(function) >= 0 && m_budget.Execute(m_pContext) == asEXECUTION_FINISHED) {
        module->Discard();
        return;
    }
    zan::cLog->Warning("Execution of %s did not finish\n", declaration);
}

// Configuration files and the user's data. Everything the system writes replaces the old file
// only once the new one is complete: a full disk, a kill or a crash in the middle of a write
// must never cost the player the previous config.cfg or save game.
#include "system/sdl/systemSDL.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "core/inputAction.h"
#include "core/qar/pakFile.h"
#include "framework/array.h"
#include "framework/assertion.h"
#include "framework/binFile/binFile.h"
#include "framework/diskFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static void FCmd_exec() {
    if (zan::cCommands->GetArgc() < 2) {
        zan::cLog->Printf("exec <file.cfg>\n");
        return;
    }
    zan::cSystem->ReadConfigFile(zan::cCommands->GetArgv(1));
}
static zanCommandItem cmd_exec("exec", FCmd_exec);

bool zanSystemSDL::UserConfigExists(const char *name) {
    if (name == nullptr) {
        return false;
    }
    return zanBinFile::Exists(zanStr::FormatPath(name).c_str());
}

namespace {

// One exec from outside a configuration file and every exec its files run: the files running
// now and what has been warned about, so that a cycle or the work limit costs one warning.
struct execRun_t {
    zanArray<zanStr> running; // by identity, outermost first
    zanArray<zanStr> cyclesWarned;
    int filesRun = 0;
    bool limitWarned = false;
};
execRun_t execRun;

// One file of the exec run while its text runs; given back however the text ends, also when
// a handler's error unwinds through it.
struct execFile_t {
    execFile_t(const zanStr &identity, unsigned char *fileText) : text(fileText) {
        execRun.running.Push(identity);
        execRun.filesRun++;
    }
    ~execFile_t() {
        execRun.running.RemoveAt(execRun.running.Length() - 1, 1);
        if (execRun.running.Length() == 0) {
            execRun = execRun_t();
        }
        zanFree(text);
    }
    execFile_t(const execFile_t &) = delete;
    execFile_t &operator=(const execFile_t &) = delete;
    unsigned char *text;
};

// A packaged file's settings, and those of every file it execs, are a package's: the bounds that
// protect the player stay the player's (CVF_LIMIT). Ended however the text ends.
struct packageSettings_t {
    explicit packageSettings_t(bool fromPackage) : active(fromPackage) {
        if (active) {
            zan::cCvars->BeginPackageSettings();
        }
    }
    ~packageSettings_t() {
        if (active) {
            zan::cCvars->EndPackageSettings();
        }
    }
    packageSettings_t(const packageSettings_t &) = delete;
    packageSettings_t &operator=(const packageSettings_t &) = delete;
    bool active;
};

bool Contains(const zanArray<zanStr> &list, const zanStr &text) {
    for (unsigned i = 0; i < list.Length(); i++) {
        if (list[i] == text) {
            return true;
        }
    }
    return false;
}

// What a configuration name stands for: the real path of the loose file, or the packaged
// name. False when the loose file is a link to somewhere outside the base folder: the name
// check alone would run it.
bool ConfigFileIdentity(const char *name, zanStr &identity) {
    const zanStr path = zanStr::FormatPath(name);
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) {
        identity = "package:";
        zanStr packaged(name);
        packaged.NormalizeSlashes();
        packaged.ToLower();
        identity += packaged;
        return true;
    }
    identity = real;
    return zanDiskFile::IsInsideBase(path.c_str());
}

// Each line runs as a text of its own, so that a line the tokenizer stops at (an open quote, a
// command too long, a NUL byte) costs that line only; such a line runs not at all, with a
// warning. The text is the caller's: its line ends become terminators.
void RunConfigLines(const char *fileName, char *text, size_t size) {
    int lineNumber = 1;
    for (size_t start = 0; start < size; lineNumber++) {
        // A file of many lines holds the start for seconds before the session loop could read a
        // signal; the lines not run yet are no reason to wait. The flag alone is read here: a
        // poll of the window system per line would cost more than the lines.
        if (zanSystem::QuitSignalled()) {
            zan::cSystem->RequestQuit();
        }
        size_t end = start;
        while (end < size && text[end] != '\n') {
            end++;
        }
        text[end] = '\0';
        const char *line = text + start;
        start = end + 1;
        zanStr problem;
        if (strlen(line) != static_cast<size_t>(text + end - line)) {
            problem = "Command contains a NUL byte\n";
        } else {
            problem = zanCommand::ProblemText(zan::cCommands->Check(line));
        }
        if (problem.Length() > 0) {
            zan::cLog->Warning("zanSystemSDL::ReadConfigFile: %s line %i skipped: %s", fileName, lineNumber,
                               problem.c_str());
            continue;
        }
        zan::cCommands->Execute(line, 0);
    }
}

} // namespace

bool zanSystemSDL::ReadConfigFile(const char *name) {
    // A name from the console or a cfg could otherwise run any file of the machine as commands.
    if (name == nullptr || !zanStr::IsPathInsideBase(name)) {
        zan::cLog->Warning("Warning: %s not found\n", name != nullptr ? name : "");
        return false;
    }
    // name may be an argument of the exec running this file; the text's commands replace it.
    const zanStr fileName(name);
    zanStr identity;
    if (!ConfigFileIdentity(fileName.c_str(), identity)) {
        zan::cLog->Warning("Warning: %s not found\n", fileName.c_str());
        return false;
    }
    if (Contains(execRun.running, identity)) {
        if (!Contains(execRun.cyclesWarned, identity)) {
            execRun.cyclesWarned.Push(identity);
            zan::cLog->Warning("zanSystemSDL::ReadConfigFile: %s not run; it is running already\n",
                               fileName.c_str());
        }
        return false;
    }
    if (execRun.running.Length() >= static_cast<unsigned>(MAX_EXEC_DEPTH)) {
        zan::cLog->Warning(
            "zanSystemSDL::ReadConfigFile: %s not run; configuration files exec each other deeper than %i\n",
            fileName.c_str(), MAX_EXEC_DEPTH);
        return false;
    }
    if (execRun.filesRun >= MAX_EXEC_FILES) {
        if (!execRun.limitWarned) {
            execRun.limitWarned = true;
            zan::cLog->Warning("zanSystemSDL::ReadConfigFile: %s not run; one exec runs at most %i files\n",
                               fileName.c_str(), MAX_EXEC_FILES);
        }
        return false;
    }
    unsigned char *text = nullptr;
    uint64_t size = zan::cPakFiles->OpenExternalFile(fileName.c_str(), &text, zanPakFile::maxTextFileSize);
    const bool fromPackage = size == zanPakFile::nosize;
    if (fromPackage) {
        text = nullptr;
        size = zan::cPakFiles->OpenFile(fileName.c_str(), &text, zan::hb_static, zanPakFile::maxTextFileSize);
        if (text == nullptr || size == 0 || size == zanPakFile::nosize) {
            if (text != nullptr) {
                zanFree(text);
            }
            zan::cLog->Warning("Warning: %s not found\n", fileName.c_str());
            return false;
        }
    }
    const execFile_t running(identity, text);
    const packageSettings_t package(fromPackage);
    RunConfigLines(fileName.c_str(), reinterpret_cast<char *>(text), static_cast<size_t>(size));
    return true;
}

void zanSystemSDL::WriteConfigFile(const char *name) {
    const zanStr path = zanStr::FormatPath(name != nullptr ? name : "");
    if (!zanDiskFile::CheckWriteFolder("zanSystemSDL::WriteConfigFile", path.c_str(), false)) {
        return;
    }
    zanAtomicFile file(path.c_str(), true);
    if (file.File() != nullptr) {
        zan::cActions->WriteBindings(file.File());
        zan::cCvars->WriteToFile(file.File());
    }
    if (!file.Commit()) {
        zan::cLog->Warning("zanSystemSDL::WriteConfigFile: Unable to write %s; the previous file is kept\n",
                           path.c_str());
    }
}

unsigned char *zanSystemSDL::ReadUserData(int slot, zanStr &path, size_t &size) {
    size = 0;
    if (slot != USER_DATA_SLOT || !CheckUserValid()) {
        return nullptr;
    }
    unsigned char *data = nullptr;
    const uint64_t result = zan::cPakFiles->OpenExternalFile(path.c_str(), &data);
    size = static_cast<size_t>(result);
    if (result == 0 || result == zanPakFile::nosize) {
        // An empty file still comes in a block of its own.
        if (data != nullptr && result == 0) {
            zanFree(data);
        }
        return nullptr;
    }
    return data;
}

bool zanSystemSDL::WriteUserData(int slot, zanStr &path, uint8_t *buffer, size_t length) {
    if (!zanCheck(buffer != nullptr)) {
        return false;
    }
    if (slot != USER_DATA_SLOT || !CheckUserValid()) {
        return false;
    }
    // An empty write would only replace the player's file with nothing.
    if (length == 0) {
        zan::cLog->Warning("zanSystemSDL::WriteUserData: Nothing to write to %s; the previous file is kept\n",
                           path.c_str());
        return false;
    }
    const bool written = zanDiskFile::CheckWriteFolder("zanSystemSDL::WriteUserData", path.c_str(), false) &&
                         zanDiskFile::WriteAtomically(path.c_str(), buffer, length, false);
    if (!written) {
        zan::cLog->Warning("zanSystemSDL::WriteUserData: Unable to write %s; the previous file is kept\n",
                           path.c_str());
    }
    return written;
}

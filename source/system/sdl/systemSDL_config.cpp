// Configuration files and the user's data. Everything the system writes replaces the old file
// only once the new one is complete: a full disk, a kill or a crash in the middle of a write
// must never cost the player the previous config.cfg or save game.
#include "system/sdl/systemSDL.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "core/inputAction.h"
#include "core/qar/pakFile.h"
#include "framework/assertion.h"
#include "framework/binFile/binFile.h"
#include "framework/diskFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"

#include <cstdio>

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

bool zanSystemSDL::ReadConfigFile(const char *name) {
    // A name from the console or a cfg could otherwise run any file of the machine as commands.
    if (name == nullptr || !zanStr::IsPathInsideBase(name)) {
        zan::cLog->Warning("Warning: %s not found\n", name != nullptr ? name : "");
        return false;
    }
    if (execDepth >= MAX_EXEC_DEPTH) {
        zan::cLog->Warning(
            "zanSystemSDL::ReadConfigFile: %s not run; configuration files exec each other deeper than %i\n",
            name, MAX_EXEC_DEPTH);
        return false;
    }
    unsigned char *text = nullptr;
    uint64_t size = zan::cPakFiles->OpenExternalFile(name, &text);
    if (size == zanPakFile::nosize) {
        text = nullptr;
        size = zan::cPakFiles->OpenFile(name, &text, zan::hb_static);
        if (text == nullptr || size == 0 || size == zanPakFile::nosize) {
            if (text != nullptr) {
                zanFree(text);
            }
            zan::cLog->Warning("Warning: %s not found\n", name);
            return false;
        }
    }
    // name may be an argument of the exec running this file; the text's commands replace it.
    execDepth++;
    zan::cCommands->Execute(reinterpret_cast<const char *>(text), 0);
    execDepth--;
    zanFree(text);
    return true;
}

void zanSystemSDL::WriteConfigFile(const char *name) {
    const zanStr path = zanStr::FormatPath(name != nullptr ? name : "");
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
    const bool written = zanDiskFile::WriteAtomically(path.c_str(), buffer, length, false);
    if (!written) {
        zan::cLog->Warning("zanSystemSDL::WriteUserData: Unable to write %s; the previous file is kept\n",
                           path.c_str());
    }
    return written;
}

// What the system object answers about the machine: the base folder, the clipboard, the
// local time, shared objects and the processor count.
#include "system/sdl/systemSDL.h"

#include "core/cmd.h"
#include "framework/binFile/binFile.h"
#include "framework/zstring.h"

#include <SDL.h>

#include <cstring>

static void FCmd_restart() {
    zan::cSystem->Restart();
}
static zanCommandItem cmd_restart("restart", FCmd_restart);

zanStr zanSystemSDL::BaseDirectoryFor(const char *executableFolder) {
    zanStr folder(executableFolder != nullptr && executableFolder[0] != '\0' ? executableFolder : "./");
    if (folder[folder.Length() - 1] != '/') {
        folder += '/';
    }
    // The build tree puts the program and game.qar side by side; an installed program keeps
    // its data in <prefix>/share/zan beside <prefix>/bin.
    if (zanBinFile::Exists((folder + "game.qar").c_str())) {
        return folder;
    }
    return folder + "../share/zan/";
}

const char *zanSystemSDL::GetBaseDirectory() {
    if (baseDirectory != nullptr) {
        return baseDirectory;
    }
    char *executableFolder = SDL_GetBasePath();
    const zanStr folder = BaseDirectoryFor(executableFolder);
    SDL_free(executableFolder);
    baseDirectory = SDL_strdup(folder.c_str());
    return baseDirectory;
}

zanStr zanSystemSDL::GetClipboardText() {
    char *text = SDL_GetClipboardText();
    zanStr copy(text);
    SDL_free(text);
    return copy;
}

void zanSystemSDL::SetClipboardText(const char *text) {
    SDL_SetClipboardText(text != nullptr ? text : "");
}

void *zanSystemSDL::LoadObject(const char *path) {
    return path != nullptr ? SDL_LoadObject(path) : nullptr;
}

void *zanSystemSDL::LoadObjectFunction(void *handle, const char *name) {
    return handle != nullptr && name != nullptr ? SDL_LoadFunction(handle, name) : nullptr;
}

void zanSystemSDL::UnloadObject(void *handle) {
    if (handle != nullptr) {
        SDL_UnloadObject(handle);
    }
}

void zanSystemSDL::FillDateAndTime(time_t when, dateAndTime_s *out) {
    if (out == nullptr) {
        return;
    }
    struct tm local = {};
    localtime_r(&when, &local);
    out->seconds = local.tm_sec;
    out->minutes = local.tm_min;
    out->hours = local.tm_hour;
    out->day = local.tm_mday;
    out->month = local.tm_mon;
    out->year = local.tm_year;
    char text[64];
    out->text = asctime_r(&local, text) != nullptr ? text : "";
}

void zanSystemSDL::GetDateAndTime(dateAndTime_s *out) {
    FillDateAndTime(time(nullptr), out);
}

void zanSystemSDL::TriggerBreakPoint() {
    // Nothing to break into on this platform.
}

int zanSystemSDL::GetLogicalCPUCores() {
    return SDL_GetCPUCount();
}

const char *zanSystemSDL::ConsoleInput() {
    return "";
}

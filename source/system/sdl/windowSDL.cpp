/*
 * Turns the video settings and command-line switches into one SDL window with a GL context, and
 * carries later setting changes to it. InitVideo copies the settings into members, lets the
 * switches override those copies, then creates the window, its display mode and its context in
 * that order, since each step needs the one before. Members hold what this run uses and settings
 * what the next start reads, so a fallback has to decide whether to write to both. The console
 * command and the setting callback reach the window through the shared current pointer and must
 * cope with null.
 */
#include "system/sdl/windowSDL.h"

#include "core/cmd.h"
#include "core/commandLine.h"
#include "core/cvar.h"
#include "core/input.h"
#include "framework/array.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/color.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

zanWindowSDL *zanWindowSDL::current = nullptr;

constinit static zanWindowSDL windowLocal;

zanWindowSDL &zanWindowSDL::Get() {
    return windowLocal;
}

static void VSyncChanged(zanCvar &cvar) {
    // The setting can change while no window exists. Nothing is lost then, because InitVideo
    // applies the stored value itself.
    if (zanWindowSDL::Current() != nullptr) {
        zanWindowSDL::Current()->SetVSync(cvar.GetInt());
    }
}

zanCvar zanWindowSDL::cvarVidWidth("v_width", CVF_INT | CVF_CONFIG, "1024", "Video resoultion width");
zanCvar zanWindowSDL::cvarVidHeight("v_height", CVF_INT | CVF_CONFIG, "768", "Video resolution height");
zanCvar zanWindowSDL::cvarVidWindowed("v_windowed", CVF_BOOL | CVF_CONFIG, "0",
                                      "Set either windowed or fullscreen mode");
zanCvar zanWindowSDL::cvarVidBorderless("v_borderless", CVF_BOOL | CVF_CONFIG, "0",
                                        "Hide window border for non-fullscreen mode");
zanCvar zanWindowSDL::cvarVidRefresh("v_refresh", CVF_INT | CVF_CONFIG, "60",
                                     "Video refresh rate (fullscreen only)");
zanCvar zanWindowSDL::cvarVidVSync("v_vsync", CVF_INT | CVF_CONFIG, "1",
                                   "Vertical sync (0 = off, 1 = on, -1 = adaptive)", VSyncChanged);
zanCvar zanWindowSDL::cvarVidDepthSize("v_depthsize", CVF_INT | CVF_CONFIG, "24", "Set video depth size");
zanCvar zanWindowSDL::cvarVidStencilSize("v_stencilsize", CVF_INT | CVF_CONFIG, "8",
                                         "Set video stencil size");
zanCvar zanWindowSDL::cvarVidBuffSize("v_buffersize", CVF_INT | CVF_CONFIG, "32",
                                      "Set video color buffer size");
zanCvar zanWindowSDL::cvarVidDisplayMonitor("v_displaymonitor", CVF_INT | CVF_CONFIG, "0",
                                            "Set index for which monitor to display");
// Lacks CVF_CONFIG, unlike the settings above: it is an index into this run's list of modes and
// means nothing in another run. The default of -1 stands for no choice.
zanCvar zanWindowSDL::cvarVidDisplayRestart("v_displayrestart", CVF_INT, "-1",
                                            "Internal use only - do not modify");

static void FCmd_listresolutions() {
    zan::cLog->CPrintf(zanColor::cyan, "\nAvailable Resolutions:\n");
    zanArray<zanWindowSDL::displayMode_t> modes;
    // Without a window the list stays empty and just the heading is printed.
    if (zanWindowSDL::Current() != nullptr) {
        zanWindowSDL::Current()->GetAvailableDisplayModes(modes);
    }
    for (unsigned i = 0; i < modes.Length(); i++) {
        zan::cLog->CPrintf(zanColor::green, "%ix%i (%i)\n", modes[i].width, modes[i].height,
                           modes[i].refresh);
    }
}
static zanCommandItem cmd_listresolutions("listresolutions", FCmd_listresolutions);

const char *zanWindowSDL::BaseTitle() {
    static char title[64] = {};
    // An empty first byte marks the title as not yet built. The buffer is static, so the returned
    // pointer stays valid.
    if (title[0] == '\0') {
        snprintf(title, sizeof(title), "%s - Version Date: %s", "Vantor EX", __DATE__);
    }
    return title;
}

// ---------------------------------------------------------------------------------------------
// Rules of the start-up, kept apart so each can be checked on its own
// ---------------------------------------------------------------------------------------------

void zanWindowSDL::AppendUniqueMode(zanArray<displayMode_t> &out, int width, int height, int refresh) {
    for (unsigned i = 0; i < out.Length(); i++) {
        // SDL may list one size several times with different pixel formats. The format is not kept
        // here, so those entries would look like duplicates in a menu.
        if (out[i].width == width && out[i].height == height && out[i].refresh == refresh) {
            return;
        }
    }
    displayMode_t mode;
    mode.width = width;
    mode.height = height;
    mode.refresh = refresh;
    mode.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
    out.Push(mode);
}

void zanWindowSDL::FallbackWindowSize(bool modeKnown, int modeHeight, int &width, int &height) {
    // Without a readable mode the height would be -64 and the width negative.
    static constexpr int TASKBAR_ROOM = 64;
    // The least usable height is 67: it leaves 3 rows, and 3 / 3 * 4 gives a width of 4. A height
    // of 66 leaves 2, and the integer division would make the width 0.
    if (!modeKnown || modeHeight - TASKBAR_ROOM < 3) {
        width = 1024;
        height = 768;
        return;
    }
    height = modeHeight - TASKBAR_ROOM;
    // Dividing first keeps the width a multiple of 4. A display 1080 high gives a height of 1016,
    // then 1016 / 3 = 338 and a width of 1352.
    width = (height / 3) * 4;
}

int zanWindowSDL::ClampDisplayIndex(int requested, int displays) {
    // A negative index from config.cfg or the console would name no display at all.
    if (requested < 0 || displays <= 0) {
        return 0;
    }
    // With two displays a request of 5 becomes 1. The test above has already dealt with zero
    // displays, for which this line would give -1.
    return requested < displays ? requested : displays - 1;
}

void zanWindowSDL::CorrectBufferSettings() {
    const int depth = cvarVidDepthSize.GetInt();
    if (depth != 8 && depth != 16 && depth != 24) {
        cvarVidDepthSize.Set(24);
    }
    if (cvarVidStencilSize.GetInt() != 8) {
        cvarVidStencilSize.Set(8);
    }
    const int buffer = cvarVidBuffSize.GetInt();
    if (buffer != 8 && buffer != 16 && buffer != 24 && buffer != 32) {
        cvarVidBuffSize.Set(32);
    }
}

const char *zanWindowSDL::ContextFailureReason(const char *sdlError) {
    // A platform error text that reports success would tell the player nothing.
    if (sdlError == nullptr || strstr(sdlError, "The operation completed successfully") != nullptr) {
        return "An unknown error occurred";
    }
    // The text belongs to SDL and a later SDL error may overwrite it, so it has to be used before
    // further SDL calls.
    return sdlError;
}

// The value of -width or -height, or 0 (with a warning) when it is missing or not a size.
static int CommandLinePixels(const char *name, int at) {
    const char *text = zan::cCommandLine->GetArgv(at + 1);
    if (text == nullptr) {
        zan::cLog->Warning("zanWindowSDL::CommandLineSize: %s needs a size in pixels; ignored\n", name);
        return 0;
    }
    char *end = nullptr;
    // strtol reports an overflow through errno but never clears it, so a value left by an earlier
    // call would reject a good number.
    errno = 0;
    // The end pointer makes the whole text count: "800px" stops at the p and is refused instead of
    // being read as 800, and text without digits leaves end at the start.
    const long value = strtol(text, &end, 10);
    // A negative size would reach SDL and the aspect ratio; it is as meaningless as zero.
    if (end == text || *end != '\0' || errno != 0 || value < 1 ||
        value > zanWindowSDL::MAX_COMMAND_LINE_SIZE) {
        zan::cLog->Warning(
            "zanWindowSDL::CommandLineSize: %s %s is not a size from 1 to %i pixels; ignored\n", name, text,
            zanWindowSDL::MAX_COMMAND_LINE_SIZE);
        return 0;
    }
    return static_cast<int>(value);
}

bool zanWindowSDL::CommandLineSize(int &width, int &height) {
    const int widthAt = zan::cCommandLine->CheckParam("-width");
    const int heightAt = zan::cCommandLine->CheckParam("-height");
    if (widthAt <= 0 || heightAt <= 0) {
        return false;
    }
    // Both values are read before either is judged, so two bad ones give two warnings in a single
    // start.
    const int w = CommandLinePixels("-width", widthAt);
    const int h = CommandLinePixels("-height", heightAt);
    if (w == 0 || h == 0) {
        return false;
    }
    // The outputs are written only after both sizes have passed. On every false return the caller
    // still has the size it came in with.
    width = w;
    height = h;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown
// ---------------------------------------------------------------------------------------------

void zanWindowSDL::SetupFirstTimeResolutionSetting() {
    cvarVidDisplayMonitor.Set(0);
    SDL_DisplayMode desktop = {};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        zan::cLog->Warning("zanSystemSDL::SetupFirstTimeResolutionSetting: %s\n", SDL_GetError());
        // Without a desktop mode the size and refresh settings keep their values, and the choice
        // for several displays below is skipped as well.
        return;
    }
    // These go to the settings and not to the members, because InitVideo copies the settings into
    // the members right after this call.
    cvarVidWidth.Set(desktop.w);
    cvarVidHeight.Set(desktop.h);
    cvarVidRefresh.Set(desktop.refresh_rate);
    if (SDL_GetNumVideoDisplays() > 1) {
        // A borderless desktop-sized window, so the game does not switch modes on a
        // desktop that spans several screens.
        cvarVidWindowed.Set(1);
        cvarVidBorderless.Set(1);
    }
}

static void SetContextAttributes() {
    // SDL reads these attributes when it creates the window and the context, so setting them later
    // would have no effect on either. The sizes are requests, and the context may end up with
    // something else.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, zanWindowSDL::cvarVidBuffSize.GetInt());
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, zanWindowSDL::cvarVidDepthSize.GetInt());
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, zanWindowSDL::cvarVidStencilSize.GetInt());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
}

void zanWindowSDL::InitVideo(bool firstRun, const char *iconFolder) {
    numDisplays = SDL_GetNumVideoDisplays();
    // SDL reports a failed count as a negative number. Zero makes ClampDisplayIndex choose display
    // 0 and GetDisplayName answer null for every index.
    if (numDisplays < 0) {
        numDisplays = 0;
    }
    videoRestart = false;

    // Has to come before the settings are copied below, or the first run would open at the
    // built-in defaults instead of the desktop's size.
    if (firstRun) {
        SetupFirstTimeResolutionSetting();
    }

    windowed = cvarVidWindowed.GetBool();
    videoWidth = cvarVidWidth.GetInt();
    videoHeight = cvarVidHeight.GetInt();
    displayIndex = ClampDisplayIndex(cvarVidDisplayMonitor.GetInt(), numDisplays);

    if (zan::cCommandLine->CheckParam("-window") > 0) {
        windowed = true;
    }
    // Tested after -window, so -fullscreen wins when both are given. Both switches change the
    // member and leave v_windowed alone.
    if (zan::cCommandLine->CheckParam("-fullscreen") > 0) {
        windowed = false;
    }
    // The settings keep their values: a size given for one run is not saved.
    const bool sizeFromCommandLine = CommandLineSize(videoWidth, videoHeight);
    // SDL makes a window of at least 1 x 1; the size kept here must agree, and the aspect
    // ratio below must not divide by zero.
    if (videoWidth < 1) {
        videoWidth = 1;
    }
    if (videoHeight < 1) {
        videoHeight = 1;
    }

    // The correction goes first because SetContextAttributes reads the buffer sizes straight from
    // the settings.
    CorrectBufferSettings();
    SetContextAttributes();

    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MOUSE_FOCUS;
    if (!windowed) {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    if (cvarVidBorderless.GetBool()) {
        flags |= SDL_WINDOW_BORDERLESS;
    }

    SDL_DisplayMode currentMode = {};
    // Read before a fullscreen window can switch the display. The height feeds the fallback size,
    // and the whole mode stands in when no close mode is found further down.
    const bool currentModeKnown = SDL_GetCurrentDisplayMode(displayIndex, &currentMode) == 0;

    // This is a marker with the display's index packed into it, not a coordinate, which is why the
    // same value serves for x and y.
    const int position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex));
    window = SDL_CreateWindow(BaseTitle(), position, position, videoWidth, videoHeight, flags);
    if (window == nullptr && (flags & SDL_WINDOW_FULLSCREEN)) {
        zan::cLog->Warning("zanSystem::InitVideo: Unable to set fullscreen (%s); trying windowed mode...\n",
                           SDL_GetError());
        cvarVidWindowed.Set(1);
        // Only the fullscreen bit is cleared, so a borderless request carries over to the second
        // attempt.
        flags &= ~static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN);
        FallbackWindowSize(currentModeKnown, currentMode.h, videoWidth, videoHeight);
        window = SDL_CreateWindow(BaseTitle(), position, position, videoWidth, videoHeight, flags);
    } else if (window == nullptr) {
        // A size the display cannot give ("seta v_width 100000" in config.cfg) would otherwise
        // stop every start until the file was mended by hand; the fallback is what the
        // configuration keeps from now on.
        const int failedWidth = videoWidth;
        const int failedHeight = videoHeight;
        zan::cLog->Warning("zanSystem::InitVideo: no window of %i x %i (%s); trying the size the display "
                           "offers%s...\n",
                           failedWidth, failedHeight, SDL_GetError(),
                           sizeFromCommandLine ? " instead of -width and -height"
                                               : " instead of v_width and v_height");
        FallbackWindowSize(currentModeKnown, currentMode.h, videoWidth, videoHeight);
        window = SDL_CreateWindow(BaseTitle(), position, position, videoWidth, videoHeight, flags);
        // A size from the command line was meant for one run, so its replacement is not stored
        // either. If the second attempt fails too, the settings stay untouched.
        if (window != nullptr && !sizeFromCommandLine) {
            cvarVidWidth.Set(videoWidth);
            cvarVidHeight.Set(videoHeight);
        }
    }
    // Reached with null only when the second attempt has failed as well. The mode and context
    // calls below use the window without testing it, so they rely on Error not coming back.
    if (window == nullptr) {
        zan::cLog->Error("zanSystem::InitVideo: Failed to create window (%s)", SDL_GetError());
    }

    CreateAppIcon(iconFolder);

    if (!windowed) {
        SDL_DisplayMode wanted = {};
        wanted.w = videoWidth;
        wanted.h = videoHeight;
        wanted.refresh_rate = cvarVidRefresh.GetInt();
        SDL_DisplayMode closest = {};
        // The result points at closest when a mode is found and is null otherwise. SDL looks for a
        // mode at least as large as the one wanted.
        const SDL_DisplayMode *mode = SDL_GetClosestDisplayMode(displayIndex, &wanted, &closest);
        // Nothing close enough: the display keeps the mode it has.
        if (mode == nullptr && currentModeKnown) {
            mode = &currentMode;
        }
        // A null mode is still valid here: SDL then takes the window's size with the desktop's
        // format and refresh rate.
        if (SDL_SetWindowDisplayMode(window, mode) != 0) {
            zan::cLog->Error("zanSystem::InitVideo: Failed to set display mode (%s)", SDL_GetError());
        }
    }

    const char *displayName = GetDisplayName(displayIndex);
    zan::cLog->Printf("Available video displays: %i\n", numDisplays);
    zan::cLog->Printf("Display monitor: %s\n", displayName != nullptr ? displayName : "(unknown)");

    glContext = SDL_GL_CreateContext(window);
    if (glContext == nullptr) {
        zan::cLog->Error("zanSystem::InitVideo: Failed to create opengl context (%s)",
                         ContextFailureReason(SDL_GetError()));
    }

    SDL_GL_MakeCurrent(window, glContext);
    // Published once the context has been made current, because the v_vsync callback goes through
    // this pointer to SetVSync, which needs a context to act on.
    current = this;
    stencilBits = 0;
    // Asks the context itself, since the setting only says what was requested. A failed query
    // counts as no stencil bits.
    if (glContext != nullptr && SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits) != 0) {
        stencilBits = 0;
    }
    // The swap interval belongs to the current context, so this cannot move above
    // SDL_GL_MakeCurrent.
    SetVSync(cvarVidVSync.GetInt());
    SDL_DisableScreenSaver();

    aspect = static_cast<float>(videoWidth) / static_cast<float>(videoHeight);
    // The product is taken in float because two large sizes, such as 65536 by 65536, would
    // overflow an int.
    invPixelCount = 1.0f / (static_cast<float>(videoWidth) * static_cast<float>(videoHeight));

    // Input may not exist yet. It is told last, when the window, its size and its context are
    // settled.
    if (zan::cInput != nullptr) {
        zan::cInput->UpdateGrab();
        zan::cInput->UpdateFocus();
    }

    zan::cLog->Printf("Video Initialized\n");
}

void zanWindowSDL::ShutdownVideo() {
    // Cleared before anything is deleted, so code that asks for the current window no longer finds
    // this one. Another window that has become current since is left in place.
    if (current == this) {
        current = nullptr;
    }
    if (glContext != nullptr) {
        // The context goes before the window it draws to. Setting both pointers to null makes a
        // second call harmless and turns the methods that test them into no-ops.
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
        stencilBits = 0;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

void zanWindowSDL::CreateAppIcon(const char *iconFolder) {
    // Started from the desktop the working folder is "/"; a longer path does not fit the
    // buffer and counts as a shell start.
    char workingFolder[32];
    if (getcwd(workingFolder, sizeof(workingFolder)) != nullptr && strcmp(workingFolder, "/") == 0) {
        return;
    }
    if (window == nullptr || iconFolder == nullptr || iconFolder[0] == '\0') {
        return;
    }
    SDL_Surface *icon = SDL_LoadBMP(zanStr::Format("%s/icon.bmp", iconFolder));
    // The icon is optional, so a missing or unreadable picture is passed over without a warning.
    if (icon == nullptr) {
        return;
    }
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the picture for the window, so the surface can be freed at once.
    SDL_FreeSurface(icon);
}

// ---------------------------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------------------------

void zanWindowSDL::SetVSync(int mode) {
    if (glContext == nullptr) {
        return;
    }
    const int interval = mode >= -1 && mode <= 1 ? mode : 0;
    // SDL refuses an interval the driver lacks, which is common for -1, the adaptive mode.
    const bool refused = SDL_GL_SetSwapInterval(interval) != 0;
    // Storing 0 runs the setting's callback, which comes back here with 0.
    if (interval != 0 && refused) {
        // Set directly as well, because the callback reaches this window only while it is the
        // current one.
        SDL_GL_SetSwapInterval(0);
        cvarVidVSync.Set(0);
    } else if (interval != mode) {
        // A mode of 2, for example, runs with interval 0, and storing 0 makes the setting show
        // what is in force. The nested call then arrives with mode 0 and takes neither branch, so
        // the recursion ends.
        cvarVidVSync.Set(0);
    }
}

void zanWindowSDL::GetAvailableDisplayModes(zanArray<displayMode_t> &out) const {
    // A failed query gives a negative count, which the loop below treats like an empty list.
    const int count = SDL_GetNumDisplayModes(displayIndex);
    // SDL lists the largest mode first; the menus want the smallest first.
    for (int i = count - 1; i >= 0; i--) {
        SDL_DisplayMode mode = {};
        if (SDL_GetDisplayMode(displayIndex, i, &mode) != 0) {
            continue;
        }
        AppendUniqueMode(out, mode.w, mode.h, mode.refresh_rate);
    }
}

void zanWindowSDL::SaveUpdatedVideoDisplay() {
    const int chosen = cvarVidDisplayRestart.GetInt();
    if (chosen < 0) {
        return;
    }
    zanArray<displayMode_t> modes;
    // The stored index counts from the start of a list built this way, so the array has to be
    // empty here. Entries already in it would shift every mode.
    GetAvailableDisplayModes(modes);
    // The list may have become shorter since the choice was made, for instance after a monitor was
    // unplugged. The settings then stay as they are.
    if (static_cast<unsigned>(chosen) >= modes.Length()) {
        return;
    }
    const displayMode_t mode = modes[static_cast<unsigned>(chosen)];
    cvarVidWidth.Set(mode.width);
    cvarVidHeight.Set(mode.height);
    cvarVidRefresh.Set(mode.refresh);
}

const char *zanWindowSDL::GetDisplayName(int index) const {
    // The count is taken in InitVideo and is 0 before that, so until then every index gets null.
    if (index < 0 || index >= numDisplays) {
        return nullptr;
    }
    return SDL_GetDisplayName(index);
}

void zanWindowSDL::SwapBuffers() {
    if (window != nullptr) {
        SDL_GL_SwapWindow(window);
    }
}

uint32_t zanWindowSDL::GetWindowFlags() const {
    return window != nullptr ? SDL_GetWindowFlags(window) : 0;
}

const char *zanWindowSDL::GetWindowTitle() const {
    return window != nullptr ? SDL_GetWindowTitle(window) : "";
}

void zanWindowSDL::SetWindowTitle(const char *title) {
    if (window != nullptr) {
        SDL_SetWindowTitle(window, title != nullptr ? title : "");
    }
}

void zanWindowSDL::SetWindowGrab(bool grab) {
    if (window != nullptr) {
        SDL_SetWindowGrab(window, grab ? SDL_TRUE : SDL_FALSE);
    }
}

void zanWindowSDL::WarpMouseToCenter() {
    if (window != nullptr) {
        // The centre comes from the size InitVideo settled on: 1024 x 768 gives 512, 384. Outside
        // relative mode SDL reports the jump as a mouse motion event, which the input code will
        // see like a real movement.
        SDL_WarpMouseInWindow(window, videoWidth / 2, videoHeight / 2);
    }
}

void *zanWindowSDL::GetGraphicsProcAddress(const char *name) const {
    // Look functions up after InitVideo has made the context, as the addresses may depend on it. A
    // non-null answer does not prove that the driver supports the function.
    return SDL_GL_GetProcAddress(name);
}

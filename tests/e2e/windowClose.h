// Asks a program's windows to close as a window manager does when the player clicks the close
// button (WM_DELETE_WINDOW): xdotool's windowclose destroys the window instead, and the Xvfb of
// the tests runs no window manager to ask. Xlib's names stay in the one file that uses them.
#pragma once

#include <sys/types.h>

namespace zanE2E {

// True when a close request reached at least one window of pid's on the display (null: $DISPLAY).
bool CloseWindowsOf(pid_t pid, const char *displayName = nullptr);

} // namespace zanE2E

// Screenshots and bug reports: pictures of the finished frame written as PNG files in the base
// folder. "screenshot" writes the next free "shot000.png" to "shot999.png"; "bugit <title>"
// writes "<title>.txt" (the game's state dump) and "<title>.png" (a frame with the game alone).
//
// Both read the frame in the back buffer before it is presented: after a swap the back buffer
// holds nothing defined. A command runs inside a tic, before the frame is drawn, so it only
// asks; the session serves the request while it draws the next frame:
//
//     zan::cScreenCapture->RequestScreenShot();        // "screenshot"
//     ...the session's frame: game, console, overlays...
//     zan::cScreenCapture->CaptureFinishedFrame();     // before SwapBuffers
//
//     zan::cScreenCapture->RequestBugReport( "crash" ); // "bugit crash"
//     zan::cScreenCapture->WritePendingBugReport( game ); // the session, before its next frame
//
// zanScreenCaptureLocal (screenshotsLocal.h, for the renderer and its tests) implements core's
// zanScreenCapture (core/screenCapture.h); the program's entry installs the renderer's one object
// (zanRender::ScreenCapture) as zan::cScreenCapture. The renderer's own commands and its frame
// reach that object directly, so they work before the wiring and in the renderer's tests.
//
// The read covers the whole window: the default frame buffer is bound and the viewport set to
// the window first, so a render target or a smaller viewport left by a pass changes nothing,
// and exactly width x height pixels are read. Files are written to a temporary name and
// renamed once complete, so a failed write leaves no damaged picture. Titles come from the
// console: only plain file-name characters are accepted, so a report never lands outside the
// base folder.
//
// Main thread only; every operation needs the GL context except the requests.
#pragma once

#include "core/screenCapture.h"

namespace zanRender {
zanScreenCapture &ScreenCapture();
}

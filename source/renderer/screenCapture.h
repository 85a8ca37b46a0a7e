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
// zanScreenCaptureLocal is the implementation of core's zanScreenCapture (core/screenCapture.h);
// the program's entry installs zanRender::cScreenCapture as zan::cScreenCapture.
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
#include "framework/zstring.h"

class zanGameLoop;
class zanImage;

class zanScreenCaptureLocal : public zanScreenCapture {
  public:
    static constexpr int MAX_SCREENSHOTS = 1000;

    constexpr zanScreenCaptureLocal() = default;
    zanScreenCaptureLocal(const zanScreenCaptureLocal &) = delete;
    zanScreenCaptureLocal &operator=(const zanScreenCaptureLocal &) = delete;

    // The next drawn frame is written as a screenshot, once per request made before it.
    void RequestScreenShot() override;
    bool IsScreenShotPending() const override { return screenShotsPending > 0; }
    int GetScreenShotsPending() const { return screenShotsPending; }
    // The end of every drawn frame, before the swap: writes the requested screenshots, each
    // to the next free name.
    void CaptureFinishedFrame() override;
    // Writes the frame in the back buffer, every alpha byte 255, as the first free
    // "shot%03d.png"; prints "Saved Screenshot <path>" once it is written. Nothing at all when
    // all 1000 names are taken or the file cannot be written. The path in written, when given.
    bool WriteScreenShot(zanStr *written = nullptr);

    // Queues a bug report for the next frame; false (and the usage line printed) when the title
    // is not a plain file name.
    bool RequestBugReport(const char *title) override;
    bool IsBugReportPending() const override { return bugReportPending; }
    // Writes the queued bug report; the game (null: none) dumps its state and draws the picture.
    void WritePendingBugReport(zanGameLoop *game) override;
    // "<title>.txt" with the game's state dump, then "<title>.png" from a fresh frame of the game
    // alone (no console, cursor or overlays), alpha as read; prints "Wrote <text path>". A text
    // file that cannot be written warns "Unable to open <path>" and writes nothing; a picture
    // that cannot be written leaves the text file written.
    void DoBugReport(const char *title, zanGameLoop *game);

    // A title made only of letters, digits, '_', '.' and '-' that names a file inside the base
    // folder (zanStr::IsPathInsideBase: not "..").
    static bool IsValidTitle(const char *title);
    // The path under the base folder of the first "shot%03d.png" not taken; false when all 1000
    // are.
    static bool NextScreenShotPath(zanStr &path);

  private:
    // Reads the whole window from the default frame buffer into the image.
    static void ReadFinishedFrame(zanImage &image);
    // Encodes the image as PNG into path through a temporary file; true once path holds it.
    static bool WritePNGFile(const zanImage &image, const zanStr &path);
    // The frame once, written to count free names; the number written.
    int WriteScreenShots(int count, zanStr *lastWritten);

    int screenShotsPending = 0;
    bool bugReportPending = false;
    char pendingTitle[256] = {};
};

namespace zanRender {
extern zanScreenCaptureLocal *cScreenCapture;
}

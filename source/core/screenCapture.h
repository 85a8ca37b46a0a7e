// Screen captures as the session and the console commands ask for them: a screenshot of the next
// finished frame, and a bug report (the game's state dump and a picture of the game alone)
// served before the next frame. A command runs inside a tic, before the frame is drawn, so it
// only asks; the session serves the bug report before it draws, and the frame renderer takes the
// screenshot from the finished frame before presenting it.
//
//     zan::cScreenCapture->RequestScreenShot();           // "screenshot"
//     zan::cScreenCapture->RequestBugReport( "crash" );   // "bugit crash"
//     zan::cScreenCapture->WritePendingBugReport( game ); // the session, before its next frame
//
// The renderer implements it (renderer/screenshots.h), reading the frame through the GPU
// interface; the program's entry installs it. Null until then: the loop's own tests run without.
#pragma once

class zanGameLoop;

class zanScreenCapture {
  public:
    virtual ~zanScreenCapture() = default;

    // The next drawn frame is written as a screenshot.
    virtual void RequestScreenShot() = 0;
    virtual bool IsScreenShotPending() const = 0;
    // The end of every drawn frame, before the swap: writes the requested screenshot.
    virtual void CaptureFinishedFrame() = 0;

    // Queues a bug report for the next frame; false (and the usage line printed) when the title
    // is not a plain file name.
    virtual bool RequestBugReport(const char *title) = 0;
    virtual bool IsBugReportPending() const = 0;
    // Writes the queued bug report; the game (null: none) dumps its state and draws the picture.
    virtual void WritePendingBugReport(zanGameLoop *game) = 0;
};

namespace zan {
extern zanScreenCapture *cScreenCapture;
}

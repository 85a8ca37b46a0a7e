// The renderer's screen capture (screenCapture.h tells what it does); only the renderer and its
// tests include this header.
#pragma once

#include "framework/zstring.h"
#include "renderer/screenshots.h"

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
// The same object as ScreenCapture, for the renderer's tests that count its requests.
zanScreenCaptureLocal &ScreenCaptureLocal();
} // namespace zanRender

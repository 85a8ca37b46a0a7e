#include "renderer/screenshotsLocal.h"

#include "core/cmd.h"
#include "core/gameLoop.h"
#include "core/session.h"
#include "framework/binFile/binFile.h"
#include "framework/diskFile.h"
#include "framework/log.h"
#include "renderer/image.h"
#include "rhi/rhi.h"

#include <cstdio>
#include <cstring>

namespace {

constinit zanScreenCaptureLocal captureLocal;

// A compressed picture of the window is well under this; the stream grows when it is not.
constexpr size_t PNG_STREAM_START = 256 * 1024;

void FCmd_screenshot() {
    captureLocal.RequestScreenShot();
}

void FCmd_bugit() {
    if (zan::cCommands->GetArgc() != 2) {
        zan::cLog->Printf("bugit <title for the bug to report>\n");
        return;
    }
    captureLocal.RequestBugReport(zan::cCommands->GetArgv(1));
}

zanCommandItem cmd_screenshot("screenshot", FCmd_screenshot);
zanCommandItem cmd_bugit("bugit", FCmd_bugit);

// A title is a file name in the base folder: a quoted title of several words keeps its blanks.
bool IsTitleCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == ' ';
}

} // namespace

zanScreenCapture &zanRender::ScreenCapture() {
    return captureLocal;
}

zanScreenCaptureLocal &zanRender::ScreenCaptureLocal() {
    return captureLocal;
}

bool zanScreenCaptureLocal::IsValidTitle(const char *title) {
    if (title == nullptr || title[0] == '\0' || !zanStr::IsPathInsideBase(title)) {
        return false;
    }
    for (const char *c = title; *c != '\0'; c++) {
        if (!IsTitleCharacter(*c)) {
            return false;
        }
    }
    return true;
}

bool zanScreenCaptureLocal::NextScreenShotPath(zanStr &path) {
    char name[32];
    for (int i = 0; i < MAX_SCREENSHOTS; i++) {
        zanStr::SNPrintf(name, sizeof(name), "shot%03d.png", i);
        path = zanStr::FormatPath(name);
        if (!zanBinFile::Exists(path.c_str())) {
            return true;
        }
    }
    path.Clear();
    return false;
}

void zanScreenCaptureLocal::ReadFinishedFrame(zanImage &image) {
    if (zanRHI::cState == nullptr) {
        return;
    }
    // A pass may have left a render target bound or a viewport of another size; the picture is
    // always the whole window, and the read is sized to it.
    zanRHI::cState->UnBindRenderTarget();
    zanRHI::cState->ResetViewPort();
    image.LoadFromScreenBuffer();
}

bool zanScreenCaptureLocal::WritePNGFile(const zanImage &image, const zanStr &path) {
    if (image.GetPixels() == nullptr ||
        !zanDiskFile::CheckWriteFolder("zanScreenCapture::WritePNGFile", path.c_str(), false)) {
        return false;
    }
    zanBinFile encoded;
    encoded.CreateBuffer(PNG_STREAM_START);
    if (!image.WritePNG(encoded)) {
        return false;
    }
    return encoded.WriteToFile(path.c_str(), false);
}

void zanScreenCaptureLocal::RequestScreenShot() {
    if (screenShotsPending < MAX_SCREENSHOTS) {
        screenShotsPending++;
    }
}

void zanScreenCaptureLocal::CaptureFinishedFrame() {
    if (screenShotsPending == 0) {
        return;
    }
    // "screenshot;screenshot" asks for two files: each request of the frame gets its own.
    const int requested = screenShotsPending;
    screenShotsPending = 0;
    WriteScreenShots(requested, nullptr);
}

bool zanScreenCaptureLocal::WriteScreenShot(zanStr *written) {
    return WriteScreenShots(1, written) == 1;
}

int zanScreenCaptureLocal::WriteScreenShots(int count, zanStr *lastWritten) {
    zanStr path;
    if (!NextScreenShotPath(path)) {
        return 0;
    }
    zanImage image;
    ReadFinishedFrame(image);
    if (image.GetPixels() == nullptr) {
        return 0;
    }
    image.FillAlpha(255);
    int done = 0;
    while (done < count) {
        if (done > 0 && !NextScreenShotPath(path)) {
            break;
        }
        if (!WritePNGFile(image, path)) {
            // A full disk or a folder taken away: the player asked for a file and gets none.
            zan::cLog->Warning("zanScreenCapture::WriteScreenShot: unable to write %s\n", path.c_str());
            break;
        }
        zan::cLog->Printf("Saved Screenshot %s\n", path.c_str());
        if (lastWritten != nullptr) {
            *lastWritten = path;
        }
        done++;
    }
    return done;
}

bool zanScreenCaptureLocal::RequestBugReport(const char *title) {
    if (!IsValidTitle(title) || strlen(title) >= sizeof(pendingTitle)) {
        zan::cLog->Printf("bugit <title for the bug to report>\n");
        return false;
    }
    zanStr::Strncpy(pendingTitle, title, sizeof(pendingTitle));
    bugReportPending = true;
    return true;
}

void zanScreenCaptureLocal::WritePendingBugReport(zanGameLoop *game) {
    if (!bugReportPending) {
        return;
    }
    bugReportPending = false;
    DoBugReport(pendingTitle, game);
}

void zanScreenCaptureLocal::DoBugReport(const char *title, zanGameLoop *game) {
    if (!IsValidTitle(title)) {
        zan::cLog->Printf("bugit <title for the bug to report>\n");
        return;
    }
    const zanStr textPath = zanStr::FormatPath(zanStr::Format("%s.txt", title));
    const bool inside =
        zanDiskFile::CheckWriteFolder("zanScreenCapture::DoBugReport", textPath.c_str(), false);
    zanAtomicFile text(inside ? textPath.c_str() : nullptr, true);
    if (text.File() == nullptr) {
        zan::cLog->Warning("Unable to open %s\n", textPath.c_str());
        return;
    }
    if (game != nullptr) {
        game->PrintInfo(text.File());
    }
    // The session's tic count closes the dump: under a menu, where nothing of the level moves,
    // it is the one clock a report gives.
    if (zan::cSession != nullptr) {
        fprintf(text.File(), "\n------------Session-------------\nticCount = %i\n",
                zan::cSession->GetTicCount());
    }

    // The game alone: the console, the cursor and the overlays are not part of the report.
    zanImage picture;
    if (zanRHI::cState != nullptr) {
        zanRHI::cState->ClearBuffer(RCB_ALL);
        if (game != nullptr) {
            game->Draw();
        }
        ReadFinishedFrame(picture);
        zanRHI::cState->SwapBuffers();
    }
    WritePNGFile(picture, zanStr::FormatPath(zanStr::Format("%s.png", title)));

    if (!text.Commit()) {
        zan::cLog->Warning("zanScreenCapture::DoBugReport: unable to write %s\n", textPath.c_str());
        return;
    }
    zan::cLog->Printf("Wrote %s\n", textPath.c_str());
}

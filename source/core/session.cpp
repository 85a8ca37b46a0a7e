#include "core/sessionLocal.h"

#include "core/console.h"
#include "core/coreWiring.h"
#include "core/cvar.h"
#include "core/gameLoop.h"
#include "core/input.h"
#include "core/screenCapture.h"
#include "framework/heap.h"
#include "framework/log.h"

#include <algorithm>

namespace {

zanSessionLocal sessionLocal;

} // namespace

zanSession *zan::cSession = nullptr;

zanSession &zanCore::Session() {
    return sessionLocal;
}
constinit zanScreenCapture *zan::cScreenCapture = nullptr;

zanCvar zanSessionLocal::cvarClientFPS("cl_maxfps", CVF_INT | CVF_CONFIG, "60", 10.0f, 60.0f,
                                       "Game render FPS");
zanCvar zanSessionLocal::cvarClientMaxTics("cl_maxlatetics", CVF_INT | CVF_CONFIG, "16", 1.0f, 60.0f,
                                           "Maximum number of late gametics to run");

zanSessionLocal::zanSessionLocal() {
}

zanSessionLocal::zanSessionLocal(zanSessionTimeSource &source) : time(&source) {
}

void zanSessionLocal::RunHooks(void (zanSessionHook::*event)()) {
    for (unsigned i = 0; i < hooks.Length(); i++) {
        (hooks[i]->*event)();
    }
}

void zanSessionLocal::AddHook(zanSessionHook &hook) {
    for (unsigned i = 0; i < hooks.Length(); i++) {
        if (hooks[i] == &hook) {
            return;
        }
    }
    hooks.Push(&hook);
}

void zanSessionLocal::RemoveHook(zanSessionHook &hook) {
    for (unsigned i = 0; i < hooks.Length(); i++) {
        if (hooks[i] == &hook) {
            hooks.RemoveAt(i, 1);
            return;
        }
    }
}

void zanSessionLocal::RunGame() {
    if (time == nullptr) {
        zan::cLog->Error("zanSessionLocal::RunGame: no time source");
    }
    BeginLoop();
    for (;;) {
        RunOneFrame();
    }
}

void zanSessionLocal::BeginLoop() {
    InitCursor();
    RunHooks(&zanSessionHook::OnLoopStart);
    if (game != nullptr) {
        game->Start();
    }
    prev = time->GetSeconds();
    tics = 0;
}

void zanSessionLocal::RunFrames(int count) {
    for (int i = 0; i < count; i++) {
        RunOneFrame();
    }
}

void zanSessionLocal::RunOneFrame() {
    clock.MeasureFrame(WaitForFrame());
    for (int i = 0; i < tics; i++) {
        RunTic();
    }
    // A quit that came during the tics (a signal while a script ran) is read at the next poll: a
    // frame drawn first, on a software renderer perhaps the level's first with its shaders to
    // compile, would hold it up for seconds.
    if (!zan::cInput->QuitPending()) {
        DrawFrame();
    }
    tics = clock.NextFrameTics(cvarClientMaxTics.GetInt());
    zanGarbageCollect();
    RunHooks(&zanSessionHook::OnFrameEnd);
    prev = now;
}

double zanSessionLocal::WaitForFrame() {
    // One sleep to just short of the deadline, then a busy loop for the last stretch: a frame
    // starts as close to the cap's period as the clock allows, without a core spent reading the
    // clock (and taken from the GL driver's threads) for most of every frame. The hooks run on
    // every pass, so at least twice a frame that waits; each must cost next to nothing when idle.
    double sum = 0.0;
    // The deadline of the sleep whose end this pass measures, or a negative value.
    double sleptUntil = -1.0;
    for (;;) {
        RunHooks(&zanSessionHook::OnWaitPass);
        now = time->GetSeconds();
        if (sleptUntil >= 0.0) {
            const double lateness = std::clamp(now - sleptUntil, 0.0, spinSeconds);
            wakeLateness += (lateness - wakeLateness) / 8.0;
            sleptUntil = -1.0;
        }
        const double delta = now - prev;
        const int maxFPS = ClampedMaxFPS();
        sum += delta;
        if (suspended) {
            time->Sleep(1);
            prev = now;
            continue;
        }
        const double period = 1.0 / maxFPS;
        if (sum < period) {
            prev = now;
            const double left = period - sum;
            const double lead = GetSleepLead();
            if (left > lead) {
                sleptUntil = now + left - lead;
                time->SleepUntil(sleptUntil);
            }
            continue;
        }
        return sum;
    }
}

double zanSessionLocal::GetSleepLead() const {
    return std::min(spinSeconds, wakeLateness + spinMarginSeconds);
}

int zanSessionLocal::ClampedMaxFPS() {
    const int maxFPS = cvarClientFPS.GetInt();
    if (maxFPS > 60 || maxFPS < 0) {
        cvarClientFPS.Set(60);
        return 60;
    }
    if (maxFPS < 10) {
        cvarClientFPS.Set(10);
        return 10;
    }
    return maxFPS;
}

void zanSessionLocal::InitCursor() {
    showCursor = true;
}

void zanSessionLocal::RunTic() {
    zan::cInput->PollInput();
    ProcessEvents();
    RunFrame();
    clock.CountTic();
}

void zanSessionLocal::ProcessEvents() {
    // The console is offered each event first; what it does not take goes to the game. Without
    // a game the events are drained all the same, so none is left over for a later tic.
    for (const inputEvent_t *event = zan::cInput->NextEvent(); event != nullptr;
         event = zan::cInput->NextEvent()) {
        if (zan::cConsole->ProcessInput(event)) {
            continue;
        }
        if (game != nullptr) {
            game->ProcessInput(event);
        }
    }
}

void zanSessionLocal::RunFrame() {
    zan::cConsole->Tick();
    if (game != nullptr) {
        game->Tick();
    }
}

void zanSessionLocal::DrawFrame() {
    if (suspended) {
        return;
    }
    // A bug report asked for during the tics draws a frame of its own, with the game alone.
    if (zan::cScreenCapture != nullptr) {
        zan::cScreenCapture->WritePendingBugReport(game);
    }
    if (frame != nullptr) {
        frame->Begin();
    }
    if (game != nullptr) {
        game->Draw();
    }
    if (frame != nullptr) {
        frame->DrawOverlays(showCursor);
        frame->Present();
    }
    framesDrawn++;
}

void zanSessionLocal::Shutdown() {
    if (game != nullptr) {
        game->Stop();
    }
}

void zanSessionLocal::Suspend() {
    RunHooks(&zanSessionHook::OnSuspend);
    suspended = true;
}

void zanSessionLocal::Resume() {
    RunHooks(&zanSessionHook::OnResume);
    suspended = false;
    clock.ForceOneTic();
}

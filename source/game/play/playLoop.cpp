/*
 * Runs a loaded level: Start wakes the player, the actors and the scripts, Tick advances them,
 * Draw renders the view with its overlays, and Stop takes the level down. Deaths, map changes and
 * warps do not act at once; they set flags and let a fade run first. When the target is another
 * map, bRebornPending and bCrossMapWarp outlive Stop, and the next Start reads them to finish the
 * rebirth or the warp. All of it works through the wired services, many of which may be null, as
 * in a test of the level alone.
 */
#include "game/play/playLoop.h"

#include "audio/music.h"
#include "core/cmd.h"
#include "core/input.h"
#include "core/session.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/ai/ai.h"
#include "game/base/hudInterface.h"
#include "game/base/objectList.h"
#include "game/base/playerCmd.h"
#include "game/base/playerInterface.h"
#include "game/base/scriptSystem.h"
#include "game/base/translation.h"
#include "game/collision/cmodel.h"
#include "game/play/game.h"
#include "game/player/playerSettings.h"
#include "game/player/puppet.h"
#include "game/view/automap.h"
#include "game/view/camera.h"
#include "game/view/cinematics.h"
#include "game/view/sceneView.h"
#include "game/world/playerBody.h"
#include "game/world/world.h"
#include "game/world/worldObject.h"
#include "renderer/renderScreen.h"
#include "renderer/renderUtils.h"
#include "renderer/texture.h"
#include "rhi/rhi.h"
#include "system/timer.h"

namespace {
zanPlayLoop playloopLocal;

// Warp points are placed actors of this type.
constexpr int WARP_POINT_TYPE = 4000;

// The fade in ticks of 2 up to 60 (30 tics); the flash then decays by 2 per normal tic.
constexpr float WARP_FADE_MAX = 60.0f;
constexpr float WARP_FADE_STEP = 2.0f;

// The level script at the current map's position in its hub's lists.
const zanStr *LevelScriptPath() {
    // The hub's map ids and scripts are parallel lists matched by position. The script list may be
    // shorter: with five maps and three scripts, the fourth map gets null and runs without a level
    // script.
    const zanHubProgress &progress = zanGame::cLocal->Progress();
    if (progress.currentHub == nullptr) {
        return nullptr;
    }
    const hubInfo_t &hub = *progress.currentHub;
    for (unsigned i = 0; i < hub.mapIDs.Length(); i++) {
        if (hub.mapIDs[i] == progress.currentMapID) {
            return i < hub.scripts.Length() ? &hub.scripts[i] : nullptr;
        }
    }
    return nullptr;
}

// TicCommand returns a reference, so its fallback has to outlive the call.
const zanPlayerCmd idleCommand;

// The command of this tic, as the game's tic built it; the idle one while no builder is wired.
const zanPlayerCmd &TicCommand() {
    return zanGame::cPlayerCmdBuilder != nullptr ? zanGame::cPlayerCmdBuilder->Command() : idleCommand;
}

// The change-map fade leaves the letterbox out unless a camera sequence showing it is running.
unsigned ChangeMapFlags() {
    const zanCamera &camera = *zanGame::cCamera;
    const bool noLetterbox = !camera.Active() || (camera.Flags() & CMF_NO_LETTERBOX) != 0;
    return CMF_CHANGE_MAP_AFTER_FADE | (noLetterbox ? CMF_NO_LETTERBOX : 0u);
}

// The actors' level hooks, on every actor of the level (or only on those whose placement carries
// its persistent mark). A hook may remove its actor: that only marks it, the walk goes on.
void ForEachActor(void (zanActor::*hook)(), bool persistentOnly) {
    zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
    for (zanLinklist<zanGameObject> *n = list.Next(); n != &list; n = n->Next()) {
        zanGameObject *object = n->Owner();
        if (object == nullptr || !object->InstanceOf(&zanActor::info)) {
            continue;
        }
        zanActor *actor = static_cast<zanActor *>(object);
        if (!persistentOnly || actor->IsPersistentMarked()) {
            (actor->*hook)();
        }
    }
}
} // namespace

zanPlayLoop *zanGame::cPlayloop = nullptr;

zanPlayLoop &zanGamePlay::PlayLoop() {
    return playloopLocal;
}

bool zanPlayLoop::bPrintStats = false;

namespace {
void FCmd_statplayloop() {
    zanPlayLoop::bPrintStats = !zanPlayLoop::bPrintStats;
}
zanCommandItem cmd_statplayloop("statplayloop", FCmd_statplayloop);
} // namespace
zanCvar zanPlayLoop::cvarDrawHud("g_drawhud", CVF_BOOL | CVF_CONFIG, "1", "Displays game hud");

// Puts everything back to the state before any level, the pending rebirth and warp included. Start
// must not do the same, because it has to find those two flags as the previous level left them.
void zanPlayLoop::Init() {
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->Init();
    }
    zanGame::cCamera->Reset();
    bGameOver = false;
    gameOverTime = 0.0f;
    bPaused = false;
    bCrossMapWarp = false;
    bRebornPending = false;
    bWarping = false;
    bPlayWarpSound = false;
    bFreeWarp = false;
    warpTID = -1;
    warpMapID = -1;
    warpFade = 0.0f;
    ticks = 0;
    tickTime = 0.0f;
}

// Brings the level up in a fixed order: body check, new-game rebirth, level script, player, actor
// hooks, fade or rebirth, view, HUD, first map script, warp. Each step relies on those before it,
// the warp for instance on a level whose actors have begun.
void zanPlayLoop::Start() {
    zanGameInterface &game = *zanGame::cLocal;
    zanPlayer *player = zanGame::cPlayer;
    ticks = 0;
    tickTime = 0.0f;
    bGameOver = false;
    gameOverTime = 0.0f;
    zanGame::cCamera->Reset();
    zanGame::cCinematics->Reset();
    zanGame::cAutomap->Reset();
    // Without a player service (a test of the level alone) the level is played without a body.
    if (player != nullptr && player->Body() == nullptr) {
        // The level is given up before any hook or script has run; the idle state takes over at
        // the next tic.
        zan::cLog->Warning("No player starts present\n");
        game.SetPendingState(GS_IDLE);
        return;
    }
    // Read once at the top and cleared only near the end, so that code running in between still
    // finds the variable set.
    bool newGame = false;
    game.Defs().gameVars.GetBool("g_newgame", newGame, false);
    if (newGame) {
        zan::cLog->DPrintf("-----zanPlayLoop::Start: Initializing a new game-----\n");
        if (player != nullptr) {
            player->Reborn();
        }
    }
    if (const zanStr *script = LevelScriptPath()) {
        if (zanGame::cScriptManager != nullptr) {
            zanGame::cScriptManager->LoadLevelScript(script->c_str());
        }
    }
    if (player != nullptr) {
        player->Ready();
    }
    // An actor whose placement is marked used up (killed, picked up) restores itself away.
    ForEachActor(&zanActor::OnBeginLevel, false);
    // Three full passes, not three calls per actor: every actor has begun before the first is
    // restored, and OnPostBeginLevel can count on the marked ones having been restored.
    ForEachActor(&zanActor::OnRestore, true);
    ForEachActor(&zanActor::OnPostBeginLevel, false);
    if (bRebornPending) {
        zan::cLog->DPrintf("-----zanPlayLoop::Start: Player reborn-----\n");
        // A rebirth starts its own fade or cinematic. Otherwise the plain fade-in runs, except
        // after a cross-map warp: there warpFade still stands at its maximum from the old map, and
        // the flash decaying from it uncovers the level.
        PlayerReborn();
        bRebornPending = false;
    } else if (!bCrossMapWarp) {
        zanGame::cCamera->StartCinematic(CMF_INITIAL_FADEIN);
    }
    zanGameSceneView::StartLevel(renderView);
    // Kept apart because Draw lets the camera or the body fill the same renderView; the start view
    // puts this value back.
    levelZFar = renderView.zFar;
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->Reset();
        zanGame::cHud->SetPlayer(player);
        zanGame::cHud->InvokeSlide(HUD_SLIDE_LIFEFORCE);
        zanGame::cHud->InvokeSlide(HUD_SLIDE_LIVES);
    }
    if (zanGame::cScriptManager != nullptr) {
        zanActor *body = player != nullptr ? dynamic_cast<zanActor *>(player->Body()) : nullptr;
        // Map script 0 starts without delay, with the player's body as its actor. The cast yields
        // null for a body that is no actor.
        zanGame::cScriptManager->CallDelayedMapScript(0, body, 0.0f);
    }
    bPaused = false;
    if (bCrossMapWarp) {
        // The second half of a cross-map warp. The target fields were left in place by the first
        // half, and a completed call clears them.
        WarpPlayer(player);
    }
    // An open menu needs the free cursor, so the mouse is grabbed only when none is shown.
    if (!game.Requests().MenuShown()) {
        zan::cInput->bWantGrab = true;
        zan::cInput->UpdateGrab();
        zan::cSession->SetCursorShown(false);
    }
    if (newGame) {
        game.Defs().gameVars.SetAdd("g_newgame", "0");
    }
    // These two are switches for a single level start, so they go back to 0 each time, whether or
    // not a new game began.
    game.Defs().gameVars.SetAdd("g_resetboss", "0");
    game.Defs().gameVars.SetAdd("g_timetrial", "0");
    zan::cSession->ForceOneTic();
}

// Takes the level down while its objects still exist: hooks, weapon references and scripts are
// dealt with first, and UnloadLevel comes after everything that may still point at an object.
void zanPlayLoop::Stop() {
    zanGameInterface &game = *zanGame::cLocal;
    bGameOver = false;
    // A cross-map warp skips the clearing to black, because WarpPlayer has just set the clear
    // color to that of the flash and the screen should keep it through the load.
    if (!bCrossMapWarp && zanRHI::cState != nullptr) {
        zanRHI::cState->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        zanRHI::cState->ClearBuffer(RCB_ALL);
    }
    zanGameSceneView::StopLevel();
    ForEachActor(&zanActor::OnEndLevel, false);
    if (zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->ClearWeaponRefs();
        zanGame::cPlayer->SetLocked(false);
    }
    zanGame::cCamera->Reset();
    zanGame::cCinematics->Reset();
    zanGame::cAutomap->Reset();
    // The piece plays on when another map or a fresh start of play is pending, and ends on the way
    // to any other state.
    if (zan::cMusic != nullptr && game.PendingState() != GS_PLAY && game.PendingState() != GS_CHANGEMAP) {
        zan::cMusic->Stop();
    }
    if (zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->DestroyLevelScripts();
    }
    zanGamePlay::UnloadLevel(game.Objects());
    zan::cSession->ForceOneTic();
}

// One tic of the level. The restart after a game over and the opening of the pause menu return
// early, so those calls do not advance the clock.
void zanPlayLoop::Tick() {
    zanGameInterface &game = *zanGame::cLocal;
    if (bGameOver) {
        // Counted in seconds of real tics, not in ticks, so slow motion does not stretch the wait.
        gameOverTime += zanGame::TIC_SECONDS;
        if (gameOverTime >= GAME_OVER_RESTART) {
            game.Requests().Restart(false);
            bGameOver = false;
            return;
        }
    }
    // The pause menu stays shut while a cinematic or a camera fade is in progress.
    if (zanGame::cCamera->CinematicState() <= 0 && (game.Requests().MenuActions() & MA_ACTIVATE) != 0) {
        game.SetMenu(MENU_PAUSE);
        zanGamePlay::StopSounds();
        if (zan::cMusic != nullptr) {
            zan::cMusic->Pause();
        }
        return;
    }
    if (bPrintStats && zan::cTimer != nullptr) {
        // Holds the counter's start value during the tic and the elapsed count after it, which is
        // what PrintStats converts.
        statsStart = static_cast<int64_t>(zan::cTimer->GetPerformanceCounter());
    }
    zanGame::cAutomap->Update();
    // The world stands still for the first five ticks, while paused, and while a warp fades in.
    // The clock at the bottom advances all the same; without that, the opening hold would never
    // end.
    if (ticks < 5 || bPaused || bWarping) {
        if (bWarping) {
            warpFade += WARP_FADE_STEP;
            if (warpFade >= WARP_FADE_MAX) {
                warpFade = WARP_FADE_MAX;
                // The flag drops before the warp is carried out, so normal tics resume and the
                // flash can decay.
                bWarping = false;
                WarpPlayer(zanGame::cPlayer);
            }
        }
    } else {
        zanWorldObject *body = zanGame::PlayerBody();
        // Taken before anything moves: the sounds and the music further down belong to the sector
        // the body stood in when the tic began.
        sector_t *sector = body != nullptr ? body->sector : nullptr;
        // The command the game's tic built goes one way: to the player's tic, which hands its
        // body a copy to move by in the objects' update.
        const zanPlayerCmd &cmd = TicCommand();
        if (zanGame::cPlayer != nullptr) {
            // The player's tic comes in two halves around the objects' update. StartTick must
            // precede it, or the body would move by the previous command; Tick follows and sees
            // where the body ended up.
            zanGame::cPlayer->StartTick(cmd);
        }
        game.Objects().UpdateGameObjects();
        // A noise stays heard for the rest of its four-tic window.
        if ((ticks & 3) == 0) {
            // A noise made at tick 9 is still there for the updates of 10, 11 and 12, and is
            // cleared after the last of these.
            zanAI::ClearEvents();
        }
        if (zanGame::cPlayer != nullptr) {
            zanGame::cPlayer->Tick(cmd);
        }
        if (sector != nullptr) {
            zanGame::cWorld->PlayEnvironmentSounds(sector);
            zanGame::cWorld->CheckMusic(sector);
        }
        if (zanGame::cHud != nullptr) {
            zanGame::cHud->Update();
        }
        // Freezing the objects also holds the camera and the level scripts, while the player's
        // tic, the HUD and the flash go on.
        if (!zanGameObjectList::bFreezeObjects) {
            zanGame::cCamera->Tick();
            if (zanGame::cScriptManager != nullptr) {
                zanGame::cScriptManager->UpdateLevelScripts();
            }
        }
        if (!bWarping && warpFade > 0.0f) {
            // Stops at exactly 0, the value that ends the drawing of the flash. From 60 this takes
            // 30 normal tics.
            warpFade = warpFade - WARP_FADE_STEP < 0.0f ? 0.0f : warpFade - WARP_FADE_STEP;
        }
        if (bPlayWarpSound) {
            if (zanGame::cPlayer != nullptr && zanGame::cPlayer->Body() != nullptr) {
                // Played in the first normal tic after the placement, so it comes from the new
                // position. After a map change that is when the five-tick hold is over.
                zanGame::cPlayer->Body()->PlaySound("sounds/shaders/warp_inout.zsnd");
            }
            bPlayWarpSound = false;
        }
    }
    // The fraction gathers in tickTime and ticks is its whole part: at a speed of 0.25, ticks
    // rises by one every fourth call, so tests on ticks hold for several calls in a row.
    tickTime += game.GameSpeed();
    ticks = static_cast<int32_t>(tickTime);
    if (bPrintStats && zan::cTimer != nullptr) {
        statsStart = static_cast<int64_t>(zan::cTimer->GetPerformanceCounter()) - statsStart;
    }
}

// Picks the view from the camera, the body or the player start, then layers the frame from back to
// front: level, HUD, automap, camera fade, teleport flash, statistics. The fade and the flash have
// to come after the HUD and the map to cover them.
void zanPlayLoop::Draw() {
    zanCamera &camera = *zanGame::cCamera;
    zanGameObject *body = zanGame::cPlayer != nullptr ? zanGame::cPlayer->Body() : nullptr;
    if (camera.ViewingFromCamera()) {
        camera.SetupView(renderView);
    } else if (body != nullptr && body->InstanceOf(&zanPuppet::info)) {
        static_cast<zanPuppet *>(body)->SetupView(renderView);
    } else {
        // A level played without a player is seen from its player start.
        zanGameSceneView::SetupStartView(renderView);
        renderView.zFar = levelZFar;
        renderView.SetupMatrices();
        renderView.MakeClipPlanes();
    }
    zanGameSceneView::DrawLevel(renderView);
    zanAI::DrawDebug();
    if (cvarDrawHud.GetBool()) {
        if (zanGame::cHud != nullptr) {
            zanGame::cHud->Display();
        }
    }
    zanGame::cAutomap->Draw();
    if (camera.CinematicState() > 0) {
        camera.DrawFade();
    }
    DrawTeleportFlash();
    PrintStats();
}

// The full fade of 60 gives 60 * 4.25 = 255, and half of it, 30, gives 127.5, cut to 127. The
// limits apply before the cast because converting a float beyond the range of uint8_t is
// undefined.
zanColor zanPlayLoop::TeleportFlashColor(bool cameraView) const {
    const float alpha = warpFade * 4.25f;
    const uint8_t a = static_cast<uint8_t>(alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha));
    return cameraView ? zanColor(0, 40, 140, a) : zanColor(255, 255, 255, a);
}

void zanPlayLoop::DrawTeleportFlash() {
    if (warpFade <= 0.0f) {
        return;
    }
    const zanColor color = TeleportFlashColor(zanGame::cCamera->Active());
    // Recorded ahead of the renderer check, so the fields follow the flash even when nothing can
    // be drawn.
    warpColor[0] = color.r;
    warpColor[1] = color.g;
    warpColor[2] = color.b;
    if (zanRHI::cState == nullptr || zanRender::cScreen == nullptr) {
        return;
    }
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    zanRHI::cState->SetBlend(true);
    zanRHI::cState->SetCull(false);
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRender::cScreen->DrawStretchPic(zanRender::g_cWhiteTexture.GetTexture(), 0.0f, 0.0f,
                                       static_cast<float>(zanRenderScreen::SCREEN_WIDTH),
                                       static_cast<float>(zanRenderScreen::SCREEN_HEIGHT), color.r, color.g,
                                       color.b, color.a);
}

// Prints the same rows every frame. Where there is no body, sector or grid, a row shows 0 or -1,
// so the list never shifts while it is being read.
void zanPlayLoop::PrintStats() {
    if (!bPrintStats) {
        return;
    }
    const double tic =
        zan::cTimer != nullptr ? zan::cTimer->MeasurePerformance(static_cast<uint64_t>(statsStart)) : 0.0;
    zanRenderUtils::PrintStatsText("Playloop Time", "%fms", tic);
    zanRenderUtils::PrintStatsText("Game Speed", "%f", static_cast<double>(zanGame::GameSpeed()));
    // Without a body the rows still come, with nothing to tell.
    const zanWorldObject *body = zanGame::PlayerBody();
    const zanVec3 o = body != nullptr ? body->vOrigin : zanVec3(0.0f, 0.0f, 0.0f);
    zanRenderUtils::PrintStatsText("Origin", "x=%f y=%f z=%f", static_cast<double>(o.x),
                                   static_cast<double>(o.y), static_cast<double>(o.z));
    zanRenderUtils::PrintStatsText("Angles", "y=%f p=%f r=%f", static_cast<double>(renderView.yaw),
                                   static_cast<double>(renderView.pitch),
                                   static_cast<double>(renderView.roll));
    const sector_t *sector = body != nullptr ? body->sector : nullptr;
    zanRenderUtils::PrintStatsText("Sector", "%i", body != nullptr ? body->SectorIndex() : -1);
    zanWorld *world = zanGame::cWorld;
    // The cell's index is its distance from the start of the world's array; the lookup may find
    // none, which shows as -1.
    const mapGridBound_t *cell =
        world != nullptr && body != nullptr ? world->GetGridCellFromOrigin(o) : nullptr;
    zanRenderUtils::PrintStatsText("Grid Cell", "%i",
                                   cell != nullptr ? static_cast<int>(cell - world->gridCells) : -1);
    zanRenderUtils::PrintStatsText("On Ground", "%i", body != nullptr && body->OnGround() ? 1 : 0);
    const zanPuppet *puppet = body != nullptr && body->InstanceOf(&zanPuppet::info)
                                  ? static_cast<const zanPuppet *>(body)
                                  : nullptr;
    zanRenderUtils::PrintStatsText("Player State", "%i",
                                   puppet != nullptr ? static_cast<int>(puppet->MoveMode()) : 0);
    // Both are distances from the body's origin, taken at its own x and y, since sloped planes
    // differ from place to place. With z at 40 over a floor at 8 the row reads 32.
    const float floor = sector != nullptr ? o.z - sector->FloorHeightAt(o.x, o.y) : 0.0f;
    const float ceiling = sector != nullptr ? sector->CeilingHeightAt(o.x, o.y) - o.z : 0.0f;
    zanRenderUtils::PrintStatsText("Floor Height", "%f", static_cast<double>(floor));
    zanRenderUtils::PrintStatsText("Ceiling Height", "%f", static_cast<double>(ceiling));
    zanRenderUtils::PrintStatsText("Inside Sector", "%i",
                                   sector != nullptr && zanCModel::PointInsideSector(o, sector) ? 1 : 0);
    zanRenderUtils::AddDebugLineSpacing();
}

// Returns true when the event is used up. While a map change is pending nothing is taken, so a
// press cannot ask for a restart on top of it.
bool zanPlayLoop::ProcessInput(const inputEvent_t *event) {
    zanGameInterface &game = *zanGame::cLocal;
    if (game.PendingState() == GS_CHANGEMAP) {
        return false;
    }
    zanCamera &camera = *zanGame::cCamera;
    const int cinematic = camera.CinematicState();
    // A press during a camera fade does not restart the game.
    if (bGameOver && gameOverTime >= GAME_OVER_PRESS &&
        (event->type == IE_KEYDOWN || event->type == IE_MOUSEDOWN || event->type == IE_PADDOWN) &&
        (cinematic <= 0 || cinematic == zanCamera::CS_RUNNING)) {
        // The flag is cleared with the request, so neither a second press nor the timer in Tick
        // asks again.
        game.Requests().Restart(false);
        bGameOver = false;
        return true;
    }
    // A running sequence that locks the player gets the input itself; without the lock the event
    // is left to others.
    if (cinematic == zanCamera::CS_RUNNING && (camera.Flags() & CMF_LOCK_PLAYER) != 0) {
        return camera.ProcessInput(event);
    }
    return false;
}

// Only starts the fade and notes the name. A later request during the same fade replaces the name:
// asking for A and then B loads B when the fade begun for A ends.
void zanPlayLoop::ChangeMap(const zanStr &map) {
    zanGameInterface &game = *zanGame::cLocal;
    // Checked before the fade, so a map that cannot load does not darken the screen for nothing.
    if (game.PendingState() == GS_CHANGEMAP ||
        !zanGameStates::MapCanLoad("zanPlayLoop::ChangeMap", map.c_str())) {
        return;
    }
    // The camera's fade-out ends in the game's change to nextMap. A change already fading keeps
    // its fade: restarting it for each request would put the load off for as long as they come.
    if (!zanGame::cCamera->ChangingMap()) {
        zanGame::cCamera->StartCinematic(ChangeMapFlags());
    }
    nextMap = map;
}

// Takes a life if asked to and leads either to the game over or to a reload with the rebirth
// pending. The rebirth itself waits for the next Start.
void zanPlayLoop::HandlePlayerDeath(bool takeLife) {
    zanGameInterface &game = *zanGame::cLocal;
    zanPlayer *player = zanGame::cPlayer;
    // A second report of the same death would cost another life.
    if (bRebornPending || player == nullptr) {
        return;
    }
    // The order of the tests matters: TakeLife changes the count, so it is reached only when a
    // life is to be taken and lives are limited.
    if (takeLife && (game.GameFlags() & GF_INFINITELIVES) == 0 && !player->TakeLife()) {
        GameOver();
        return;
    }
    // A negative checkpoint map means there is none, and the current map is loaded again.
    const int checkpoint = player->CheckpointMap();
    const short map = checkpoint >= 0 ? static_cast<short>(checkpoint) : game.Progress().currentMapID;
    bRebornPending = true;
    const zanStr name = game.Progress().GetMapNameFromID(map, game.MapName());
    // If a map change is already pending, that load serves for the rebirth and no second fade
    // starts.
    if (game.PendingState() != GS_CHANGEMAP) {
        zanGame::cCamera->StartCinematic(ChangeMapFlags());
        nextMap = name;
    }
}

void zanPlayLoop::PlayerReborn() {
    zanPlayer *player = zanGame::cPlayer;
    if (player == nullptr) {
        return;
    }
    player->RebornFromNewLife();
    // The teleport stands first so that it happens even with the death cinematics switched off;
    // turned around, the setting would decide whether the player reaches the checkpoint.
    if (player->TeleportToCheckpoint() && zanPlayerSettings::ShowDeathCinematics()) {
        zanGame::cCinematics->RunCinematic(zanGame::cCamera, CIN_PLAYERREBORN,
                                           CMF_NO_INITIAL_FADEOUT | CMF_LOCK_PLAYER |
                                               CMF_UNLOCK_PLAYER_ON_FINISH);
    } else {
        zanGame::cCamera->StartCinematic(CMF_INITIAL_FADEIN);
    }
}

void zanPlayLoop::GameOver() {
    // A repeated call would set the timer back and put off the restart.
    if (bGameOver) {
        return;
    }
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->GameOver();
    }
    bGameOver = true;
    gameOverTime = 0.0f;
}

// Starts the fade towards a warp point; Tick moves the player once it is full.
void zanPlayLoop::StartWarp(zanWorldObject *activator, int tid, int mapID) {
    // A body standing on the trigger asks again each tic. Refusing the tag already under way keeps
    // warpFade from falling back to 0 forever. As -1 means no target, a tag of -1 is refused while
    // idle.
    if (activator == nullptr || activator->sector == nullptr || tid == warpTID) {
        return;
    }
    bWarping = true;
    bFreeWarp = false;
    warpFade = 0.0f;
    warpMapID = mapID;
    warpTID = tid;
}

// Stores a place in full and looks up no warp point. The tag is set to -1, so this kind never
// blocks a tagged warp, and a new call always replaces the one under way.
void zanPlayLoop::StartFreeWarp(zanWorldObject *, const zanVec3 &origin, float yaw, int sector, int mapID) {
    bWarping = true;
    bFreeWarp = true;
    warpFade = 0.0f;
    warpMapID = mapID;
    warpTID = -1;
    warpOrigin = origin;
    warpYaw = yaw;
    warpSector = sector;
}

// Drops what is pending but leaves warpFade alone: a flash already on screen decays by itself and
// does not vanish in one frame.
void zanPlayLoop::ClearPendingStates() {
    bRebornPending = false;
    bWarping = false;
    bCrossMapWarp = false;
    bFreeWarp = false;
    bGameOver = false;
    gameOverTime = 0.0f;
    warpTID = -1;
    warpMapID = -1;
}

// Places the player when the target is on this map, otherwise asks for the target's map. From map
// 3 to map 7, the first call finds the ids differ, requests 7 and sets bCrossMapWarp; after the
// load, Start calls again, the ids match and the body is placed.
void zanPlayLoop::WarpPlayer(zanPlayer *player) {
    zanGameInterface &game = *zanGame::cLocal;
    if (player == nullptr || player->BodySectorIndex() < 0) {
        return;
    }
    // The second half of a cross-map warp: it never crosses again, so a target that is found
    // nowhere cannot reload the map over and over.
    const bool arrived = bCrossMapWarp;
    bool placed = false;
    if (bFreeWarp) {
        if (warpMapID == game.Progress().currentMapID) {
            player->TeleportBody(warpOrigin, warpYaw, warpSector);
            placed = true;
        }
    } else if (warpMapID == game.Progress().currentMapID) {
        // The type is part of the search, so another actor that shares the tag is not mistaken for
        // the warp point.
        if (const zanActor *point = zanGame::cWorld->GetActorByTID(warpTID, WARP_POINT_TYPE)) {
            player->TeleportBody(point->vOrigin, point->yaw, zanGame::cWorld->SectorIndex(point->sector));
            placed = true;
        }
    }
    if (placed || arrived) {
        if (!placed) {
            zan::cLog->Warning(
                "zanPlayLoop::WarpPlayer: warp target %i not found on map %i; the player stays at the "
                "map start\n",
                warpTID, static_cast<int>(game.Progress().currentMapID));
        }
        // No sound for a player left at the map start.
        bPlayWarpSound = placed;
        bFreeWarp = false;
        bCrossMapWarp = false;
        warpTID = -1;
        warpMapID = -1;
        return;
    }
    // Remembered to tell this warp's own request from an earlier one. Only a change from not
    // pending to pending counts; if another map was already on its way, the warp is cancelled and
    // does not land on the wrong map.
    const int pending = game.PendingState();
    // The empty default makes an unknown id show up as a name of length 0.
    const zanStr target = game.Progress().GetMapNameFromID(static_cast<short>(warpMapID), zanStr());
    if (target.Length() > 0) {
        game.ChangeMap(target.c_str());
    }
    if (game.PendingState() != GS_CHANGEMAP || pending == GS_CHANGEMAP) {
        // No hub lists the target map: nothing will complete the warp.
        zan::cLog->Warning("zanPlayLoop::WarpPlayer: no map has ID %i; warp cancelled\n", warpMapID);
        bFreeWarp = false;
        warpTID = -1;
        warpMapID = -1;
        return;
    }
    // The target fields stay set on purpose: the next Start needs them.
    bCrossMapWarp = true;
    if (zanRHI::cState != nullptr) {
        const zanColor color = TeleportFlashColor(zanGame::cCamera->Active());
        // The clear color takes fractions of 1, so a channel of 140 becomes about 0.55.
        zanRHI::cState->SetClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f);
    }
}

// Shows the translated text, or the text as given when there is no translation service or it
// returns null. The log gets the line even without a HUD.
void zanPlayLoop::Print(const zanStr &text, int tics) {
    const char *shown = zanGame::cTranslation != nullptr
                            ? zanGame::cTranslation->TranslateString(text.c_str())
                            : text.c_str();
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->AddMessage(shown != nullptr ? shown : text.c_str(), tics);
    }
    zan::cLog->DPrintf("%s (%i tics)\n", shown != nullptr ? shown : text.c_str(), tics);
}

void zanPlayLoop::Print(int index, int tics) {
    const char *text = zanGame::cTranslation != nullptr ? zanGame::cTranslation->GetString(index) : nullptr;
    // An index without text prints nothing at all.
    if (text != nullptr) {
        Print(zanStr(text), tics);
    }
}

// Tells how many of the hub's keys are still to be found: none, one, or a number. A hub that has
// no keys stays silent.
void zanPlayLoop::CheckKeys() {
    const hubInfo_t *hub = zanGame::cLocal->Progress().currentHub;
    if (hub == nullptr || hub->keys <= 0) {
        return;
    }
    if (hub->keysLeft <= 0) {
        Print("$str_005", 480);
        Print("$str_004", 480);
    } else if (hub->keysLeft == 1) {
        Print("$str_003", 480);
        Print("$str_002", 480);
    } else {
        Print("$str_001", 480);
        const char *keys = zanGame::cTranslation != nullptr
                               ? zanGame::cTranslation->TranslateString("$str_000")
                               : "$str_000";
        // With three left, this reads 3 followed by the translated word; a null translation leaves
        // the number alone.
        Print(zanStr::Format("%i %s", hub->keysLeft, keys != nullptr ? keys : ""), 480);
    }
}

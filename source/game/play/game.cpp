#include "game/play/game.h"

#include "audio/audio.h"
#include "audio/music.h"
#include "core/commandLine.h"
#include "core/input.h"
#include "core/inputAction.h"
#include "core/qar/pakFile.h"
#include "core/session.h"
#include "framework/diskFile.h"
#include "framework/log.h"
#include "game/actors/actorClasses.h"
#include "game/anim/animManager.h"
#include "game/base/gameObject.h"
#include "game/base/hudInterface.h"
#include "game/base/managers.h"
#include "game/base/playerCmd.h"
#include "game/base/playerInterface.h"
#include "game/base/scriptSystem.h"
#include "game/base/soundShader.h"
#include "game/base/translation.h"
#include "game/play/playLoop.h"
#include "game/view/camera.h"
#include "game/view/cinematics.h"
#include "game/view/sceneView.h"
#include "game/world/world.h"
#include "math/color.h"
#include "math/random.h"
#include "movie/moviePlayer.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/texture.h"
#include "rhi/rhi.h"
#include "social/socialAchievements.h"
#include "social/socialManager.h"
#include "system/system.h"
#include "system/timer.h"

// In the order config.cfg has always listed them.
zanCvar zanGamePlay::cvarShowMovieIntro("g_showintromovie", CVF_BOOL | CVF_CONFIG, "1",
                                        "Play intro movies on startup");

namespace {

// "g_showgameintros" is the configuration's and the gameplay menu's; nothing in the game reads it.
zanCvar cvarShowGameIntro("g_showgameintros", CVF_BOOL | CVF_CONFIG, "1",
                          "Play game intro cinematic on startup");
zanCvar cvarAllowPerPolyParticleCollision(
    "g_perpolyparticlecollision", CVF_BOOL | CVF_CONFIG, "0",
    "Allow certain projectile particles to perform per-polygon collision detection");

void MarkCheatsUsed() {
    if (zanSocial::cManager != nullptr && !zanSocial::cManager->CheatsUsed()) {
        zan::cLog->Warning("Cheats have been enabled. All achievements will be disabled.\n");
        zanSocial::cManager->SetCheatsUsed(true);
    }
}

void DrawLoadingScreen(zanFont *bigFont) {
    if (zanRHI::cState == nullptr || zanRender::cScreen == nullptr) {
        return;
    }
    zanSystem::dateAndTime_s now;
    zan::cSystem->GetDateAndTime(&now);
    const char *name = (now.seconds & 1) == 0 ? "gfx/loadback.png" : "gfx/loadback2.png";
    zanRefCountPtr<zanTexture> picture =
        zanRender::g_cTextureResources.LoadTextureFromFile(name, RTC_CLAMP_TO_EDGE, RTF_NEAREST);
    // Straight to the render state: this frame is no session frame, and a screenshot asked for
    // by the configuration belongs to the first one.
    zanRHI::cState->ClearBuffer(RCB_ALL);
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    if (picture.Get() != nullptr) {
        zanRender::cScreen->DrawTexture(picture.Get(), 0.0f, 0.0f, 255, 255, 255, 255,
                                        static_cast<float>(zanRenderScreen::SCREEN_WIDTH),
                                        static_cast<float>(zanRenderScreen::SCREEN_HEIGHT));
    }
    if (bigFont != nullptr) {
        bigFont->DrawString("LOADING", 162, 122, 0.5f, true, zanColor(45, 45, 31, 255),
                            zanColor(19, 15, 10, 255));
        bigFont->DrawString("LOADING", 160, 120, 0.5f, true, zanColor(180, 180, 124, 255),
                            zanColor(77, 63, 42, 255));
    }
    zanRHI::cState->SwapBuffers();
}

// The pending state becomes current: the old loop stops, an open menu closes, then the new
// state's loop starts or the pending map loads.
void ChangeState(zanGameLocal &game) {
    zanGamePlay::StopSounds();
    game.states.Current().Stop();
    zanGameSceneView::StopLevel();
    zanMenuStack &openMenus = game.openMenus;
    if (openMenus.Current() != nullptr) {
        openMenus.Current()->Reset();
        game.ClearMenu(false);
        // Closing the title screen, which opened over a visible cursor, leaves the loop blocked:
        // the loop of the new state must run all the same (a map from the console or -runmap).
        if (openMenus.Current() == nullptr) {
            game.loopBlocked = false;
        }
    }
    zan::cSession->ForceOneTic();
    if (game.states.Switch()) {
        game.LoadNewMap();
    }
    const zanHubProgress &progress = game.progress;
    if (progress.currentMapID >= 0 && zanSocial::cAchievements != nullptr) {
        zanSocial::cAchievements->SetPresence(progress.GetHubTitleFromMapID(progress.currentMapID));
    }
}

} // namespace

void zanGameLocal::Init() {
    // The input actions must exist before the configuration's bind lines run.
    static const char *const actions[] = {"attack",      "jump",      "forward",   "backward",  "strafeleft",
                                          "straferight", "+weapnext", "+weapprev", "mapzoomin", "mapzoomout"};
    for (unsigned i = 0; i < sizeof(actions) / sizeof(actions[0]); i++) {
        zan::cActions->AddAction(static_cast<uint8_t>(i), actions[i]);
    }
    // A temporary left by a write that was cut short is not the configuration.
    zanDiskFile::RemoveStaleTemporary(zanStr::FormatPath("config.cfg").c_str());
    // No package is mounted yet: only the loose config.cfg counts.
    const bool found = zan::cSystem->ReadConfigFile("config.cfg");
    configurationRead = true;
    zan::cSystem->QuitIfRequested();
    zan::cPakFiles->LoadZipFile("game.qar", true, false);
    zan::cPakFiles->LoadUserFiles();
    zan::cSystem->QuitIfRequested();
    if (!found) {
        zan::cSystem->ReadConfigFile("default.cfg");
    }
    requests.InitSaveFolder();
    defs.AddDefaultGameVars();
    defs.LoadDefinitions();
    zan::cSystem->QuitIfRequested();
    defs.InitFileLookups();
    if (zanGame::cTranslation != nullptr) {
        zanGame::cTranslation->Init();
    }
    if (zanGame::cTrailManager != nullptr) {
        zanGame::cTrailManager->Init();
    }
    gameSpeed.Reset();
    loopBlocked = false;
}

void zanGameFonts::Load() {
    smallFont = zanFont::Alloc("vantorsmfont");
    bigFont = zanFont::Alloc("vantorfont");
    ttfFont = zanFont::AllocTrueType("fonts/zeroes_three.otf", 32, true, RTF_LINEAR);
}

void zanGameLocal::Start() {
    if (zan::cCommandLine->CheckParam("-skipintromovies") <= 0 && zanGamePlay::cvarShowMovieIntro.GetBool() &&
        zan::cMoviePlayer != nullptr) {
        zan::cMoviePlayer->StartVideoStream(zanStr::FormatPath("movies/Duskward.avi").c_str());
    }
    if (zanRHI::cState != nullptr) {
        fonts.Load();
    }
    DrawLoadingScreen(fonts.bigFont);
    zan::cPakFiles->LoadToRAM();
    zan::cSystem->QuitIfRequested();
    if (zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->Init();
    }
    zan::cSystem->QuitIfRequested();
    zanGame::cAnimManager->Init();
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->Init();
    }
    if (zanGame::cFxManager != nullptr) {
        zanGame::cFxManager->Init();
    }
    if (zanGame::cActorFxManager != nullptr) {
        zanGame::cActorFxManager->Init();
    }
    defs.InitAmmoDefs();
    defs.InitWeaponDefs();
    progress.InitMapDefs(defs.defMapInfo);
    defs.InitEnvironmentDefs();
    for (zanMenu *menu : zanMenu::screens) {
        if (menu != nullptr) {
            menu->Init();
        }
    }
    states.playLoop->Init();
    if (zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->Reset();
    }
    const int at = zan::cCommandLine->CheckParam("-runmap");
    const char *runMap = at > 0 ? zan::cCommandLine->GetArgv(at + 1) : nullptr;
    if (runMap != nullptr) {
        zan::cLog->Printf("Received -runmap parameter with '%s'\n", runMap);
        MarkCheatsUsed();
        ChangeMap(runMap);
    }
}

void zanGameLocal::Stop() {
    zanGamePlay::StopSounds();
    if (zan::cMusic != nullptr) {
        zan::cMusic->Stop();
    }
    if (zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->ClearWeaponRefs();
        zanGame::cPlayer->SetLocked(false);
    }
    zanGame::cCamera->Reset();
    if (zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->DestroyLevelScripts();
    }
    zanGame::cCinematics->Reset();
    for (zanMenu *menu : zanMenu::screens) {
        if (menu != nullptr) {
            menu->Shutdown();
        }
    }
    zanGame::cAnimManager->Shutdown();
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->Shutdown();
    }
    if (zanGame::cActorFxManager != nullptr) {
        zanGame::cActorFxManager->Shutdown();
    }
    zanGameActors::FreeHeadTracks();
    // A shutdown before Init looked for config.cfg (an early assertion answered "Exit") would
    // replace the player's settings with the defaults.
    if (configurationRead) {
        zan::cSystem->WriteConfigFile("config.cfg");
    }
    zanGameSceneView::StopLevel();
    zanGamePlay::UnloadLevel(objects);
    // A core script's globals may still hold actors of earlier levels. The script engine is never
    // released and runs nothing after this, so nobody lets go of them: they go here, before the
    // zones are purged under their members.
    objects.FreeAllDetachedObjects();
    // Effects and trails go after the level's objects, which point into their definitions.
    if (zanGame::cFxManager != nullptr) {
        zanGame::cFxManager->Shutdown();
    }
    if (zanGame::cTrailManager != nullptr) {
        zanGame::cTrailManager->Shutdown();
    }
    defs.Clear();
}

void zanGameLocal::Draw() {
    if (states.pendingState != 0) {
        return;
    }
    states.Current().Draw();
    openMenus.Display();
    if (zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->DrawGCStats();
    }
    if (zanGame::cFxManager != nullptr) {
        zanGame::cFxManager->PrintStats();
    }
    if (zanGame::cTrailManager != nullptr) {
        zanGame::cTrailManager->PrintStats();
    }
    zanGamePlay::PrintStats(objects);
}

void zanGameLocal::Tick() {
    if (states.pendingState != 0) {
        ChangeState(*this);
        return;
    }
    if (userReady) {
        if (!zanSocial::cManager->CheckUserValid()) {
            userReady = true;
            storageChecked = true;
            requests.BeginNewGameAtMap("g_restartmap");
            return;
        }
        if (!storageChecked) {
            storageChecked = true;
            if (!zanSocial::cManager->CanUserSave()) {
                MessageBox("Storage Error", "Unable to access storage, saving will be disabled!");
            }
        }
        // A running cinematic holds the pause menu back.
        if (zanGame::cCamera->CinematicState() <= 0 && openMenus.Current() == nullptr &&
            zanSocial::cManager->InOverlay()) {
            SetMenu(MENU_PAUSE);
            zanGamePlay::StopSounds();
            if (zan::cMusic != nullptr) {
                zan::cMusic->Pause();
            }
        }
    }
    if (inputHoldTics > 0) {
        inputHoldTics = inputHoldTics - 1 < 2 ? inputHoldTics - 1 : 2;
    }
    // Either the menu updates or the command is built: a menu that closes itself in its update
    // leaves the held counters as they were for this tic. The loop's tic reads the result.
    const bool inMenu = openMenus.Current() != nullptr;
    openMenus.Tick();
    if (zanGame::cPlayerCmdBuilder != nullptr) {
        if (inMenu) {
            zanGame::cPlayerCmdBuilder->BuildIdleCommands();
        } else {
            zanGame::cPlayerCmdBuilder->BuildCommands();
        }
    }
    if (!loopBlocked) {
        states.Current().Tick();
    }
    menuActionFlags = 0;
    gameSpeed.Tick();
    zanGamePlay::UpdateSounds();
    if (zanGame::cFxManager != nullptr) {
        zanGame::cFxManager->SetPerPolyCollision(cvarAllowPerPolyParticleCollision.GetBool());
    }
    gameTics++;
}

void zanGameLocal::ChangeMap(const char *file) {
    states.RequestMap("zanGameLocal::ChangeMap", file);
}

void zanGamePlay::UnloadLevel(zanGameObjectList &objects) {
    // The boss bar's reference goes back first, so that the list frees its actor too (also when
    // the program stops in the middle of a level).
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->RemoveBossActor();
    }
    // The objects are linked into the sectors and trees about to be freed.
    objects.RemoveAllGameObjects();
    if (zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->ForgetBody();
    }
    zanGame::cWorld->UnloadMap();
}

void zanGameLocal::LoadNewMap() {
    // The kept save restores the masks before the world reads them.
    if (saves.loading) {
        requests.LoadPersistentData();
    }
    progress.currentPersistData = nullptr;
    progress.currentHub = nullptr;
    progress.currentMapID = -1;
    for (unsigned h = 0; h < progress.hubs.Length() && progress.currentHub == nullptr; h++) {
        hubInfo_t &hub = progress.hubs[h];
        for (unsigned i = 0; i < hub.maps.Length(); i++) {
            if (zanStr::CompareCase(hub.maps[i], states.mapName)) {
                continue;
            }
            // A hub may list more maps than IDs: such a map has no ID.
            progress.currentMapID = i < hub.mapIDs.Length() ? hub.mapIDs[i] : -1;
            progress.currentHub = &hub;
            progress.currentPersistData = i < hub.persistData.Length() ? &hub.persistData[i] : nullptr;
            break;
        }
    }
    if (progress.currentPersistData == nullptr) {
        zan::cLog->Warning("zanGameLocal::LoadNewMap: No hub/persistent data associated with this map. Save "
                           "games will not work\n");
    }
    bool loaded = false;
    // Map names come from the console, -runmap and data: none may reach outside the base folder.
    if (!zanStr::IsPathInsideBase(states.mapName.c_str())) {
        zan::cLog->Warning("zanGameLocal::LoadNewMap: %s is outside the base folder\n",
                           states.mapName.c_str());
    } else {
        // The level still loaded goes first, with the objects linked into it.
        zanGamePlay::UnloadLevel(objects);
        loaded = zanGame::cWorld->LoadMap(states.mapName.c_str(), progress.currentPersistData);
    }
    if (loaded) {
        states.pendingState = GS_PLAY;
        if (saves.loading) {
            if (zanGame::cPlayer != nullptr) {
                zanGame::cPlayer->TeleportToCheckpoint();
            }
            saves.loading = false;
        }
    } else {
        states.pendingState = GS_IDLE;
        // Progress restored for a map that never came must not reach the next, unrelated load.
        saves.loading = false;
        saves.Release();
    }
}

void zanGameLocal::SetMenu(menus_t id) {
    if (id < 0 || id >= NUM_MENUS) {
        zan::cLog->DPrintf("zanGameLocal::SetMenu: menu %i is not available\n", static_cast<int>(id));
        return;
    }
    if (zanMenu::screens[id] == nullptr) {
        // Every screen is built; only a test's table of its own has empty slots.
        return;
    }
    if (!openMenus.Show(id, zanMenu::screens[id])) {
        return;
    }
    if (openMenus.Depth() == 1) {
        openMenus.SaveCursorState(zan::cInput->bWantGrab ? false : zan::cSession->IsCursorShown());
        zan::cInput->bWantGrab = false;
        zan::cInput->UpdateGrab();
        zan::cSession->SetCursorShown(true);
        // A cinematic on screen keeps running under the menu.
        if (!zanGame::cCamera->ViewingFromCamera()) {
            loopBlocked = true;
        }
    }
}

void zanGameLocal::ClearMenu(bool all) {
    // Nothing is open: the console, scripts and menu_back can all get here.
    if (openMenus.Closed()) {
        return;
    }
    openMenus.HideCurrent();
    if (all) {
        openMenus.CloseAll();
        zan::cInput->bWantGrab = true;
        zan::cInput->UpdateGrab();
        zan::cSession->SetCursorShown(false);
        loopBlocked = false;
        if (zan::cMusic != nullptr) {
            zan::cMusic->Resume();
        }
        return;
    }
    if (openMenus.Pop(zanMenu::screens)) {
        return;
    }
    bool cursorShown = false;
    if (openMenus.TakeCursorState(cursorShown) && !cursorShown) {
        zan::cInput->bWantGrab = true;
        zan::cInput->UpdateGrab();
        zan::cInput->CenterMouse();
        zan::cSession->SetCursorShown(false);
        loopBlocked = false;
        if (zan::cMusic != nullptr) {
            zan::cMusic->Resume();
        }
    }
}

void zanGameLocal::MessageBox(const zanStr &title, const zanStr &text) {
    zanMenu *box = zanMenu::screens[MENU_MESSAGEBOX];
    if (box == nullptr) {
        zan::cLog->DPrintf("zanGameLocal::MessageBox: %s: %s\n", title.c_str(), text.c_str());
        return;
    }
    box->Setup(title, text, nullptr);
    SetMenu(MENU_MESSAGEBOX);
}

void zanGameLocal::ConfirmMenu(const zanStr &title, const zanStr &text, void (*onYes)()) {
    zanMenu *confirm = zanMenu::screens[MENU_CONFIRM];
    if (confirm == nullptr) {
        zan::cLog->DPrintf("zanGameLocal::ConfirmMenu: %s: %s\n", title.c_str(), text.c_str());
        return;
    }
    confirm->Setup(title, text, onYes);
    SetMenu(MENU_CONFIRM);
}

int zanGameLocal::GetDifficulty() const {
    int difficulty = 1;
    defs.gameVars.GetInt("g_difficulty", difficulty, 1);
    return difficulty;
}

void zanGameRequestsLocal::BeginNewGameAtMap(const zanStr &varName) {
    game.ClearMenu(true);
    game.progress.ClearPersistentData();
    game.defs.gameVars.SetAdd("g_newgame", "1");
    if (zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->CallCommand("void newgame(void)");
    }
    zanStr value;
    if (!game.defs.gameVars.GetString(varName, value)) {
        return;
    }
    GoToMap(value);
}

void zanGameRequestsLocal::GoToMap(const zanStr &map) {
    const zanGameStates &states = game.states;
    if (states.state == GS_PLAY && states.playLoop == zanGame::cPlayloop && zanGame::cPlayloop != nullptr) {
        zanGame::cPlayloop->ChangeMap(map);
        return;
    }
    game.ChangeMap(map.c_str());
}

void zanGameRequestsLocal::RunMap(const zanStr &map) {
    MarkCheatsUsed();
    game.ClearMenu(true);
    GoToMap(map);
}

void zanGameRequestsLocal::NewGame() {
    BeginNewGameAtMap("g_startmap");
}

void zanGameRequestsLocal::Training(bool timeTrial) {
    game.defs.gameVars.SetAdd("g_timetrial", timeTrial ? "1" : "0");
    BeginNewGameAtMap("g_trainingmap");
}

void zanGameRequestsLocal::Restart(bool) {
    game.userReady = true;
    game.storageChecked = true;
    BeginNewGameAtMap("g_restartmap");
}

int &zanGameRequestsLocal::MenuActions() {
    return game.menuActionFlags;
}

bool zanGameRequestsLocal::UserReady() const {
    return game.userReady;
}

bool zanGameRequestsLocal::LoopBlocked() const {
    return game.loopBlocked;
}

bool zanGameRequestsLocal::MenuShown() const {
    return game.openMenus.Current() != nullptr;
}

bool zanGameLocal::ProcessInput(const inputEvent_t *event) {
    if (inputHoldTics > 0) {
        return false;
    }
    // A press that ends a camera sequence is the sequence's alone: it runs no binding, or the
    // Escape that ends a respawn's circle would also open the pause menu. The loop sees a press
    // before the bindings do, so that it can take it.
    const bool press = event->type == IE_KEYDOWN || event->type == IE_MOUSEDOWN || event->type == IE_PADDOWN;
    zanCamera *camera = zanGame::cCamera;
    bool offered = false;
    bool taken = false;
    if (press && openMenus.Current() == nullptr && camera != nullptr && !camera->UserInterrupted()) {
        offered = true;
        taken = states.Current().ProcessInput(event);
        if (camera->UserInterrupted()) {
            return true;
        }
    }
    switch (event->type) {
    case IE_KEYUP:
    case IE_MOUSEUP:
    case IE_PADUP:
        zan::cActions->ExecuteCommand(event->data1, true, event->type, 0);
        break;
    case IE_KEYDOWN:
    case IE_MOUSEDOWN:
    case IE_PADDOWN:
        zan::cActions->ExecuteCommand(event->data1, false, event->type, 0);
        break;
    case IE_MOUSEMOTION:
        if (zanGame::cPlayerCmdBuilder != nullptr) {
            zanGame::cPlayerCmdBuilder->MouseMotion(event->data1, event->data2);
        }
        break;
    case IE_PADAXES:
        if (zanGame::cPlayerCmdBuilder != nullptr) {
            zanGame::cPlayerCmdBuilder->SetJoy(event);
        }
        break;
    default:
        break;
    }
    if (openMenus.Current() != nullptr) {
        const bool menuTook = openMenus.Current()->ProcessInput(event);
        zan::cActions->ZeroActions();
        return menuTook;
    }
    return offered ? taken : states.Current().ProcessInput(event);
}

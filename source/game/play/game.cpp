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
#include "game/base/gameObject.h"
#include "game/base/hud.h"
#include "game/base/managers.h"
#include "game/base/player.h"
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

namespace {
zanGameLocal gameLocal;

void MarkCheatsUsed() {
    if (zanSocial::cManager != nullptr && !zanSocial::cManager->CheatsUsed()) {
        zan::cLog->Warning("Cheats have been enabled. All achievements will be disabled.\n");
        zanSocial::cManager->SetCheatsUsed(true);
    }
}
} // namespace

zanGameLocal &zanGame::Local() {
    // The play room's code and tests reach the game installed behind cLocal (a test may put a
    // game of its own there); until the wiring has run, the program's own.
    return cLocal != nullptr ? *static_cast<zanGameLocal *>(cLocal) : gameLocal;
}

zanMenu *zanGameLocal::menus[NUM_MENUS] = {};

zanCvar zanGameLocal::cvarShowMovieIntro("g_showintromovie", CVF_BOOL | CVF_CONFIG, "1",
                                         "Play intro movies on startup");
zanCvar zanGameLocal::cvarShowGameIntro("g_showgameintros", CVF_BOOL | CVF_CONFIG, "1",
                                        "Play game intro cinematic on startup");
zanCvar zanGameLocal::cvarAllowPerPolyParticleCollision(
    "g_perpolyparticlecollision", CVF_BOOL | CVF_CONFIG, "0",
    "Allow certain projectile particles to perform per-polygon collision detection");

zanGameLocal::zanGameLocal()
    : smallFont(nullptr), bigFont(nullptr), ttfFont(nullptr), gameTics(0), state(GS_START), pendingState(0),
      currentLoop(&idleLoop), menuActionFlags(0), gameSpeed(1.0f), targetGameSpeed(1.0f), gameSpeedTime(1.0f),
      saveBuffer(nullptr), saveBufferSize(0), loadingSave(false), gameFlags(0), loopBlocked(false),
      userReady(true), storageChecked(true), inputHoldTics(0), playLoop(zanGame::cPlayloop),
      configurationRead(false) {
}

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
    zan::cPakFiles->LoadZipFile("game.qar", true, false);
    zan::cPakFiles->LoadUserFiles();
    if (!found) {
        zan::cSystem->ReadConfigFile("default.cfg");
    }
    InitSaveFolder();
    defs.AddDefaultGameVars();
    defs.LoadDefinitions();
    defs.InitFileLookups();
    if (zanGame::cTranslation != nullptr) {
        zanGame::cTranslation->Init();
    }
    if (zanGame::cTrailManager != nullptr) {
        zanGame::cTrailManager->Init();
    }
    gameSpeed = targetGameSpeed = 1.0f;
    loopBlocked = false;
}

void zanGameLocal::DrawLoadingScreen() {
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
    zanRHI::cState->ClearBuffer(1 | 2 | 4);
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

void zanGameLocal::LoadFonts() {
    smallFont = zanFont::Alloc("vantorsmfont");
    bigFont = zanFont::Alloc("vantorfont");
    ttfFont = zanFont::AllocTrueType("fonts/zeroes_three.otf", 32, true, RTF_LINEAR);
}

void zanGameLocal::Start() {
    if (zan::cCommandLine->CheckParam("-skipintromovies") <= 0 && cvarShowMovieIntro.GetBool() &&
        zan::cMoviePlayer != nullptr) {
        zan::cMoviePlayer->StartVideoStream(zanStr::FormatPath("movies/Duskward.avi").c_str());
    }
    if (zanRHI::cState != nullptr) {
        LoadFonts();
    }
    DrawLoadingScreen();
    zan::cPakFiles->LoadToRAM();
    if (zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->Init();
    }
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
    for (zanMenu *menu : menus) {
        if (menu != nullptr) {
            menu->Init();
        }
    }
    playLoop->Init();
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

void zanGameLocal::StopAllAudioSources() {
    if (zan::cAudio == nullptr) {
        return;
    }
    // Asked again after every stop: stopping may change the count.
    for (int index = 0; index < zan::cAudio->NumSources(); index++) {
        zan::cAudio->Stop(index);
    }
}

void zanGameLocal::Stop() {
    StopSounds();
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
    for (zanMenu *menu : menus) {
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
    UnloadLevel();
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
    if (pendingState != 0) {
        return;
    }
    currentLoop->Draw();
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
    PrintStats();
}

void zanGameLocal::ChangeState() {
    StopSounds();
    currentLoop->Stop();
    zanGameSceneView::StopLevel();
    if (openMenus.Current() != nullptr) {
        openMenus.Current()->Reset();
        ClearMenu(false);
        // Closing the title screen, which opened over a visible cursor, leaves the loop blocked:
        // the loop of the new state must run all the same (a map from the console or -runmap).
        if (openMenus.Current() == nullptr) {
            loopBlocked = false;
        }
    }
    zan::cSession->ForceOneTic();
    if (pendingState == GS_CHANGEMAP) {
        currentLoop = &idleLoop;
        pendingState = 0;
        LoadNewMap();
    } else {
        currentLoop = pendingState == GS_PLAY ? playLoop : &idleLoop;
        state = pendingState;
        pendingState = 0;
        zanRand::SetSeed(static_cast<int>(zan::cTimer->GetTicks() / 16u));
        currentLoop->Start();
    }
    if (progress.currentMapID >= 0 && zanSocial::cAchievements != nullptr) {
        zanSocial::cAchievements->SetPresence(progress.GetHubTitleFromMapID(progress.currentMapID));
    }
}

void zanGameLocal::Tick() {
    if (pendingState != 0) {
        ChangeState();
        return;
    }
    if (userReady) {
        if (!zanSocial::cManager->CheckUserValid()) {
            userReady = true;
            storageChecked = true;
            BeginNewGameAtMap("g_restartmap");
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
            StopSounds();
            if (zan::cMusic != nullptr) {
                zan::cMusic->Pause();
            }
        }
    }
    if (inputHoldTics > 0) {
        inputHoldTics = inputHoldTics - 1 < 2 ? inputHoldTics - 1 : 2;
    }
    // Either the menu updates or the command is built: a menu that closes itself in its update
    // leaves the held counters as they were for this tic.
    const bool inMenu = openMenus.Current() != nullptr;
    openMenus.Tick();
    if (!inMenu && zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->Command().BuildCommands();
    }
    if (!loopBlocked) {
        currentLoop->Tick();
    }
    if (zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->Command().Reset();
    }
    menuActionFlags = 0;
    gameSpeed += (targetGameSpeed - gameSpeed) * (1.0f / gameSpeedTime);
    if (targetGameSpeed >= 1.0f && gameSpeed >= 0.99f) {
        gameSpeed = 1.0f;
    }
    UpdateSounds();
    if (zanGame::cFxManager != nullptr) {
        zanGame::cFxManager->SetPerPolyCollision(cvarAllowPerPolyParticleCollision.GetBool());
    }
    gameTics++;
}

bool zanGameLocal::MapCanLoad(const char *caller, const char *file) {
    if (file == nullptr || !zanStr::IsPathInsideBase(file)) {
        zan::cLog->Warning("%s: %s is outside the base folder; the level goes on\n", caller,
                           file != nullptr ? file : "(null)");
        return false;
    }
    // A loose file that is a link out of the base folder is never read: the load would fail only
    // after the level went.
    zanStr path;
    if (zanStr::FormatCheckedPath(file, path) && zanDiskFile::IsRegularFile(path.c_str()) &&
        !zanDiskFile::IsInsideBase(path.c_str())) {
        zan::cLog->Warning("%s: %s leads outside the base folder; the level goes on\n", caller, file);
        return false;
    }
    return true;
}

void zanGameLocal::ChangeMap(const char *file) {
    // Checked here, while the level is still loaded: a change refused only after it went would
    // leave nothing to play.
    if (!MapCanLoad("zanGameLocal::ChangeMap", file)) {
        return;
    }
    pendingState = GS_CHANGEMAP;
    mapName = file;
}

void zanGameLocal::ChangeMap(short mapID) {
    for (unsigned h = 0; h < progress.hubs.Length(); h++) {
        const hubInfo_t &hub = progress.hubs[h];
        for (unsigned i = 0; i < hub.mapIDs.Length(); i++) {
            if (hub.mapIDs[i] == mapID) {
                if (i < hub.maps.Length()) {
                    ChangeMap(hub.maps[i].c_str());
                }
                return;
            }
        }
    }
}

void zanGameLocal::UnloadLevel() {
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
    if (loadingSave) {
        LoadPersistentData();
    }
    progress.currentPersistData = nullptr;
    progress.currentHub = nullptr;
    progress.currentMapID = -1;
    for (unsigned h = 0; h < progress.hubs.Length() && progress.currentHub == nullptr; h++) {
        hubInfo_t &hub = progress.hubs[h];
        for (unsigned i = 0; i < hub.maps.Length(); i++) {
            if (zanStr::CompareCase(hub.maps[i], mapName)) {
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
    if (!zanStr::IsPathInsideBase(mapName.c_str())) {
        zan::cLog->Warning("zanGameLocal::LoadNewMap: %s is outside the base folder\n", mapName.c_str());
    } else {
        // The level still loaded goes first, with the objects linked into it.
        UnloadLevel();
        loaded = zanGame::cWorld->LoadMap(mapName.c_str(), progress.currentPersistData);
    }
    if (loaded) {
        pendingState = GS_PLAY;
        if (loadingSave) {
            if (zanGame::cPlayer != nullptr) {
                zanGame::cPlayer->TeleportToCheckpoint();
            }
            loadingSave = false;
        }
    } else {
        pendingState = GS_IDLE;
        // Progress restored for a map that never came must not reach the next, unrelated load.
        loadingSave = false;
        ReleaseSaveBuffer();
    }
}

void zanGameLocal::BeginNewGameAtMap(const zanStr &varName) {
    ClearMenu(true);
    progress.ClearPersistentData();
    defs.gameVars.SetAdd("g_newgame", "1");
    if (zanGame::cScriptManager != nullptr) {
        zanGame::cScriptManager->CallCommand("void newgame(void)");
    }
    zanStr value;
    if (!defs.gameVars.GetString(varName, value)) {
        return;
    }
    GoToMap(value);
}

void zanGameLocal::GoToMap(const zanStr &map) {
    if (state == GS_PLAY && playLoop == zanGame::cPlayloop && zanGame::cPlayloop != nullptr) {
        zanGame::cPlayloop->ChangeMap(map);
        return;
    }
    ChangeMap(map.c_str());
}

void zanGameLocal::RunMap(const zanStr &map) {
    MarkCheatsUsed();
    ClearMenu(true);
    GoToMap(map);
}

void zanGameLocal::NewGame() {
    BeginNewGameAtMap("g_startmap");
}

void zanGameLocal::Training(bool timeTrial) {
    defs.gameVars.SetAdd("g_timetrial", timeTrial ? "1" : "0");
    BeginNewGameAtMap("g_trainingmap");
}

void zanGameLocal::Restart(bool) {
    userReady = true;
    storageChecked = true;
    BeginNewGameAtMap("g_restartmap");
}

void zanGameLocal::SetMenu(menus_t id) {
    if (id < 0 || id >= NUM_MENUS) {
        zan::cLog->DPrintf("zanGameLocal::SetMenu: menu %i is not available\n", static_cast<int>(id));
        return;
    }
    if (menus[id] == nullptr) {
        // Every screen is built; only a test's table of its own has empty slots.
        return;
    }
    if (!openMenus.Show(id, menus[id])) {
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
    if (openMenus.Pop(menus)) {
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
    zanMenu *box = menus[MENU_MESSAGEBOX];
    if (box == nullptr) {
        zan::cLog->DPrintf("zanGameLocal::MessageBox: %s: %s\n", title.c_str(), text.c_str());
        return;
    }
    box->Setup(title, text, nullptr);
    SetMenu(MENU_MESSAGEBOX);
}

void zanGameLocal::ConfirmMenu(const zanStr &title, const zanStr &text, void (*onYes)()) {
    zanMenu *confirm = menus[MENU_CONFIRM];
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

void zanGameLocal::SetGameSpeed(float target, float tics) {
    targetGameSpeed = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
    gameSpeedTime = tics < 1.0f ? 1.0f : tics;
}

bool zanGameLocal::ProcessInput(const inputEvent_t *event) {
    if (inputHoldTics > 0) {
        return false;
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
        if (zanGame::cPlayer != nullptr) {
            zanGame::cPlayer->Command().mouseX = event->data1;
            zanGame::cPlayer->Command().mouseY = event->data2;
        }
        break;
    case IE_PADAXES:
        if (zanGame::cPlayer != nullptr) {
            zanGame::cPlayer->Command().SetJoy(event);
        }
        break;
    default:
        break;
    }
    if (openMenus.Current() != nullptr) {
        const bool taken = openMenus.Current()->ProcessInput(event);
        zan::cActions->ZeroActions();
        return taken;
    }
    return currentLoop->ProcessInput(event);
}

// The pointers of the services the rooms above the base (and the layers above the game) fill in;
// each is null until the start-up wiring installs its implementation, and callers skip the step.
#include "game/base/hudInterface.h"
#include "game/base/managers.h"
#include "game/base/playView.h"
#include "game/base/playerCmd.h"
#include "game/base/playerHost.h"
#include "game/base/playerInterface.h"
#include "game/base/scriptSystem.h"
#include "game/base/soundShader.h"
#include "game/base/translation.h"

zanSoundShaderManager *zanGame::cSoundShaders = nullptr;
zanPlayer *zanGame::cPlayer = nullptr;
zanPlayerCmdBuilder *zanGame::cPlayerCmdBuilder = nullptr;
zanTranslation *zanGame::cTranslation = nullptr;
zanFXManager *zanGame::cFxManager = nullptr;
zanActorFxManager *zanGame::cActorFxManager = nullptr;
zanTrailManager *zanGame::cTrailManager = nullptr;
zanPlayView *zanGame::cPlayView = nullptr;
zanScriptManager *zanGame::cScriptManager = nullptr;
zanHud *zanGame::cHud = nullptr;
zanPlayerHost *zanGame::cPlayerHost = nullptr;

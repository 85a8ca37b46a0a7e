// Which object of an upper room fills which registration point of a lower room or layer.
#include "game/play/gameWiring.h"

#include "game/play/game.h"

#include "game/actors/actorActions.h"
#include "game/actors/actorFactoryLocal.h"
#include "game/actors/actorFxLocal.h"
#include "game/actors/actorScene.h"
#include "game/actors/enemyState.h"
#include "game/actors/worldActorsLocal.h"
#include "game/ai/ai.h"
#include "game/anim/animManager.h"
#include "game/collision/cmodel.h"
#include "game/collision/worldObjectProbes.h"
#include "game/fx/fxManager.h"
#include "game/fx/fxScene.h"
#include "game/fx/trail.h"
#include "game/fx/trailScene.h"
#include "game/play/playLoop.h"
#include "game/play/playerHostLocal.h"
#include "game/player/playerLocal.h"
#include "game/sound/soundShaderLocal.h"
#include "game/view/automap.h"
#include "game/view/camera.h"
#include "game/view/cinematics.h"
#include "game/view/sceneView.h"
#include "game/view/skyScene.h"
#include "game/world/worldLocal.h"
#include "renderer/sceneWorld.h"

namespace {
// Lives in this file alone; the rest of the program reaches it through cLocal, which stays unset
// until WireRooms runs.
zanGameLocal gameLocal;
} // namespace

// Assigns pointers to objects that already exist and owns none of them. The order matters within
// the function: the play loop, the automap and the cinematics are fetched at the top because later
// lines copy those pointers into the camera's and the view's slots. Moved below their readers,
// they would be copied while still null.
void zanGame::WireRooms() {
    cCModel = &zanGameCollision::CModel();
    cWorld = &zanGameWorld::World();
    cPlayloop = &zanGamePlay::PlayLoop();
    cAutomap = &zanGameView::Automap();
    cCamera = &zanGameView::Camera();
    cCinematics = &zanGameView::Cinematics();
    // The game was made before main, before the play loop had its pointer.
    gameLocal.states.playLoop = cPlayloop;
    cLocal = &gameLocal;
    // One play loop object fills two roles here, the camera's host and the play view, so both act
    // on the same level state.
    cCameraHost = cPlayloop;
    cPlayView = cPlayloop;
    cCameraOverlay = cAutomap;
    cCameraSequence = cCinematics;
    cPlayerHost = &PlayerHost();
    zanRender::cSceneWorld = &zanGameSceneView::SceneWorld();
    zanRender::cSceneSky = &zanGameSceneView::SceneSky();
    zanRender::cSceneActors = &zanGameActors::SceneActors();
    zanRender::cSceneTrails = &zanGameFx::SceneTrails();
    cActorFactory = &zanGameActors::ActorFactory();
    cWorldActors = &zanGameActors::WorldActors();
    cWorldProbes = &zanGameCollision::WorldProbes();
    cAnimManager = &zanGameAnim::Manager();
    cAnimActions = &zanGameActors::AnimActions();
    cActorFxManager = &zanGameActors::ActorFx();
    cFxManager = &zanGameFx::Manager();
    zanRender::cSceneFx = &zanGameFx::SceneFx();
    cTrailManager = &zanGameFx::Trails();
    cEnemyState = &zanGameAI::EnemyState();
    cPlayer = &zanGamePlayer::Local();
    cPlayerCmdBuilder = &zanGamePlayer::CmdBuilder();
    // The sound manager gets a function and not a number, so each call reads the play loop's tick
    // count of that moment. The lambda captures nothing and goes through cPlayloop, which has to
    // be set by then.
    cSoundShaders = zanSoundShaderManagerLocal::Wired([] { return static_cast<int>(cPlayloop->ticks); });
}

// The game's object list, the audio listener that follows the view, and the game's statistics,
// state dump and debug commands.
#include "audio/audio.h"
#include "core/cmd.h"
#include "framework/log.h"
#include "game/camera.h"
#include "game/game.h"
#include "game/gameObject.h"
#include "game/managers.h"
#include "game/player.h"
#include "game/soundShader.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/quat.h"
#include "renderer/renderUtils.h"
#include "social/socialManager.h"

#include <cstdlib>

namespace {

// The records of classes other subsystems register; resolved once, null while a class does
// not exist yet.
const zanRTTI *ClassRecord(const char *name) {
    return zanObject::Get(name);
}

void FCmd_statsound() {
    zanGameLocal::bShowSoundStats = !zanGameLocal::bShowSoundStats;
}
void FCmd_statobject() {
    zanGameLocal::bShowObjectStats = !zanGameLocal::bShowObjectStats;
}

// Warns and marks cheats as used unless they already are, then toggles the flag that makes
// UpdateGameObjects skip all but puppets.
void FCmd_freezeobjects() {
    if (!zanSocial::cManager->CheatsUsed()) {
        zan::cLog->Warning("Cheats have been enabled. All achievements will be disabled.\n");
        zanSocial::cManager->SetCheatsUsed(true);
    }
    zanGameLocal::bFreezeObjects = !zanGameLocal::bFreezeObjects;
}

void FCmd_bugitgo() {
    zanGameLocal *game = zanGame::cLocal;
    if (game->state != GS_PLAY || game->player == nullptr || game->player->Body() == nullptr) {
        return;
    }
    // Eight counts the command name plus its seven numbers. Their order matches the bugitgo line
    // that PrintInfo writes, so that line can be pasted back to return to the spot.
    if (zan::cCommands->GetArgc() != 8) {
        zan::cLog->Printf("bugitgo <x y z sector yaw pitch roll>\n");
        return;
    }
    const zanVec3 origin(static_cast<float>(atof(zan::cCommands->GetArgv(1))),
                         static_cast<float>(atof(zan::cCommands->GetArgv(2))),
                         static_cast<float>(atof(zan::cCommands->GetArgv(3))));
    const int sector = atoi(zan::cCommands->GetArgv(4));
    float yaw = static_cast<float>(atof(zan::cCommands->GetArgv(5)));
    float pitch = static_cast<float>(atof(zan::cCommands->GetArgv(6)));
    float roll = static_cast<float>(atof(zan::cCommands->GetArgv(7)));
    zanAngle::Normalize(yaw);
    zanAngle::Normalize(pitch);
    zanAngle::Normalize(roll);
    game->player->SetBodyPlacement(origin, sector, yaw, pitch, roll);
}

zanCommandItem cmd_statsound("statsound", FCmd_statsound);
zanCommandItem cmd_statobject("statobject", FCmd_statobject);
zanCommandItem cmd_freezeobjects("freezeobjects", FCmd_freezeobjects);
zanCommandItem cmd_bugitgo("bugitgo", FCmd_bugitgo);

} // namespace

bool zanGameLocal::bShowSoundStats = false;
bool zanGameLocal::bShowObjectStats = false;
bool zanGameLocal::bFreezeObjects = false;

// The returned object is not in objectList yet; Spawn links it. Error must not return here, as a
// null record or object would be used right after it.
zanGameObject *zanGameLocal::ConstructObject(const char *className) {
    zanRTTI *record = zanObject::Get(className);
    if (record == nullptr) {
        zan::cLog->Error("zanGameLocal::ConstructObject: unknown class (\"%s\")\n", className);
    }
    zanObject *object = record->create();
    if (object == nullptr) {
        zan::cLog->Error("zanGameLocal::ConstructObject: could not spawn (\"%s\")\n", className);
    }
    // Every class the game constructs is a game object; any other would be ticked as one.
    if (!object->InstanceOf(&zanGameObject::info)) {
        // Deleted before Error is called, because the pointer is lost once Error leaves the
        // function.
        delete object;
        zan::cLog->Error("zanGameLocal::ConstructObject: could not spawn (\"%s\")\n", className);
    }
    return static_cast<zanGameObject *>(object);
}

// Walks from the newest object to the oldest. One that a Tick links at the front lies behind the
// walk and waits for the next update.
void zanGameLocal::UpdateGameObjects() {
    // Looked up on the first call only, so the class must be registered by then; with a null
    // result a freeze stops every object.
    static const zanRTTI *puppetInfo = ClassRecord("zanPuppet");
    numObjects = 0;
    zanLinklist<zanGameObject> *node = objectList.Next();
    while (node != &objectList) {
        zanGameObject *object = node->Owner();
        // A frozen object is skipped entirely: it is not counted in numObjects and, if marked for
        // removal, stays in the list until the freeze ends.
        if (bFreezeObjects && (puppetInfo == nullptr || !object->InstanceOf(puppetInfo))) {
            node = node->Next();
            continue;
        }
        object->Tick();
        numObjects++;
        if (object->Removing()) {
            // Step back first: the walk goes on with the object that followed.
            zanLinklist<zanGameObject> *previous = node->Prev();
            RemoveGameObject(object);
            node = previous;
        }
        node = node->Next();
    }
}

// Runs the object's own cleanup, then recycles or frees it. Effects, trails and trail edges are
// handed back to their manager; other objects, or these when the manager is null, are deleted.
// Callers must not touch the object afterwards unless they hold a reference.
void zanGameLocal::RemoveGameObject(zanGameObject *object) {
    static const zanRTTI *fxInfo = ClassRecord("zanFx");
    static const zanRTTI *trailInfo = ClassRecord("zanTrail");
    static const zanRTTI *edgeInfo = ClassRecord("zanTrailEdge");
    object->OnRemove();
    // Read after OnRemove, so references given up there no longer count. An object still
    // referenced is left allocated for its holders.
    if (object->refCount != 0) {
        return;
    }
    if (fxInfo != nullptr && object->InstanceOf(fxInfo) && zanGame::cFxManager != nullptr) {
        // reinterpret_cast does not adjust the pointer, so zanGameObject has to lie at the very
        // start of zanFx, zanTrail and zanTrailEdge.
        zanGame::cFxManager->AddFreeFx(reinterpret_cast<zanFx *>(object));
    } else if (trailInfo != nullptr && object->InstanceOf(trailInfo) && zanGame::cTrailManager != nullptr) {
        zanGame::cTrailManager->AddFreeTrail(reinterpret_cast<zanTrail *>(object));
    } else if (edgeInfo != nullptr && object->InstanceOf(edgeInfo) && zanGame::cTrailManager != nullptr) {
        zanGame::cTrailManager->AddFreeEdge(reinterpret_cast<zanTrailEdge *>(object));
    } else {
        delete object;
    }
}

void zanGameLocal::RemoveAllGameObjects() {
    // Targets are cleared on all objects before the first one is freed, so none still targets an
    // object that is already gone. Remove must leave the node linked, because the loop reads its
    // Next afterwards.
    for (zanLinklist<zanGameObject> *node = objectList.Next(); node != &objectList; node = node->Next()) {
        node->Owner()->SetTarget(nullptr);
        node->Owner()->Remove();
    }
    int leftOver = 0;
    // Takes the first object again and again until the list is empty. This needs OnRemove to
    // unlink the object even while references remain; otherwise the same one would come up
    // forever.
    while (objectList.Next() != &objectList) {
        zanGameObject *object = objectList.Next()->Owner();
        // Counted before the call, since RemoveGameObject may free the object.
        if (object->refCount != 0) {
            leftOver++;
        }
        RemoveGameObject(object);
    }
    // Whoever still holds one of these reads an object whose level is gone.
    if (leftOver > 0) {
        zan::cLog->DPrintf("zanGameLocal::RemoveAllGameObjects: %i objects still referenced\n", leftOver);
    }
}

void zanGameLocal::StopSounds() {
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->ClearSounds();
    }
    StopAllAudioSources();
}

void zanGameLocal::UpdateSounds() {
    // The listener hears from the camera while it shows the level, else from the player's body.
    zanVec3 origin;
    float yaw = 0.0f;
    float pitch = 0.0f;
    zanGameObject *body = player != nullptr ? player->Body() : nullptr;
    const zanCamera &camera = *zanGame::cCamera;
    if (camera.ViewingFromCamera()) {
        origin = camera.origin;
        yaw = camera.yaw;
        pitch = camera.pitch;
    } else if (body != nullptr) {
        origin = body->vOrigin;
        yaw = body->yaw;
        pitch = body->pitch;
    }
    if (zan::cAudio != nullptr) {
        const zanQuat q = zanQuat(pitch, zanVec3::vecRight) * zanQuat(yaw, zanVec3::vecUp);
        const zanMatrix rotation(q);
        zanMatrix &listener = zan::cAudio->Listener();
        // Copies the 3x3 part transposed, which for a pure rotation is its inverse: listener[1]
        // takes rotation[4].
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                listener[r * 4 + c] = rotation[c * 4 + r];
            }
        }
        // The two loops and the three lines below write all 16 elements, so nothing of the
        // previous listener remains. The position goes into 12 to 14 as it is, not turned by the
        // rotation.
        for (int r = 0; r < 4; r++) {
            listener[r * 4 + 3] = rotation[r * 4 + 3];
        }
        listener[12] = rotation[12] + origin.x;
        listener[13] = rotation[13] + origin.y;
        listener[14] = rotation[14] + origin.z;
    }
    // Comes after the listener has been placed, and runs even when there is no audio system.
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->Update();
    }
}

void zanGameLocal::PlaySound(const char *shader) {
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->PlaySound(shader, 1.0f, nullptr, zanVec3::vecZero, false, false);
    }
}

void zanGameLocal::PrintStats() {
    if (bShowSoundStats) {
        int playing = 0;
        if (zan::cAudio != nullptr) {
            for (int i = 0; i < zan::cAudio->NumSources(); i++) {
                if (zan::cAudio->Playing(i)) {
                    playing++;
                }
            }
        }
        zanRenderUtils::PrintStatsText("Active Sounds:", ": %i", playing);
        zanRenderUtils::PrintStatsText(
            "Sound Shader Size:", ": %i",
            zanGame::cSoundShaders != nullptr ? zanGame::cSoundShaders->NumVoicesInUse() : 0);
        zanRenderUtils::AddDebugLineSpacing();
    }
    if (bShowObjectStats) {
        // Objects skipped by a freeze are not included, so this can be smaller than the list.
        zanRenderUtils::PrintStatsText("Game Objects:", ": %i", numObjects);
        zanRenderUtils::AddDebugLineSpacing();
    }
}

// Writes a text dump of the running level and refuses in any state but GS_PLAY. Parts that need
// the player or its body are left out when those are null.
void zanGameLocal::PrintInfo(FILE *file) {
    if (state != GS_PLAY) {
        zan::cLog->Warning("zanGameLocal::PrintInfo: No level is loaded!\n");
        return;
    }
    fprintf(file, "------------Bugit Debug Command-------------\n");
    zanGameObject *body = player != nullptr ? player->Body() : nullptr;
    if (body != nullptr) {
        fprintf(file, "bugitgo %f %f %f %i %f %f %f\n", static_cast<double>(body->vOrigin.x),
                static_cast<double>(body->vOrigin.y), static_cast<double>(body->vOrigin.z),
                player->BodySectorIndex(), static_cast<double>(body->yaw), static_cast<double>(body->pitch),
                static_cast<double>(body->roll));
    }
    fprintf(file, "\n");
    if (player != nullptr) {
        player->PrintInfo(file);
    }
    fprintf(file, "\n------------Game Info-------------\n");
    fprintf(file, "Map = %s\n", GetMapNameFromID(currentMapID).c_str());
    fprintf(file, "Hub = %s\n", GetHubTitleFromMapID(currentMapID).c_str());
    fprintf(file, "Difficulty = %i\n", GetDifficulty());
    fprintf(file, "\n------------Game Variables-------------\n");
    for (size_t bucket = 0; bucket < gameVars.BucketCount(); bucket++) {
        for (const zanHashKey *key = gameVars.Bucket(bucket); key != nullptr; key = key->Next()) {
            fprintf(file, "%s = ", key->GetKey().c_str());
            fprintf(file, "%s\n", key->GetValue().c_str());
        }
    }
    fprintf(file, "\n------------Game Objects-------------\n");
    int position = 0;
    // Numbers follow the list, so 0000 is the newest object and an object's number shifts as
    // others come and go; compare dumps of one run by the address instead.
    for (zanLinklist<zanGameObject> *node = objectList.Next(); node != &objectList; node = node->Next()) {
        fprintf(file, "\n\n------------%04d (0x%p)-------------\n", position++,
                static_cast<void *>(node->Owner()));
        node->Owner()->PrintInfo(file);
    }
}

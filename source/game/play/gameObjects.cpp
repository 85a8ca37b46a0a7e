// The audio listener that follows the view, and the game's statistics, state dump and debug
// commands (the object list itself is the base room's).
#include "audio/audio.h"
#include "core/cmd.h"
#include "framework/log.h"
#include "game/base/gameObject.h"
#include "game/base/managers.h"
#include "game/base/playerInterface.h"
#include "game/base/soundShader.h"
#include "game/play/game.h"
#include "game/view/camera.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/quat.h"
#include "renderer/renderUtils.h"
#include "social/socialManager.h"

#include <cstdlib>

namespace {

// The counts "statsound" and "statobject" switch on.
bool bShowSoundStats = false;
bool bShowObjectStats = false;

void FCmd_statsound() {
    bShowSoundStats = !bShowSoundStats;
}
void FCmd_statobject() {
    bShowObjectStats = !bShowObjectStats;
}

// The cheat mark is set by the first use and stays when a second use thaws the objects again, so
// the warning comes once however often the command toggles.
void FCmd_freezeobjects() {
    if (!zanSocial::cManager->CheatsUsed()) {
        zan::cLog->Warning("Cheats have been enabled. All achievements will be disabled.\n");
        zanSocial::cManager->SetCheatsUsed(true);
    }
    zanGameObjectList::bFreezeObjects = !zanGameObjectList::bFreezeObjects;
}

// Puts the player's body back where a state dump found it: PrintInfo writes a line in exactly this
// argument order. It needs a running level and a body, since there is nothing to place otherwise.
void FCmd_bugitgo() {
    if (zanGame::cLocal->State() != GS_PLAY || zanGame::cPlayer == nullptr ||
        zanGame::cPlayer->Body() == nullptr) {
        return;
    }
    // The count includes the command's own name: seven values make 8. Anything else prints the
    // usage and moves nothing.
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
    // Each angle is brought into range in place, so typed values may lie outside one turn before
    // they reach the body.
    zanAngle::Normalize(yaw);
    zanAngle::Normalize(pitch);
    zanAngle::Normalize(roll);
    zanGame::cPlayer->SetBodyPlacement(origin, sector, yaw, pitch, roll);
}

zanCommandItem cmd_statsound("statsound", FCmd_statsound);
zanCommandItem cmd_statobject("statobject", FCmd_statobject);
zanCommandItem cmd_freezeobjects("freezeobjects", FCmd_freezeobjects);
zanCommandItem cmd_bugitgo("bugitgo", FCmd_bugitgo);

void StopAllAudioSources() {
    if (zan::cAudio == nullptr) {
        return;
    }
    // Asked again after every stop: stopping may change the count.
    for (int index = 0; index < zan::cAudio->NumSources(); index++) {
        zan::cAudio->Stop(index);
    }
}

} // namespace

// The shader manager drops its own sounds first, then every source of the audio layer is stopped,
// which also reaches sources the manager did not start. Either service may be absent.
void zanGamePlay::StopSounds() {
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->ClearSounds();
    }
    StopAllAudioSources();
}

// Moves the listener to this tic's viewpoint and then lets the sound shaders update, in that
// order, so that the shaders work with the new position. With neither a camera view nor a body the
// listener sits at the default origin with zero angles.
void zanGamePlay::UpdateSounds() {
    // The listener hears from the camera while it shows the level, else from the player's body.
    zanVec3 origin;
    float yaw = 0.0f;
    float pitch = 0.0f;
    zanGameObject *body = zanGame::cPlayer != nullptr ? zanGame::cPlayer->Body() : nullptr;
    // The camera is read without a check, unlike the player, the audio and the shaders, so
    // WireRooms must have run before the first call.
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
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                // The upper 3x3 part is written transposed, which for a pure rotation is its
                // inverse: listener[1] takes rotation[4] and listener[4] takes rotation[1].
                // Copying it straight would turn the sound field the opposite way to the view.
                listener[r * 4 + c] = rotation[c * 4 + r];
            }
        }
        // The last element of each of the four rows is outside the transposed part and is copied
        // as it stands.
        for (int r = 0; r < 4; r++) {
            listener[r * 4 + 3] = rotation[r * 4 + 3];
        }
        // Elements 12 to 14 hold the translation. The position is added after the rotation was
        // transposed, so it stays in world units and is not turned with the view.
        listener[12] = rotation[12] + origin.x;
        listener[13] = rotation[13] + origin.y;
        listener[14] = rotation[14] + origin.z;
    }
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->Update();
    }
}

void zanGameLocal::PlaySound(const char *shader) {
    if (zanGame::cSoundShaders != nullptr) {
        zanGame::cSoundShaders->PlaySound(shader, 1.0f, nullptr, zanVec3::vecZero, false, false);
    }
}

// Prints the blocks the two console switches ask for. A missing audio or shader service counts as
// 0, so the rows keep their places on the screen.
void zanGamePlay::PrintStats(const zanGameObjectList &objects) {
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
        zanRenderUtils::PrintStatsText("Game Objects:", ": %i", objects.NumObjects());
        zanRenderUtils::AddDebugLineSpacing();
    }
}

// Writes the dump to a file the caller has opened and still owns; nothing here closes it. Outside
// GS_PLAY only a warning is logged and the file stays untouched.
void zanGameLocal::PrintInfo(FILE *file) {
    if (states.state != GS_PLAY) {
        zan::cLog->Warning("zanGameLocal::PrintInfo: No level is loaded!\n");
        return;
    }
    fprintf(file, "------------Bugit Debug Command-------------\n");
    zanGameObject *body = zanGame::cPlayer != nullptr ? zanGame::cPlayer->Body() : nullptr;
    if (body != nullptr) {
        // This line can be typed back into the console as it is: position, sector, yaw, pitch,
        // roll are the seven values bugitgo reads. Swapping two of them here would break that
        // round trip.
        fprintf(file, "bugitgo %f %f %f %i %f %f %f\n", static_cast<double>(body->vOrigin.x),
                static_cast<double>(body->vOrigin.y), static_cast<double>(body->vOrigin.z),
                zanGame::cPlayer->BodySectorIndex(), static_cast<double>(body->yaw),
                static_cast<double>(body->pitch), static_cast<double>(body->roll));
    }
    fprintf(file, "\n");
    if (zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->PrintInfo(file);
    }
    fprintf(file, "\n------------Game Info-------------\n");
    fprintf(file, "Map = %s\n", progress.GetMapNameFromID(progress.currentMapID, states.mapName).c_str());
    fprintf(file, "Hub = %s\n", progress.GetHubTitleFromMapID(progress.currentMapID).c_str());
    fprintf(file, "Difficulty = %i\n", GetDifficulty());
    fprintf(file, "\n------------Game Variables-------------\n");
    // The variables come out in the order of the hash buckets and of the chain inside each, not
    // sorted by name, so two dumps need not list them alike.
    for (size_t bucket = 0; bucket < defs.gameVars.BucketCount(); bucket++) {
        for (const zanHashKey *key = defs.gameVars.Bucket(bucket); key != nullptr; key = key->Next()) {
            fprintf(file, "%s = ", key->GetKey().c_str());
            fprintf(file, "%s\n", key->GetValue().c_str());
        }
    }
    fprintf(file, "\n------------Game Objects-------------\n");
    // Counts places in the list from 0000. It is no lasting id: the same object gets another
    // number once one before it is gone, and the address beside it tells them apart.
    int position = 0;
    // The list is a ring whose head carries no object, so the walk starts after the head and ends
    // on coming back to it. An empty list ends at once.
    for (zanLinklist<zanGameObject> *node = objects.List().Next(); node != &objects.List();
         node = node->Next()) {
        fprintf(file, "\n\n------------%04d (0x%p)-------------\n", position++,
                static_cast<void *>(node->Owner()));
        node->Owner()->PrintInfo(file);
    }
}

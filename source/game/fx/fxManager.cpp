// The effect manager: spawn rules, the live list with its runs, the free pool, the statistics
// rows and the console commands (the file grammar and the cache are fxFile.cpp's).
#include "game/fx/fxManager.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/playView.h"
#include "game/fx/fx.h"
#include "game/world/playerBody.h"
#include "math/random.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"

#include <algorithm>

namespace {

// An entry keeps at most this many effects alive; projectiles and bullets are exempt.
constexpr int MAX_LIVE_PER_ENTRY = 200;
// 204.8 squared: the bNoSpawnNear and bNoSpawnFar threshold.
constexpr float NEAR_FAR_DISTANCE_SQ = 41943.035f;
constexpr float SPAWNFX_DISTANCE = 409.59998f;

bool SourceBleeds(zanWorldObject *source) {
    const actorBody_t *body = source != nullptr ? source->Body() : nullptr;
    return body == nullptr || (body->flags & AF_NOBLOOD) == 0;
}

void FCmd_statfx() {
    zanFXManagerLocal::bPrintStats = !zanFXManagerLocal::bPrintStats;
}

void FCmd_spawnfx() {
    if (zan::cCommands->GetArgc() != 2) {
        zan::cLog->Printf("spawnfx <file>\n");
        return;
    }
    // From the menu there is no body to spawn in front of.
    zanWorldObject *body = zanGame::PlayerBody();
    if (body == nullptr) {
        return;
    }
    const zanVec3 forward = zanVec3(0.0f, 1.0f, 0.0f) * body->qRotation;
    const zanVec3 at = zanGameFx::ViewOrigin() + forward * SPAWNFX_DISTANCE;
    zanFx *fx = zanGameFx::Manager().SpawnFX(zan::cCommands->GetArgv(1), nullptr, zanVec3(0.0f, 0.0f, 0.0f),
                                             at, body->qRotation, nullptr, nullptr, true);
    if (fx != nullptr) {
        fx->SetSector(body->sector);
    }
}

zanCommandItem cmd_statfx("statfx", FCmd_statfx);
zanCommandItem cmd_spawnfx("spawnfx", FCmd_spawnfx);

} // namespace

bool zanFXManagerLocal::bPrintStats = false;

zanFXManagerLocal &zanGameFx::Manager() {
    static zanFXManagerLocal manager;
    return manager;
}

int zanGameFx::RandomBound(float v) {
    // The draw is 0 .. 32767, so bounds past that answer as the edge does.
    const int m = static_cast<int>(std::clamp(v, -32767.0f, 32767.0f));
    const int n = zanRand::Int();
    return m > 0 ? n % (m + 1) : -(n % (1 - m));
}

zanCvar zanGameFx::cvarViolenceLevel("g_violencelevel", CVF_INT | CVF_CONFIG, "0", 0.0f, 2.0f,
                                     "Violence level for blood effects and deaths");

int zanGameFx::ViolenceLevel() {
    return cvarViolenceLevel.GetInt();
}

zanVec3 zanGameFx::ViewOrigin() {
    return zanGame::cPlayView != nullptr ? zanGame::cPlayView->PlayView().origin : zanVec3(0.0f, 0.0f, 0.0f);
}

void zanFXManagerLocal::Init() {
    zanGameFx::ReleaseGlare();
    while (fxList.Next() != &fxList) {
        fxList.Next()->Remove();
    }
    // The runs they headed are gone with them.
    for (int bucket = 0; bucket < zanHashList<fxFile_s>::NUM_BUCKETS; bucket++) {
        for (zanHashList<fxFile_s>::hashKey_t *node = files.Bucket(bucket); node != nullptr;
             node = node->next) {
            for (unsigned i = 0; i < node->data.entries.Length(); i++) {
                node->data.entries[i].liveCount = 0;
                node->data.entries[i].runHead = nullptr;
            }
        }
    }
    // Pooled objects are out of every list and unreferenced: nothing else would free them
    // before the object zone goes at the program's end.
    zanFx *fx = nullptr;
    while (freeFx.Pop(fx)) {
        delete fx;
    }
}

void zanFXManagerLocal::PrintStats() {
    if (!bPrintStats) {
        return;
    }
    zanRenderUtils::PrintStatsText("Fx Pool Size:", ": %i", static_cast<int>(freeFx.Length()));
    zanRenderUtils::PrintStatsText("Free Fx In Pool:", ": %i", static_cast<int>(freeFx.Count()));
    zanRenderUtils::AddDebugLineSpacing();
}

void zanFXManagerLocal::AddFreeFx(zanFx *fx) {
    if (fx != nullptr) {
        freeFx.Set(fx);
    }
}

zanFx *zanFXManagerLocal::GetFreeFx() {
    zanFx *fx = nullptr;
    if (freeFx.Pop(fx)) {
        return fx;
    }
    return static_cast<zanFx *>(zanGame::cLocal->Objects().ConstructObject("zanFx"));
}

void zanFXManagerLocal::KillAll() {
    // Remove only marks them; they leave the list when the game removes them.
    for (zanLinklist<zanFx> *node = fxList.Next(); node != &fxList; node = node->Next()) {
        node->Owner()->Remove();
    }
}

zanFx *zanFXManagerLocal::SpawnFX(const zanStr &path, zanWorldObject *source, const zanVec3 &velocity,
                                  const zanVec3 &origin, const zanQuat &rotation, sector_t *sector,
                                  zanFx *parent, bool blood) {
    zanArray<fxinfo_t> *entries = Load(path);
    if (entries == nullptr || entries->Length() == 0) {
        return nullptr;
    }
    const float d2 = origin.DistanceSq(zanGameFx::ViewOrigin());
    // A blood entry that was taken makes the plain entries after it its non-blood alternative.
    bool bloodSeen = false;
    bool noBloodRefused = true;
    zanFx *result = nullptr;
    for (unsigned i = 0; i < entries->Length(); i++) {
        fxinfo_t &info = (*entries)[i];
        if (info.bBlood) {
            bloodSeen = true;
            if (!blood || !SourceBleeds(source) || zanGameFx::ViolenceLevel() >= 2) {
                noBloodRefused = false;
                continue;
            }
        } else if (bloodSeen && noBloodRefused) {
            continue;
        }
        if (info.bNoSpawnNear && d2 <= NEAR_FAR_DISTANCE_SQ) {
            continue;
        }
        if (info.bNoSpawnFar && d2 >= NEAR_FAR_DISTANCE_SQ) {
            continue;
        }
        // The extra only gates the entry; it does not change the number spawned.
        if (info.instances + zanGameFx::RandomBound(info.instancesRandom) <= 0) {
            continue;
        }
        if (source != nullptr && info.bActorInstance) {
            zanFx *alive = nullptr;
            for (zanLinklist<zanFx> *node = info.runHead != nullptr ? &info.runHead->fxLink : &fxList;
                 node != &fxList && node->Owner()->fxInfo == &info; node = node->Next()) {
                zanFx *fx = node->Owner();
                if (fx->Owner() == source && !fx->IsStale()) {
                    alive = fx;
                    break;
                }
            }
            if (alive != nullptr) {
                alive->bRenew = true;
                continue;
            }
        }
        const int count = std::max(info.instances, 1);
        for (int k = 0; k < count; k++) {
            if (info.liveCount >= MAX_LIVE_PER_ENTRY && !info.bProjectile && !info.bBullet) {
                continue;
            }
            zanFx *fx = GetFreeFx();
            fx->vOrigin = origin;
            fx->qRotation = rotation;
            fx->vSpawnVelocity = velocity;
            fx->fxFile = entries;
            fx->fxInfo = &info;
            fx->SetSector(sector);
            fx->SetOwner(source);
            fx->SetParent(parent);
            fx->Spawn();
            info.liveCount++;
            result = fx;
        }
    }
    return result;
}

void zanFXManagerLocal::LinkLive(zanFx *fx) {
    fx->viewDistSq = fx->vOrigin.DistanceSq(zanGameFx::ViewOrigin());
    fxinfo_t *info = fx->fxInfo;
    zanFx *head = info != nullptr ? info->runHead : nullptr;
    if (head == nullptr) {
        if (info != nullptr && info->bDrawOnBottom) {
            fx->fxLink.Add(*fxList.Prev());
        } else {
            fx->fxLink.Add(fxList);
        }
        if (info != nullptr) {
            info->runHead = fx;
        }
        return;
    }
    // Farthest first within the run; a tie goes behind the equal ones.
    zanLinklist<zanFx> *last = &head->fxLink;
    for (zanLinklist<zanFx> *node = &head->fxLink; node != &fxList && node->Owner()->fxInfo == info;
         node = node->Next()) {
        if (node->Owner()->viewDistSq < fx->viewDistSq) {
            fx->fxLink.Add(*node->Prev());
            if (node->Owner() == head) {
                info->runHead = fx;
            }
            return;
        }
        last = node;
    }
    fx->fxLink.Add(*last);
}

void zanFXManagerLocal::UnlinkLive(zanFx *fx) {
    // Not in the list: never spawned, or forgotten by Init, whose counts started again.
    if (fx->fxLink.Next() == &fx->fxLink) {
        return;
    }
    if (fxinfo_t *info = fx->fxInfo) {
        if (info->runHead == fx) {
            zanLinklist<zanFx> *next = fx->fxLink.Next();
            info->runHead = next != &fxList && next->Owner()->fxInfo == info ? next->Owner() : nullptr;
        }
        if (info->liveCount > 0) {
            info->liveCount--;
        }
    }
    fx->fxLink.Remove();
}

void zanFXManagerLocal::FreeAll() {
    Init();
    files.DeleteAll();
    missingCached = 0;
}

/*
 * Brings an actor from its definition entry, and for placed actors from a map record, to a state
 * that can be simulated and drawn. Spawn fills the physical values and flags, then builds the
 * script object, the model and the head tracking. SetSpawnParams overwrites part of that with the
 * record's values, so the two must run in that order. The actor owns its render model, animation
 * state and script object and deletes them itself, while its head-track target and activator are
 * references exchanged through SwapReference. Head-track parameters are shared between actors
 * instead.
 */
#include "game/actors/actor.h"

#include "game/actors/actorClasses.h"

#include "framework/hashList.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/actors/headTrack.h"
#include "game/actors/scriptObject.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/world/spawnFlags.h"
#include "math/matrix.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/renderModel.h"

#include <cmath>
#include <cstdio>

namespace {

// The head-track parameters by name, read once per name and shared by every actor that names it
// for the rest of the run: constant-initialised, never freed.
zanHashList<headTrackInfo_s> headTrackList;

// Ties a definition key to the bits it controls. The readers loop over tables of these, so a new
// key needs only a new row.
struct flagKey_t {
    const char *key;
    uint32_t bit;
};

// In the order the definition is read.
constexpr flagKey_t clipFlagKeys[] = {
    {"clipFlag.edges", CF_CLIPEDGES},
    {"clipFlag.ignoreBlockers", CF_IGNOREBLOCKERS},
    {"clipFlag.dropOff", CF_DROPOFF},
    {"clipFlag.noEnterWater", CF_NOENTERWATER},
    {"clipFlag.noExitWater", CF_NOEXITWATER},
    {"clipFlag.noClipStatics", CF_NOCLIPSTATICS},
    {"clipFlag.noClipActors", CF_NOCLIPACTORS},
    {"clipFlag.walkWalls", CF_WALKWALLS},
    {"clipFlag.collideFloors", CF_COLLIDEFLOORS},
    {"clipFlag.hitScan", CF_HITSCAN},
    {"clipFlag.allowClimb", CF_ALLOWCLIMB},
    {"clipFlag.allowCrawl", CF_ALLOWCRAWL},
    {"clipFlag.noStepDown", CF_NOSTEPDOWN},
    {"clipFlag.noSlopeStep", CF_NOSLOPESTEP},
    {"clipFlag.collideHeight", CF_COLLIDEHEIGHT},
    {"clipFlag.collideCorpses", CF_COLLIDECORPSES},
    {"clipFlag.noExitWalls", CF_NOEXITWALLS},
    {"clipFlag.noCollideFunction", CF_NOCOLLIDEFUNC},
    {"clipFlag.noFloorAdjust", CF_NOFLOORADJUST},
    {"clipFlag.noCeilingAdjust", CF_NOCEILINGADJUST},
    {"clipFlag.collideWater", CF_COLLIDEWATER},
    {"clipFlag.useWallRadius", CF_USEWALLRADIUS},
    {"clipFlag.collideTriggers", CF_COLLIDETRIGGERS},
    {"clipFlag.standOnObjects", CF_STANDONOBJECTS},
    {"clipFlag.greaseSlideObjects", CF_GREASESLIDEOBJECTS},
    {"clipFlag.allowRestrictedAreas", CF_ALLOWRESTRICTEDAREAS},
};

// Some of these bits, such as AF_CASTSHADOW and AF_NOBLOOD, can also come from a record's spawn
// flags in SetSpawnParams. Both sources OR them in, so a bit given here cannot be switched off by
// the map.
constexpr flagKey_t actorFlagKeys[] = {
    {"flags.castShadow", AF_CASTSHADOW},
    {"flags.avoidWater", AF_AVOIDWATER},
    {"flags.stayInWater", AF_STAYINWATER},
    {"flags.removeOnCompletion", AF_REMOVEONCOMPLETION},
    {"flags.noBlood", AF_NOBLOOD},
    {"flags.seeTargetInWater", AF_FLOATINWATERONDEATH},
    {"flags.alignToFloor", AF_ALIGNTOFLOOR},
    {"flags.hidden", AF_HIDDEN},
    {"flags.noDraw", AF_NODRAW},
    {"flags.fullVolume", AF_FULLVOLUME},
    {"flags.canBeTouched", AF_CANBETOUCHED},
    {"flags.alwaysActive", AF_ALWAYSACTIVE},
    {"flags.allowTinyEnemyCheat", AF_ALLOWTINYENEMYCHEAT},
    {"flags.noMovement", AF_NOMOVEMENT},
};

// The bits of a single head node. Each node has an entry of its own, and its true keys are
// combined into one word.
constexpr flagKey_t headNodeKeys[] = {
    {"reverseConcat", HTF_REVERSECONCAT}, {"turnFlipDir", HTF_TURNFLIPDIR}, {"turnAxis_X", HTF_TURNAXIS_X},
    {"turnAxis_Y", HTF_TURNAXIS_Y},       {"turnAxis_Z", HTF_TURNAXIS_Z},   {"tiltFlipDir", HTF_TILTFLIPDIR},
    {"tiltAxis_X", HTF_TILTAXIS_X},       {"tiltAxis_Y", HTF_TILTAXIS_Y},   {"tiltAxis_Z", HTF_TILTAXIS_Z},
};

// The key's value in degrees as radians; 0 when it is missing.
float Radians(const zanDict &block, const char *key) {
    float degrees = 0.0f;
    block.GetFloat(key, degrees, 0.0f);
    return zanMath::Deg2Rad(degrees);
}

// Each name in nodeInfo is looked up as another entry of the same definition file. The info must
// be new: nodeFlags is appended to, not cleared, so filling one info twice would list its nodes
// twice.
void ReadHeadTrack(headTrackInfo_s &info, const zanDict &block, const zanDefManager &file) {
    block.GetFloat("eyeHeight", info.eyeHeight, 0.0f);
    // The file's value is scaled once, here: 5 becomes 51.2, and a missing key stays 0.
    info.eyeHeight *= 10.24f;
    info.turnOffset = Radians(block, "turnOffset");
    info.maxTurn = Radians(block, "maxTurn");
    info.maxTurnSpeed = Radians(block, "maxTurnSpeed");
    info.minLookUp = Radians(block, "minLookUp");
    info.minLookDown = Radians(block, "minLookDown");
    info.minLookSpeed = Radians(block, "minLookSpeed");
    block.GetInt("minHeadNode", info.minHeadNode, 0);
    block.GetInt("maxHeadNode", info.maxHeadNode, 0);
    block.GetFloat("bigHeadScale", info.bigHeadScale, 0.0f);
    zanArray<zanStr> nodes;
    block.GetStringList("nodeInfo", nodes);
    for (unsigned i = 0; i < nodes.Length(); i++) {
        // A name without an entry still pushes a 0 word, so nodeFlags keeps one word per listed
        // name and its indices match the list.
        uint32_t bits = 0;
        if (const zanDict *node = file.GetEntry(nodes[i])) {
            for (const flagKey_t &k : headNodeKeys) {
                if (node->GetBool(k.key)) {
                    bits |= k.bit;
                }
            }
        }
        info.nodeFlags.Push(bits);
    }
}

} // namespace

// Actors keep plain pointers into this list and nothing here resets them, so it may run only when
// no actor will read its head-track parameters again.
void zanGameActors::FreeHeadTracks() {
    headTrackList.DeleteAll();
}

ZAN_DEFINE_CLASS(zanActor, zanWorldObject);

// The destructor ends with this call, so a deleted actor does not go on holding either object.
void zanActor::ReleaseReferences() {
    SwapReference(headTrackTarget, nullptr);
    SwapReference(activator, nullptr);
}

// Depends on SetupHeadTrack having found parameters; a target refused here is not remembered for
// later. With parameters present, null clears the current target.
void zanActor::SetHeadTrackTarget(zanWorldObject *object) {
    // An actor without head tracking follows nothing and so holds nothing.
    if (head.headTrackInfo == nullptr) {
        return;
    }
    SwapReference(headTrackTarget, object);
}

void zanActor::SetActivator(zanWorldObject *object) {
    SwapReference(activator, object);
}

// The first render model stays: while one exists, later calls return at once, so whoever calls
// first decides what the actor looks like.
void zanActor::SetModel(const zanStr &model, const zanStr &animation) {
    if (renderModel != nullptr) {
        return;
    }
    // CompareCase returns true when the texts differ, hence the negation. The match is exact, so
    // "_Morph" would select the ordinary class.
    const bool morph = !zanStr::CompareCase(animation.c_str(), "_morph");
    const char *className = morph ? "zanRenderModelMorph" : "zanRenderModel";
    zanObject *object = zanObject::Create(className);
    if (object == nullptr) {
        // The actor then simply has no model, a state that ModelValid, AnimBlock, ModelName and
        // RemoveModelTrails each test for.
        return;
    }
    // A class of that name that is no render model would be posed and drawn as one.
    if (!object->InstanceOf(&zanRenderModel::info)) {
        // renderModel is still null at this point, so a later SetModel call can try again.
        delete object;
        return;
    }
    // Stored before its SetModel runs: the first animation it starts looks itself up through it.
    renderModel = static_cast<zanRenderModel *>(object);
    renderModel->owner = this;
    renderModel->SetModel(model, animation);
}

bool zanActor::ModelValid() const {
    return renderModel != nullptr && renderModel->model && renderModel->model->IsValid();
}

animBlock_s *zanActor::AnimBlock() const {
    return renderModel != nullptr ? renderModel->animBlock : nullptr;
}

// Gives null, not "", when there is no model. The text belongs to the model's path string and must
// be copied to outlive it.
const char *zanActor::ModelName() const {
    return (renderModel != nullptr && renderModel->model) ? renderModel->model->path.c_str() : nullptr;
}

void zanActor::RemoveModelTrails() {
    if (renderModel != nullptr) {
        renderModel->RemoveTrailEffect();
    }
}

zanActor::zanActor() : zanActor(kind_t::plain) {
}

// The base constructors receive this before the actor's own members are constructed, so they may
// store the pointer but must not reach those members through it.
zanActor::zanActor(kind_t kind) : zanWorldObject(kind, this), zanAnimOwner(this, this) {
    // Only actors that spawn without a definition keep these: Spawn reads the definition's.
    mass = 10.24f;
    radius = 40.96f;
    height = 76.8f;
    friction = 0.5f;
    gravity = 0.0f;
    // Created once here and deleted in the destructor, so PrintInfo can use it without a null
    // test.
    animState = new zanAnimState;
    animState->owner = this;
}

zanActor::~zanActor() {
    // Remove deletes the render model; an actor deleted without it must not leak the model.
    if (renderModel != nullptr) {
        renderModel->Destroy();
        delete renderModel;
        renderModel = nullptr;
    }
    // The same for the script object: its instance would outlive the actor.
    if (scriptObject != nullptr) {
        scriptObject->Destroy();
        delete scriptObject;
        scriptObject = nullptr;
    }
    // Deleted without a Destroy call, unlike the two objects above. No test is needed because
    // delete ignores null.
    delete removedScriptObject;
    removedScriptObject = nullptr;
    delete animState;
    // From here on BaseOffset returns 0 instead of reading the deleted state.
    animState = nullptr;
    ReleaseReferences();
}

float zanActor::BaseOffset() const {
    return animState != nullptr ? animState->baseOffset : 0.0f;
}

void zanActor::OnRemove() {
    zanWorldObject::OnRemove();
}

void zanActor::PrintInfo(FILE *file) {
    zanWorldObject::PrintInfo(file);
    fprintf(file, "stepHeight = %f\n", static_cast<double>(stepHeight));
    fprintf(file, "health = %i\n", health);
    fprintf(file, "gameTicks = %i\n", gameTicks);
    fprintf(file, "defType = %i\n", defType);
    // Printed as signed decimal, like clipFlags below, so a word with bit 31 set shows as a
    // negative number.
    fprintf(file, "flags = %i\n", static_cast<int>(flags));
    fprintf(file, "triggerDelay = %f\n", static_cast<double>(triggerDelay));
    fprintf(file, "animSpeed = %f\n", static_cast<double>(animSpeed));
    fprintf(file, "clipFlags = %i\n", static_cast<int>(clipFlags));
    fprintf(file, "modelVariation = %i\n", modelVariation);
    fprintf(file, "baseHeight = %f\n", static_cast<double>(baseHeight));
    fprintf(file, "spawnFlags1 = %i\n", spawnFlags1);
    fprintf(file, "spawnFlags2 = %i\n", spawnFlags2);
    fprintf(file, "spawnFlags3 = %i\n", spawnFlags3);
    for (int i = 0; i < NUM_SPAWN_PARAMS; i++) {
        fprintf(file, "spawnParams%i = %i\n", i, spawnParams[i]);
    }
    fprintf(file, "headTrackBlend = %f\n", static_cast<double>(head.headTrackBlend));
    fprintf(file, "headTurnAngle = %f\n", static_cast<double>(head.headTurnAngle));
    fprintf(file, "headTiltAngle = %f\n", static_cast<double>(head.headTiltAngle));
    fprintf(file, "headTrackTarget = 0x%p\n", static_cast<void *>(headTrackTarget));
    fprintf(file, "qLerpRotation = %s\n", qLerpRotation.ToString().c_str());
    fprintf(file, "qGroundRotation = %s\n", qGroundRotation.ToString().c_str());
    fprintf(file, "bTriggering = %i\n", bTriggering ? 1 : 0);
    fprintf(file, "activator = 0x%p\n", static_cast<void *>(activator));
    // For an actor spawned from a definition this is the squared range: the default of 4096 prints
    // as 16777216.000000.
    fprintf(file, "sleepRange = %f\n", static_cast<double>(sleepRange));
    fprintf(file, "on ground = %i\n", OnGround() ? 1 : 0);
    animState->PrintInfo(file);
}

// The qualified call goes straight to zanGameObject's version, passing over any override in a
// class between the two.
void zanActor::PlaySound(const zanStr &name) {
    zanGameObject::PlaySound(name);
}

void zanActor::ReadDefinitionFloat(const char *key, float &out, float defaultValue) const {
    // Written before the test, so an actor without a definition gets the default too and the
    // caller's old value is not kept.
    out = defaultValue;
    // The definition file's block refuses a value that is not a finite number, keeping the
    // default, with a warning naming the file, the entry and the key.
    if (definition != nullptr) {
        definition->GetFloat(key, out, defaultValue);
    }
}

void zanActor::Spawn() {
    zanWorldObject::Spawn();
    gameTicks = 0;
    vVelocity = zanVec3(0.0f, 0.0f, 0.0f);
    if (definition != nullptr) {
        // Each getter stores its default first: a missing key gives the default, not the
        // constructor's value.
        ReadDefinitionFloat("radius", radius, 10.24f);
        ReadDefinitionFloat("height", height, 10.24f);
        ReadDefinitionFloat("stepHeight", stepHeight, 16.0f);
        ReadDefinitionFloat("wallRadius", wallRadius, 5.12f);
        ReadDefinitionFloat("mass", mass, 10.24f);
        ReadDefinitionFloat("friction", friction, 0.5f);
        ReadDefinitionFloat("airFriction", airFriction, 1.0f);
        ReadDefinitionFloat("waterFriction", waterFriction, 0.5f);
        ReadDefinitionFloat("gravity", gravity, 0.0f);
        ReadDefinitionFloat("bounceDamp", bounceDamp, 0.0f);
        ReadDefinitionFloat("animSpeed", animSpeed, 4.0f);
        ReadDefinitionFloat("sleepRange", sleepRange, 4096.0f);
        definition->GetInt("health", health, 100);
        definition->GetInt("impactType", impactType, 0);
        definition->GetInt("modelVariation", modelVariation, 0);
        // From here on the field holds the square, to be compared with squared distances: 4096
        // becomes 16777216. The plain value is read again just above on each Spawn, so spawning
        // twice does not square it twice.
        sleepRange *= sleepRange;
        SetFlagsFromDefinition();
        zanStr scriptClass;
        if (definition->GetString("scriptClass", scriptClass)) {
            ConstructScriptObject(scriptClass);
        }
        InitFootSteps();
        // Map actors arrive here from the factory before the loader stores their record, so the
        // definition's model comes first and wins over the map's.
        if (mapActor == nullptr) {
            zanStr model;
            zanStr animation;
            if (definition->GetString("initialModel", model)) {
                definition->GetString("initialAnim", animation);
                SetModel(model, animation);
            }
            // Read into a local so that a missing key leaves vScale as it was.
            zanVec3 scale;
            if (definition->GetVector("initialScale", scale)) {
                vScale = scale;
            }
        }
    }
    if (scriptObject != nullptr) {
        // Called once the definition's values, flags, foot steps and model are in, so the script
        // meets a configured actor. baseHeight is taken afterwards and so follows a height changed
        // during this call; head tracking is set up only later.
        scriptObject->CallFunction(zanScriptObject::SCB_ONSPAWN);
    }
    baseHeight = height;
    // Roll is left to Tick, which rebuilds the rotation with it.
    qRotation = zanQuat(yaw, zanVec3::vecUp) * zanQuat(pitch, zanVec3::vecRight);
    SetupHeadTrack();
}

// Must run before SetSpawnParams. A definition without clipFlag.walkWalls clears CF_WALKWALLS, so
// in the reverse order the bit added from the map record would be lost.
void zanActor::SetFlagsFromDefinition() {
    if (definition == nullptr) {
        return;
    }
    // Every keyed clip bit follows its key, absent meaning clear; the unkeyed bits stay.
    for (const flagKey_t &k : clipFlagKeys) {
        if (definition->GetBool(k.key)) {
            clipFlags |= k.bit;
        } else {
            clipFlags &= ~k.bit;
        }
    }
    // Actor flags are only ever added: a zero or absent key keeps what another source set.
    for (const flagKey_t &k : actorFlagKeys) {
        if (definition->GetBool(k.key)) {
            flags |= k.bit;
        }
    }
}

// Expects yaw to be set already, since the box is turned by it, and the world to exist, since the
// actor's reach is registered there. A null record changes nothing.
void zanActor::SetSpawnParams(mapActor_t *record) {
    if (record == nullptr) {
        return;
    }
    vScale = zanVec3(record->scale[0], record->scale[1], record->scale[2]);
    modelVariation = record->modelVariation;

    // The record's box turns with the transpose of the yaw's rotation, each row scaled by the
    // placement's scale on that axis.
    const zanMatrix turn(zanQuat(yaw, zanVec3::vecUp));
    zanMatrix placed;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            // Rows are four elements apart and the swapped indices make the transpose. For r = 1
            // and c = 2, placed[6] takes turn[9] times scale[1].
            placed[4 * r + c] = turn[4 * c + r] * record->scale[r];
        }
    }
    const zanBound box(zanVec3(record->bounds[0], record->bounds[1], record->bounds[2]),
                       zanVec3(record->bounds[3], record->bounds[4], record->bounds[5]));
    bound = box * placed;
    // Has to follow the assignment of bound, or the buckets would go on working with the actor's
    // earlier extent.
    zanGame::cWorld->actorBuckets.SetReach(*this, bound);

    // The record's values replace the definition's without any test, so a 0 in the record wins as
    // well. Values not copied here, such as mass, friction and gravity, stay as Spawn left them.
    radius = record->radius;
    wallRadius = record->wallRadius;
    height = record->height;
    stepHeight = record->stepHeight;
    health = record->health;
    spawnFlags1 = record->spawnFlags1;
    spawnFlags2 = record->spawnFlags2;
    spawnFlags3 = record->spawnFlags3;

    // Elements 6 and 7 take the bytes at +139 and +138, in that order.
    spawnParams[0] = record->targetTID;
    spawnParams[1] = record->spawnParam1;
    spawnParams[2] = record->health;
    spawnParams[3] = record->spawnParam3;
    spawnParams[4] = record->spawnParam4;
    spawnParams[5] = record->spawnParam5;
    spawnParams[6] = record->spawnParam6;
    spawnParams[7] = record->spawnParam7;
    // Spawn took baseHeight from the definition's height; it is renewed here to agree with the
    // height just copied.
    baseHeight = record->height;

    // Bits are only ever added.
    const uint32_t f1 = static_cast<uint32_t>(spawnFlags1);
    const uint32_t f2 = static_cast<uint32_t>(spawnFlags2);
    if (f1 & SF1_SOLID) {
        flags |= AF_SOLID;
    }
    if (f1 & SF1_SNAPTOFLOOR) {
        flags |= AF_SNAPTOFLOOR;
    }
    if (f1 & SF1_CASTSHADOW) {
        flags |= AF_CASTSHADOW;
    }
    if (f1 & SF1_TRIGGERSTUFF) {
        // One spawn bit sets two flags, so such an actor gets AF_STAYINWATER even when its
        // definition lacks flags.stayInWater.
        flags |= AF_TRIGGERSTUFF | AF_STAYINWATER;
    }
    if (f1 & SF1_STATIONARY) {
        flags |= AF_STATIONARY;
    }
    if (f1 & SF1_AVOIDWATER) {
        flags |= AF_AVOIDWATER;
    }
    if (f1 & SF1_WALKWALLS) {
        clipFlags |= CF_WALKWALLS;
    }
    if (f2 & SF2_NOBLOOD) {
        flags |= AF_NOBLOOD;
    }
    if (f2 & SF2_REMOVEONCOMPLETION) {
        flags |= AF_REMOVEONCOMPLETION;
    }
}

// Looks up the block named by footStepSound and copies one sound name per surface number, so
// playing a step needs no lookup. If the key or the block is missing, the names stay as they were.
void zanActor::InitFootSteps() {
    zanStr name;
    if (definition == nullptr || zanGame::cLocal == nullptr ||
        !definition->GetString("footStepSound", name)) {
        return;
    }
    const zanDict *block = zanGame::cLocal->Defs().defFootstepInfo.GetEntry(name);
    if (block == nullptr) {
        return;
    }
    for (int i = 0; i < NUM_FOOTSTEP_SOUNDS; i++) {
        // Room for "surface_", seven digits and the terminating zero.
        char key[16];
        snprintf(key, sizeof(key), "surface_%i", i);
        // The result is ignored: a surface without a sound is allowed, and PlayFootStepSound then
        // falls back on surface_0.
        block->GetString(key, footStepSounds[i]);
    }
}

// The area's footstep type selects the sound, and an empty name falls back on entry 0. A type
// outside the table, or an actor in no sector, plays nothing at all.
void zanActor::PlayFootStepSound() {
    if (sector == nullptr) {
        return;
    }
    const unsigned kind = sector->area->footstepType;
    if (kind >= NUM_FOOTSTEP_SOUNDS) {
        return;
    }
    if (!footStepSounds[kind].IsEmpty()) {
        PlaySound(footStepSounds[kind]);
    } else if (!footStepSounds[0].IsEmpty()) {
        PlaySound(footStepSounds[0]);
    }
}

// Looks in the shared list first and reads the definition file only for a name not yet there. A
// name the file lacks is not stored, so the next actor using it searches again.
void zanActor::SetupHeadTrack() {
    zanStr name;
    if (definition == nullptr || !definition->GetString("headTrackDefinition", name)) {
        return;
    }
    // The cache keeps 511 characters of a name: a longer one would never be found again, and
    // every actor naming it would add a node and read the file anew.
    if (name.Length() > zanHashList<headTrackInfo_s>::MAX_NAME_LENGTH) {
        // The precision of 64 keeps the warning short, as the name is known to be longer than that
        // here.
        zan::cLog->Warning("zanActor::SetupHeadTrack: the name %.64s... is too long\n", name.c_str());
        head.headTrackInfo = nullptr;
        return;
    }
    if (zanHashList<headTrackInfo_s>::hashKey_t *node = headTrackList.Find(name.c_str())) {
        // Points into the list's own node, so the node must stay in place for as long as this
        // actor uses it.
        head.headTrackInfo = &node->data;
        return;
    }
    head.headTrackInfo = nullptr;
    if (zanGame::cLocal == nullptr) {
        return;
    }
    const zanDefManager &file = zanGame::cLocal->Defs().defHeadTrackInfo;
    const zanDict *block = file.GetEntry(name);
    if (block == nullptr) {
        return;
    }
    // Added only once the block is known to exist; otherwise a failed lookup would leave an
    // unfilled node that later actors would find and use.
    head.headTrackInfo = headTrackList.Add(name.c_str(), zan::hb_static);
    head.headTrackInfo->name = name;
    ReadHeadTrack(*head.headTrackInfo, *block, file);
}

int zanActor::TID() const {
    return mapActor != nullptr ? mapActor->TID : -1;
}

// The unsigned cast lets one comparison catch both ends: an index of -1 becomes 4294967295 and is
// refused. A parameter may itself hold -1, so that result alone does not prove a bad index.
int16_t zanActor::SpawnParams(int i) const {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(NUM_SPAWN_PARAMS)) {
        return -1;
    }
    return spawnParams[i];
}

// Progress is kept by a record's index in the world's array. A record outside that array has no
// such index, so the range is tested before the subtraction.
bool zanActor::IsPersistentMarked() const {
    const zanWorld *world = zanGame::cWorld;
    if (mapActor == nullptr || world == nullptr || zanGame::cLocal == nullptr ||
        world->mapActors == nullptr || mapActor < world->mapActors ||
        mapActor >= world->mapActors + world->numMapActors) {
        return false;
    }
    // The pointer difference counts records, not bytes: a record at mapActors + 5 gives index 5.
    return zanGame::cLocal->Progress().ActorMarked(static_cast<int>(mapActor - world->mapActors));
}

int zanActor::GetWaterLevel() {
    // Shallow water never counts as water for an actor.
    if (sector != nullptr && (sector->area->flags & AAF_SHALLOWWATER)) {
        return WLT_INVALID;
    }
    return zanWorldObject::GetWaterLevel();
}

const char *zanActor::DefinitionOrigin() const {
    return definition != nullptr ? definition->GetOrigin().c_str() : nullptr;
}

// The owner is set before Construct, so it is already known while the script instance is being
// built. If Create fails the actor goes on without a script, and Spawn skips the callback.
void zanActor::ConstructScriptObject(const zanStr &className) {
    scriptObject = zanScriptObject::Create(zanScriptObject::SO_ACTOR);
    if (scriptObject == nullptr) {
        return;
    }
    scriptObject->SetOwner(this);
    scriptObject->Construct(className, DefinitionOrigin());
}

// The InstanceOf test is what makes the cast below valid. On false, health is left untouched, so
// callers must check the result before using it.
bool zanGameActors::Health(const zanGameObject *object, int &health) {
    if (object == nullptr || !object->InstanceOf(&zanActor::info)) {
        return false;
    }
    health = static_cast<const zanActor *>(object)->health;
    return true;
}

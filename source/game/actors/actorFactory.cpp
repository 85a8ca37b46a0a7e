// The actor factory. It keeps no state: every path asks the object list for an object of the
// class, checks that the object is the kind the caller will treat it as, gives it its definition,
// place, yaw, type and sector, and spawns it.
#include "game/actors/actorFactoryLocal.h"

#include "core/defManager.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "math/angle.h"

namespace {

// The number of the named block of a numbered table: the manager stores it on the node its name
// finds, which only a subclass may name. -1 when no block has the name.
class blockNumbers_t : public zanIndexDefManager {
  public:
    static int Of(const zanIndexDefManager &table, const char *name) {
        const zanHashList<zanDict> zanDefManager::*entries = &blockNumbers_t::entries;
        const zanHashList<zanDict>::hashKey_t *node = (table.*entries).Find(name);
        return node != nullptr ? node->index : -1;
    }
};

class zanActorFactoryLocal : public zanActorFactory {
  public:
    using zanActorFactory::Spawn;

    zanWorldObject *Construct(const char *className, zanDict *definition, int type, float x, float y, float z,
                              float yaw, int sector) override {
        return Make(className, zanWorldObject::info, definition, type, x, y, z, yaw, sector);
    }

    zanWorldObject *Spawn(int type, float x, float y, float z, float yaw, int sector) override {
        zanDict *definition = zanGame::cLocal->Defs().defActors.GetEntry(type);
        // The player start is the player's body, with or without a definition of its own.
        const zanStr className =
            definition == nullptr && type == 0 ? zanStr("zanPuppet") : ClassOf(definition);
        return Make(className.c_str(), zanActor::info, definition, type, x, y, z, yaw, sector);
    }

    zanWorldObject *Spawn(const char *name, float x, float y, float z, float yaw, int sector) override {
        const zanIndexDefManager &actors = zanGame::cLocal->Defs().defActors;
        zanDict *definition = actors.GetEntry(name);
        const int type = definition != nullptr ? blockNumbers_t::Of(actors, name) : -1;
        return Make(ClassOf(definition).c_str(), zanActor::info, definition, type, x, y, z, yaw, sector);
    }

    zanWorldObject *SpawnMapActor(mapActor_t *record, const char *model, const char *animation) override {
        zanWorldObject *object = Spawn(record->type, record->origin[0], record->origin[1], record->origin[2],
                                       record->yaw, record->sector);
        if (object == nullptr) {
            return nullptr;
        }
        zanActor *actor = static_cast<zanActor *>(object);
        actor->SetSpawnParams(record);
        actor->mapActor = record;
        if (model != nullptr && model[0] != '\0') {
            actor->SetModel(model, animation != nullptr ? animation : "");
        }
        return actor;
    }

  private:
    static zanStr ClassOf(const zanDict *definition) {
        zanStr className = "zanActor";
        if (definition != nullptr) {
            definition->GetString("classname", className);
        }
        return className;
    }

    // The common tail. The class name comes from data and may name any registered class; an
    // object of another kind would have actor fields written into it and be spawned as one.
    static zanWorldObject *Make(const char *className, const zanRTTI &kind, zanDict *definition, int type,
                                float x, float y, float z, float yaw, int sector) {
        zanGameObject *object = zanGame::cLocal->Objects().ConstructObject(className);
        if (object == nullptr) {
            return nullptr;
        }
        if (!object->InstanceOf(&kind)) {
            zan::cLog->Warning("zanActorFactory: class \"%s\" (type %i) is not a %s; nothing spawned\n",
                               className, type, kind.name);
            delete object;
            return nullptr;
        }
        zanWorldObject *spawned = static_cast<zanWorldObject *>(object);
        if (spawned->InstanceOf(&zanActor::info)) {
            zanActor *actor = static_cast<zanActor *>(spawned);
            actor->definition = definition;
            actor->defType = type;
        }
        spawned->vOrigin = zanVec3(x, y, z);
        spawned->yaw = zanAngle::Normalize(yaw);
        // The index comes from a map record or a script: the index form ignores one outside the
        // world's sectors.
        if (sector >= 0) {
            spawned->SetSector(static_cast<unsigned>(sector));
        }
        spawned->Spawn();
        return spawned;
    }
};

zanActorFactoryLocal actorFactoryLocal;

} // namespace

zanActorFactory &zanGameActors::ActorFactory() {
    return actorFactoryLocal;
}

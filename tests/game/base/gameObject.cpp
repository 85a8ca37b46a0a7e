/*
 * Follows a game object from Spawn through Remove to OnRemove, and checks its target references,
 * sounds and printed fields on the way. Spawn resets the object, gives it the next ID and links it
 * at the front of the game's list. Remove only marks it stale, and it is ready to go once no
 * reference to it is left. The list, the sound manager and the lookup table are global, so
 * TearDown puts them back. The objects are locals of their tests, so nothing here deletes them.
 */
#include "game/base/gameObject.h"

#include "framework/zstring.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/base/soundShader.h"

#include "support/recordingSounds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The base is abstract, so the tests need a concrete object. It registers no type of its own, and
// PrintInfo therefore names its class zanGameObject.
class zanTestThing : public zanGameObject {
  public:
    void Tick() override { ticks++; }
    int ticks = 0;
};

// The game's list is global: every test leaves it as it found it.
class GameObject : public ::testing::Test {
  protected:
    void TearDown() override {
        zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
        // The list is a ring that ends at its own head: it is empty once Next leads back to the
        // head. Next is read afresh each time because Remove takes that link out.
        while (list.Next() != &list) {
            list.Next()->Remove();
        }
        // The recording manager is a local of its test and gone by now, so the global pointer must
        // not keep its address.
        zanGame::cSoundShaders = nullptr;
        zanGame::cLocal->Defs().soundLookup.Empty();
    }

    static std::vector<zanGameObject *> ListOrder() {
        std::vector<zanGameObject *> order;
        zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
        for (zanLinklist<zanGameObject> *n = list.Next(); n != &list; n = n->Next()) {
            order.push_back(n->Owner());
        }
        return order;
    }
};

TEST_F(GameObject, TheClassIsAbstractUnderzanObject) {
    const zanRTTI *record = zanObject::Get("zanGameObject");
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(&zanObject::info, record->parent);
    // The type has a record and can be looked up by name, but Create answers null because there is
    // no object to make.
    EXPECT_EQ(nullptr, zanObject::Create("zanGameObject"));
}

TEST_F(GameObject, SpawnGivesRisingIDsAndLinksTheNewestFirst) {
    zanTestThing first;
    zanTestThing second;
    zanTestThing third;
    first.Spawn();
    second.Spawn();
    third.Spawn();
    EXPECT_EQ(first.objID + 1, second.objID);
    EXPECT_EQ(second.objID + 1, third.objID);
    // The static id holds the last ID handed out, not the next free one.
    EXPECT_EQ(third.objID, zanGameObject::id);
    EXPECT_EQ((std::vector<zanGameObject *>{&third, &second, &first}), ListOrder());

    // A pooled object spawned again takes a new ID and moves to the front.
    first.Spawn();
    EXPECT_EQ(third.objID + 1, first.objID);
    EXPECT_EQ((std::vector<zanGameObject *>{&first, &third, &second}), ListOrder());
}

TEST_F(GameObject, SpawnResetsWhatAPooledObjectCarriesOver) {
    zanTestThing target;
    zanTestThing pooled;
    pooled.SetTarget(&target);
    pooled.AddRef();
    pooled.Remove();
    pooled.vScale = zanVec3(2.0f, 3.0f, 4.0f);
    pooled.Spawn();
    EXPECT_EQ(0, pooled.refCount);
    EXPECT_EQ(nullptr, pooled.target);
    // Spawn gives back the reference held on the old target as well; otherwise the target's count
    // would never fall to 0 and it could not be removed.
    EXPECT_EQ(0, target.refCount);
    EXPECT_FALSE(pooled.IsStale());
    EXPECT_EQ(1.0f, pooled.vScale.x);
    EXPECT_EQ(1.0f, pooled.vScale.y);
    EXPECT_EQ(1.0f, pooled.vScale.z);
}

TEST_F(GameObject, TargetReferencesAreCountedOnce) {
    zanTestThing a;
    zanTestThing b;
    {
        zanTestThing holder;
        holder.SetTarget(&a);
        // Setting the same target again must not count twice, because letting go of it later takes
        // back only one reference.
        holder.SetTarget(&a);
        EXPECT_EQ(1, a.refCount);
        holder.SetTarget(&b);
        EXPECT_EQ(0, a.refCount);
        EXPECT_EQ(1, b.refCount);
        EXPECT_EQ(&b, holder.Target());
    }
    // The destructor let go of b.
    EXPECT_EQ(0, b.refCount);
    // Dropping a reference at 0 leaves the count at 0; below that, the object would not be seen as
    // free of references.
    b.RemoveRef();
    EXPECT_EQ(0, b.refCount);
}

TEST_F(GameObject, RemovalNeedsTheStaleFlagAndNoReference) {
    zanTestThing target;
    zanTestThing thing;
    thing.Spawn();
    thing.SetTarget(&target);
    thing.AddRef();
    EXPECT_FALSE(thing.Removing());
    thing.Remove();
    EXPECT_TRUE(thing.IsStale());
    // Stale but still referenced: the AddRef above holds the removal back until RemoveRef brings
    // the count to 0.
    EXPECT_FALSE(thing.Removing());
    thing.RemoveRef();
    EXPECT_TRUE(thing.Removing());

    thing.OnRemove();
    EXPECT_TRUE(ListOrder().empty());
    // An unlinked node points to itself. OnRemove also releases the target, whose count returns to
    // 0.
    EXPECT_EQ(&thing.objectLink, thing.objectLink.Next());
    EXPECT_EQ(nullptr, thing.target);
    EXPECT_EQ(0, target.refCount);
}

TEST_F(GameObject, SoundsGoToTheShaderManagerAndLookupIDsAreBounded) {
    zanTestThing thing;
    thing.vOrigin = zanVec3(1.0f, 2.0f, 3.0f);
    // Without a manager nothing is played, and nothing breaks.
    thing.PlaySound("sounds/shaders/a.ksnd");

    zanTest::RecordingSounds shaders;
    zanGame::cSoundShaders = &shaders;
    zanGame::cLocal->Defs().soundLookup.Push("sounds/shaders/zero.ksnd");
    zanGame::cLocal->Defs().soundLookup.Push("sounds/shaders/one.ksnd");
    // The table has two entries, so only 0 and 1 play; -1, 2 and 100000 are ignored without
    // reading outside it.
    for (int index : {-1, 0, 1, 2, 100000}) {
        thing.PlaySoundWithLookupID(index);
    }
    EXPECT_EQ((std::vector<std::string>{"sounds/shaders/zero.ksnd", "sounds/shaders/one.ksnd"}),
              shaders.Names());
    const zanTest::RecordingSounds::play_t &last = shaders.plays.back();
    EXPECT_EQ(1.0f, last.volume);
    EXPECT_EQ(&thing, last.source);
    EXPECT_EQ(2.0f, last.origin.y);
    EXPECT_FALSE(last.positioned || last.steepRollOff);

    thing.StopSound();
    thing.StopLoopingSounds();
    EXPECT_EQ(std::vector<zanGameObject *>{&thing}, shaders.stopped);
    EXPECT_EQ(std::vector<zanGameObject *>{&thing}, shaders.stoppedLooping);
}

TEST_F(GameObject, PrintInfoWritesOneLinePerField) {
    zanTestThing thing;
    thing.Spawn();
    thing.vOrigin = zanVec3(1.0f, -2.0f, 0.5f);
    thing.yaw = 1.5f;
    thing.Remove();
    char *text = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&text, &size);
    ASSERT_NE(nullptr, file);
    thing.PrintInfo(file);
    // The memory stream's text and size are settled by closing it, so both are read only
    // afterwards. The buffer then belongs to the caller, hence the free below.
    fclose(file);
    // The null target goes through %p because its text depends on the C library. timeStamp and
    // objID come from the object, since they vary with what ran before.
    const std::string expected = std::string("classname = zanGameObject\n") +
                                 "vOrigin = " + thing.vOrigin.ToString().c_str() + "\n" +
                                 "vScale = " + thing.vScale.ToString().c_str() + "\n" +
                                 "yaw = 1.500000\npitch = 0.000000\nroll = 0.000000\n" + "target = 0x" +
                                 zanStr::Format("%p", static_cast<void *>(nullptr)) + "\n" +
                                 "timeStamp = " + std::to_string(thing.timeStamp) + "\n" + "refCount = 0\n" +
                                 "objID = " + std::to_string(thing.objID) + "\nbStale = 1\n";
    EXPECT_EQ(expected, std::string(text, size));
    free(text);
}

} // namespace

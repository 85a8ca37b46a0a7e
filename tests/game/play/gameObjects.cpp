#include "game/play/game.h"

#include "core/cmd.h"
#include "game/base/gameObject.h"
#include "game/base/objectList.h"
#include "game/base/playerInterface.h"
#include "math/matrix.h"
#include "math/quat.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<int> deleted;

class zanTestTicker : public zanGameObject {
  public:
    ~zanTestTicker() override { deleted.push_back(objID); }
    void Tick() override { ticks++; }
    int ticks = 0;
};

std::vector<zanGameObject *> ListOrder() {
    std::vector<zanGameObject *> order;
    zanLinklist<zanGameObject> &list = zanGame::cLocal->Objects().List();
    for (zanLinklist<zanGameObject> *n = list.Next(); n != &list; n = n->Next()) {
        order.push_back(n->Owner());
    }
    return order;
}

TEST(ObjectList, AStaleObjectStaysWhileReferencedAndGoesOnTheUpdateAfterItsRelease) {
    zanGameInterface &game = *zanGame::cLocal;
    deleted.clear();
    zanTestTicker *a = new zanTestTicker;
    zanTestTicker *b = new zanTestTicker;
    zanTestTicker *c = new zanTestTicker;
    a->Spawn();
    b->Spawn();
    c->Spawn();
    EXPECT_EQ(a->objID + 1, b->objID);
    const int bID = b->objID;
    const int cID = c->objID;

    b->AddRef();
    b->Remove();
    c->Remove();
    game.Objects().UpdateGameObjects();
    EXPECT_EQ(3, game.Objects().NumObjects());
    EXPECT_EQ(std::vector<int>{cID}, deleted); // the walk went on past the removed c
    EXPECT_EQ((std::vector<zanGameObject *>{b, a}), ListOrder());
    game.Objects().UpdateGameObjects();
    EXPECT_EQ(2, b->ticks);
    b->RemoveRef();
    game.Objects().UpdateGameObjects();
    EXPECT_EQ((std::vector<int>{cID, bID}), deleted);
    EXPECT_EQ(std::vector<zanGameObject *>{a}, ListOrder());

    // Clearing the list frees even a referenced target's holder; the referenced one is only
    // unlinked from the level, detached until it is let go.
    zanTestTicker held;
    held.Spawn();
    held.AddRef();
    a->SetTarget(&held);
    game.Objects().RemoveAllGameObjects();
    EXPECT_TRUE(ListOrder().empty());
    EXPECT_EQ(3u, deleted.size());
    EXPECT_EQ(1, held.refCount);
    EXPECT_TRUE(held.IsDetached());
    held.objectLink.Remove(); // a stack object: not the list's to free
}

// A level's end frees its objects; one a script still holds stays valid, detached, ticked no
// more, and is freed by the first update after its last reference goes, or at the game's end.
TEST(ObjectList, AnObjectHeldPastItsLevelIsFreedWithItsLastReferenceOrAtTheEnd) {
    zanGameObjectList &objects = zanGame::cLocal->Objects();
    deleted.clear();
    zanTestTicker *held = new zanTestTicker;
    zanTestTicker *kept = new zanTestTicker;
    zanTestTicker *loose = new zanTestTicker;
    held->Spawn();
    kept->Spawn();
    loose->Spawn();
    const int heldID = held->objID;
    const int keptID = kept->objID;
    const int looseID = loose->objID;
    held->AddRef();
    kept->AddRef();
    objects.RemoveAllGameObjects();
    EXPECT_EQ(std::vector<int>{looseID}, deleted) << "only the unreferenced one goes at once";
    EXPECT_TRUE(ListOrder().empty());
    EXPECT_TRUE(held->IsStale());
    EXPECT_TRUE(held->IsDetached());

    objects.UpdateGameObjects();
    EXPECT_EQ(0, held->ticks);
    EXPECT_EQ(1u, deleted.size());
    held->RemoveRef();
    objects.UpdateGameObjects();
    EXPECT_EQ(heldID, deleted.back());

    // The game's end frees what is still held: no script runs after it.
    objects.FreeAllDetachedObjects();
    EXPECT_EQ(keptID, deleted.back());
    EXPECT_EQ(3u, deleted.size());
}

TEST(ObjectList, FreezeTicksNothingButThePlayersBody) {
    zanGameInterface &game = *zanGame::cLocal;
    zanTestTicker *a = new zanTestTicker;
    a->Spawn();
    PrintCapture printed;
    zan::cCommands->Execute("freezeobjects");
    game.Objects().UpdateGameObjects();
    EXPECT_EQ(0, a->ticks);
    EXPECT_EQ(0, game.Objects().NumObjects());
    zan::cCommands->Execute("freezeobjects");
    game.Objects().UpdateGameObjects();
    EXPECT_EQ(1, a->ticks);
    game.Objects().RemoveAllGameObjects();
}

TEST(ObjectList, WithoutAPlayerTheStateDumpWarnsOutsideALevel) {
    PrintCapture printed;
    char *text = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&text, &size);
    ASSERT_NE(nullptr, file);
    zanGame::cLocal->PrintInfo(file);
    fclose(file);
    EXPECT_EQ(0u, size);
    free(text);
    EXPECT_EQ("zanGameLocal::PrintInfo: No level is loaded!\n", printed.Text());
}

} // namespace

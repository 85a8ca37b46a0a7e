#include "game/anim/animManager.h"

#include "core/qar/pakFile.h"
#include "framework/hashList.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/anim/anim.h"

#include <cstring>

namespace {

class zanAnimManagerLocal : public zanAnimManager {
  public:
    void Init() override {
        zanArray<zanStr> files;
        zan::cPakFiles->GetMatchingFiles(files, "anims/", FILEMATCH_CONTAINS, false);
        for (unsigned i = 0; i < files.Length(); i++) {
            Load(files[i].c_str());
        }
    }

    void Shutdown() override {
        // The blocks' arrays live outside the zone: their destructors give them back first.
        cache.DeleteAll();
        zanHeap::Purge(zan::hb_animation, __FILE__, __LINE__);
    }

    animBlock_s *Load(const char *path) override {
        if (path == nullptr) {
            return nullptr;
        }
        // A key holds 511 characters: a longer name would never match its cut key, and every
        // request for it would read the file again into a new node.
        if (strlen(path) > zanHashList<animBlock_s>::MAX_NAME_LENGTH) {
            zan::cLog->Warning("zanAnimManager::Load: the name %.64s... is too long\n", path);
            return nullptr;
        }
        if (zanHashList<animBlock_s>::hashKey_t *node = cache.Find(path)) {
            return &node->data;
        }
        // Cached before it is read, so that a file that fails is not read again.
        animBlock_s *block = cache.Add(path, zan::hb_animation);
        block->name = path;
        block->loaded = false;
        if (strstr(path, ".bin") == nullptr) {
            zan::cLog->Warning("zanAnimManager::Load(%s) - Unknown file format\n", path);
            return nullptr;
        }
        return LoadBinaryAnim(block, path, false) ? block : nullptr;
    }

  private:
    zanHashList<animBlock_s> cache;
};

zanAnimManagerLocal animManagerLocal;

} // namespace

zanAnimManager *zanGame::cAnimManager = nullptr;

zanAnimManager &zanGameAnim::Manager() {
    return animManagerLocal;
}

// The animation manager: every animation file the game reads, cached by path for the rest of
// the run, so that models set during play never reach the file system twice for one file; it
// also makes and frees each actor's animation player, which the actor's room cannot see. The
// start-up wiring installs it behind zanGame::cAnimManager.
//
//     animBlock_s *block = zanGame::cAnimManager->Load("anims/creature_anim.bin");
//     if (block != nullptr && block->loaded) { ... }
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

template <class T> class zanArray;
struct anim_s;
struct animBlock_s;
struct joint_s;

// The cache of animation files by path (case-sensitive); the reader and writer of their format
// are its static members, which tools use without the cache.
class zanAnimManager {
  public:
    virtual ~zanAnimManager() = default;
    // Loads every package file under "anims/" / releases every cached block.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // The cached block of the path, read on the first request. Null on the first request for a
    // file that does not read (a warning names it) and for a name of 512 characters or more;
    // later requests for a failed path get its empty block, whose loaded flag is clear.
    virtual animBlock_s *Load(const char *path) = 0;

    // Reads a file into the block, from the packages or (external) a plain path; false, with a
    // warning naming the file when it is damaged, and then the block holds no animations.
    static bool LoadBinaryAnim(animBlock_s *block, const char *path, bool external);
    // The same on the file's bytes; name is the file's, for the warning.
    static bool ParseBinaryAnim(animBlock_s *block, const unsigned char *data, size_t size, const char *name);
    // Writes the block, giving tracks only to the joints that move; false for a null block or a
    // file that cannot be written (the old file then stays).
    static bool SaveBinaryAnim(animBlock_s *block, const char *path);
    // The writer's track choice for one animation: per joint an index into the track lists, -1
    // for a joint that keeps its frame 0; the lists hold the moving joints' frame arrays.
    static void GenerateIndicesAndCount(anim_s *anim, zanArray<int16_t> &translationIndices,
                                        zanArray<int16_t> &rotationIndices,
                                        zanArray<zanArray<joint_s> *> &translationTracks,
                                        zanArray<zanArray<joint_s> *> &rotationTracks);
};

namespace zanGame {
extern zanAnimManager *cAnimManager;
} // namespace zanGame

namespace zanGameAnim {
// The one manager.
zanAnimManager &Manager();
} // namespace zanGameAnim

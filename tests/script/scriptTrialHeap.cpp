// The trial build's heap: nothing before it begins; then aligned blocks that do not overlap, a
// freed block given out again, the parent's blocks left alone, and a request past its space
// refused. The child's builds themselves are in scriptFiles.cpp's tests.
#include "script/scriptTrialHeap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Aligned(const void *block) {
    return reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t) == 0;
}

TEST(ScriptTrialHeap, GivesBlocksOnlyOnceBegunAndLeavesOtherBlocksAlone) {
    EXPECT_FALSE(zanScriptTrialHeap::Active());
    EXPECT_EQ(nullptr, zanScriptTrialHeap::Alloc(16));

    char *parents = static_cast<char *>(malloc(64));
    memset(parents, 'p', 64);
    ASSERT_TRUE(zanScriptTrialHeap::Begin());
    EXPECT_TRUE(zanScriptTrialHeap::Active());
    EXPECT_FALSE(zanScriptTrialHeap::Holds(parents));
    EXPECT_FALSE(zanScriptTrialHeap::Free(parents));
    EXPECT_EQ(std::string(64, 'p'), std::string(parents, 64));
    free(parents);

    // Each block filled whole with its own byte: an overlap or a short block shows as another's.
    const size_t sizes[] = {0, 1, 15, 16, 17, 100, 4096, 5000, 1 << 20};
    std::vector<char *> blocks;
    for (const size_t size : sizes) {
        char *block = static_cast<char *>(zanScriptTrialHeap::Alloc(size));
        ASSERT_NE(nullptr, block) << size;
        EXPECT_TRUE(Aligned(block)) << size;
        EXPECT_TRUE(zanScriptTrialHeap::Holds(block)) << size;
        memset(block, static_cast<int>(blocks.size()), size);
        blocks.push_back(block);
    }
    for (size_t i = 0; i < blocks.size(); i++) {
        EXPECT_EQ(std::string(sizes[i], static_cast<char>(i)), std::string(blocks[i], sizes[i])) << sizes[i];
    }

    EXPECT_TRUE(zanScriptTrialHeap::Free(blocks[5]));
    EXPECT_EQ(blocks[5], zanScriptTrialHeap::Alloc(90));
    EXPECT_EQ(nullptr, zanScriptTrialHeap::Alloc(SIZE_MAX / 2));
}

} // namespace

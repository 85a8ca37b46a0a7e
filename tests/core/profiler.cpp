/*
 * Checks that profile items file themselves in a set when constructed and leave it when destroyed,
 * that the set keeps creation order, and that lookup needs the whole name but ignores case.
 */
#include "core/profiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const zanProfilerSet &set) {
    std::vector<std::string> names;
    for (const zanProfileItem *item = set.First(); item != nullptr; item = item->GetNext()) {
        names.emplace_back(item->GetName());
    }
    return names;
}

TEST(Profiler, ItemsAreFiledByNameInTheOrderMadeAndLeaveWithTheirOwners) {
    // Declared before the items, so it is destroyed after them and is still there when they leave
    // it.
    zanProfilerSet set;
    EXPECT_TRUE(set.IsEmpty());
    zanProfileItem world("Draw World", set);
    auto fx = std::make_unique<zanProfileItem>("Draw Fx", set);
    zanProfileGPUItem post("Post Process", set);
    EXPECT_EQ((std::vector<std::string>{"Draw World", "Draw Fx", "Post Process"}), Names(set));
    EXPECT_EQ(&post, set.Find("post process"));
    EXPECT_EQ(nullptr, set.Find("Draw"));

    // Destroying the middle item must join its neighbours: the walk goes from "Draw World"
    // straight to "Post Process".
    fx.reset();
    EXPECT_EQ((std::vector<std::string>{"Draw World", "Post Process"}), Names(set));
    EXPECT_EQ(nullptr, set.Find("Draw Fx"));

    // No timer runs behind them yet.
    for (zanProfileItem *item :
         {static_cast<zanProfileItem *>(&world), static_cast<zanProfileItem *>(&post)}) {
        item->StartTimer();
        item->EndTimer();
        EXPECT_EQ(0.0f, item->GetMeasuredTime()) << item->GetName();
    }
    EXPECT_TRUE(zan::profiles.IsEmpty()) << "nothing of the engine files an item";
}

} // namespace

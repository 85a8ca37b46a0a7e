/*
 * Puts a fixed-size ring queue through filling, wrapping and draining. One slot stays unused, so a
 * capacity of 4 takes 3 entries, and a push beyond that returns false.
 */
#include "framework/queue.h"

#include "framework/zstring.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Queue, EntriesComeOutInOrderAcrossTheWrap) {
    zanQueue<int, 4> queue;
    int out = -1;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(-1, out);

    std::vector<int> popped;
    int next = 0;
    // Ten entries pass through four slots with at most two pending, so no push can fail.
    for (int round = 0; round < 5; round++) {
        EXPECT_TRUE(queue.Push(next++));
        EXPECT_TRUE(queue.Push(next++));
        while (queue.Pop(out)) {
            popped.push_back(out);
        }
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), popped);
}

TEST(Queue, AFullQueueDropsTheNewEntryAndWarns) {
    // Capacity 64 holds 63 entries; the 64th push must not make the 63 pending ones read as gone.
    PrintCapture printed;
    zanQueue<zanStr, 64> queue;
    for (int i = 0; i < 63; i++) {
        EXPECT_TRUE(queue.Push(zanStr(zanStr::Format("ach%d", i))));
    }
    EXPECT_EQ("", printed.Text());
    // A refused push is reported both by the result and by a printed warning that names the
    // method.
    EXPECT_FALSE(queue.Push(zanStr("dropped")));
    EXPECT_NE(std::string::npos, printed.Text().find("zanQueue::Push")) << printed.Text();
    EXPECT_FALSE(queue.IsEmpty());

    zanStr out;
    for (int i = 0; i < 63; i++) {
        ASSERT_TRUE(queue.Pop(out)) << i;
        EXPECT_STREQ(zanStr::Format("ach%d", i), out.c_str());
    }
    EXPECT_TRUE(queue.IsEmpty());
    // Draining frees the slots, so a queue that was once full takes entries again.
    EXPECT_TRUE(queue.Push(zanStr("after")));
}

/*
 * Checks that the user message queue hands texts out oldest first, turns new ones away when full,
 * and loses or repeats none when several threads post at once. The queue is shared by the whole
 * process, so the tests leave it empty.
 */
#include "gp/system/UserMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace MV::GP;

TEST(UserMessageQueue, OldestFirstAndBounded) {
    std::u16string text;
    // Drops whatever earlier code left behind, since the count below assumes an empty queue.
    while (TakeUserMessage(text)) {
    }
    ASSERT_TRUE(QueueUserMessage(u"one"));
    ASSERT_TRUE(QueueUserMessage(u"two"));
    ASSERT_TRUE(TakeUserMessage(text));
    EXPECT_EQ(text, u"one");
    // "two" is still queued, so counting from 1 fills the queue exactly.
    for (std::size_t i = 1; i < kMaxUserMessages; ++i)
        ASSERT_TRUE(QueueUserMessage(u"more"));
    EXPECT_FALSE(QueueUserMessage(u"lost"));
    ASSERT_TRUE(TakeUserMessage(text));
    EXPECT_EQ(text, u"two");
    while (TakeUserMessage(text))
        EXPECT_EQ(text, u"more");
}

TEST(UserMessagesThreads, EveryPostedMessageIsTakenOnceInPostingOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                // A full queue turns the message away; the poster tries again once the reader has taken some.
                while (!QueueUserMessage(std::u16string(1, char16_t(u'A' + t)) + char16_t(i)))
                    std::this_thread::yield();
        });
    // The first unit of a message names its thread, the second its running number. Order is
    // promised only within one thread, so each has its own counter.
    std::vector<int> next(kThreads, 0);
    int taken = 0;
    std::u16string text;
    // The reader takes messages while the posters still run; joining them first could wait for
    // ever on a full queue.
    while (taken < kThreads * kPerThread) {
        if (!TakeUserMessage(text)) {
            std::this_thread::yield();
            continue;
        }
        const int t = text[0] - u'A';
        ASSERT_EQ(static_cast<int>(text[1]), next[t]++);
        ++taken;
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_FALSE(TakeUserMessage(text));
}

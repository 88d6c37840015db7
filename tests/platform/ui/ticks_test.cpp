/*
 * Checks tick sources. While a ManualTicks object lives, each tick() call fires every active
 * source once and returns how many fired; without it, a real timer drives them.
 */
#include "platform/ui/ticks.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TickSource, ManualTicksReachOnlyActiveSources) {
    ui::ManualTicks ticks;
    auto a = ui::makeTickSource();
    auto b = ui::makeTickSource();
    int na = 0;
    int nb = 0;
    EXPECT_EQ(ticks.tick(), 0); // nothing started yet
    a->start(20, [&] { ++na; });
    b->start(20, [&] { ++nb; });
    EXPECT_EQ(ticks.activeCount(), 2);
    EXPECT_EQ(ticks.tick(), 2);
    b->stop();
    EXPECT_FALSE(b->isActive());
    // Only a is still active after b stopped, so na reaches 2 and nb stays at 1.
    EXPECT_EQ(ticks.tick(), 1);
    EXPECT_EQ(na, 2);
    EXPECT_EQ(nb, 1);
    a.reset();
    EXPECT_EQ(ticks.tick(), 0);
    EXPECT_EQ(ticks.activeCount(), 0);
}

TEST(TickSource, ACallbackMayStopOrDestroyItsOwnSource) {
    ui::ManualTicks ticks;
    auto stopping = ui::makeTickSource();
    int stopped = 0;
    stopping->start(20, [&] {
        ++stopped;
        stopping->stop();
    });
    auto destroying = ui::makeTickSource();
    int destroyed = 0;
    destroying->start(20, [&] {
        ++destroyed;
        destroying.reset();
    });
    // Both callbacks fire on the first tick even though each stops or destroys its own source from
    // inside; the second tick finds none active.
    EXPECT_EQ(ticks.tick(), 2);
    EXPECT_EQ(ticks.tick(), 0);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(destroying, nullptr);
}

TEST(TickSource, WithoutManualTicksATimerDrivesTheSource) {
    auto source = ui::makeTickSource();
    int n = 0;
    source->start(1, [&] {
        if (++n == 3)
            source->stop();
    });
    EXPECT_TRUE(source->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(n, 3, 5000);
    EXPECT_FALSE(source->isActive());
    // Waiting past several more 1 ms periods shows that the stopped source fires no more.
    QTest::qWait(20);
    EXPECT_EQ(n, 3);
}

} // namespace

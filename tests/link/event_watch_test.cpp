/*
 * Checks the registry that finds links by key, and the comm-event watch of tftdichip, against a
 * simulated meter. The EventWatch fixture opens the link and installs three callbacks that record
 * data-received counts, send-queue-empty and error notifications, each first asserting it runs for
 * this link on the application's main thread. runUntil drives the Qt event loop so posted
 * notifications are delivered. waitForPosts only counts posts without delivering them, which lets
 * a test tell a posted notification from a delivered one.
 */
#include "link/LinkNotifier.h"
#include "link/NotificationRegistry.h"
#include "tests/link/SimulatedLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace hvq
{
namespace
{

using test::SimulatedLine;

TEST(NotificationRegistry, BucketsOfKeys)
{
    // The bucket numbers are pinned values, so any change to bucketOf shows up here.
    EXPECT_EQ(NotificationRegistry::bucketOf("12345678"), 6447);
    EXPECT_EQ(NotificationRegistry::bucketOf("0"), 48);
    EXPECT_EQ(NotificationRegistry::bucketOf(""), 0);
}

TEST(NotificationRegistry, FindsByKeyUntilRemoved)
{
    NotificationRegistry registry;
    tftdichip first;
    tftdichip second;
    registry.add(&first);
    registry.add(&second);
    EXPECT_EQ(registry.find(NotificationRegistry::keyOf(&first)), &first);
    EXPECT_EQ(registry.find(NotificationRegistry::keyOf(&second)), &second);
    // remove reports whether the link was registered, so removing the same link a second time
    // returns false.
    EXPECT_TRUE(registry.remove(&first));
    EXPECT_FALSE(registry.remove(&first));
    // Removing one link leaves the other still found under its own key.
    EXPECT_EQ(registry.find(NotificationRegistry::keyOf(&first)), nullptr);
    EXPECT_EQ(registry.find(NotificationRegistry::keyOf(&second)), &second);
}

// A running watch over the simulated meter, with the notifier of the
// program and callbacks that record what reached this (the UI) thread.
struct EventWatch : ::testing::Test {
    EventWatch()
    {
        test::openForMeter(link, "PP000123");
        // The callbacks are, in order: data received with its byte count, send queue empty, and
        // error; each first checks sender and thread through record.
        link.setupCommEvents(
            [this](tftdichip &from, std::int32_t count) {
                record(from);
                received.push_back(count);
            },
            [this](tftdichip &from) {
                record(from);
                ++sendQueueEmpty;
            },
            [this](tftdichip &from) {
                record(from);
                ++errors;
            });
    }
    void record(tftdichip &from)
    {
        // Every notification must name the fixture's own link, not some other tftdichip.
        EXPECT_EQ(&from, &link);
        // Delivery must happen on the thread that owns the application object, not on the thread
        // the watch runs on.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    }
    // Lets events run until `done` holds, for at most 5 s of real time.
    template <typename F> bool runUntil(F &&done)
    {
        QElapsedTimer timer;
        timer.start();
        // Processing events between checks is what delivers posted notifications; the 2 ms sleep
        // keeps the loop from spinning.
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        // Checked once more after the loop, so a condition met on the last pass still counts and a
        // timeout gives false.
        return done();
    }
    void waitForPosts(int more)
    {
        // postedCount is read through a static call, so the target is relative to its value now:
        // 10 posts so far and more = 3 waits for 13.
        const int target = LinkNotifier::postedCount() + more;
        QElapsedTimer timer;
        timer.start();
        // No events are processed here, so whatever is posted stays queued and undelivered.
        while (LinkNotifier::postedCount() < target && timer.elapsed() < 5000)
            QThread::msleep(2);
        ASSERT_GE(LinkNotifier::postedCount(), target);
    }

    // Declared first, so it is constructed before line and link and destroyed after them.
    LinkNotifierScope notifier;
    // Declared before link, so the simulated line exists while the link is constructed and
    // outlives it.
    SimulatedLine line{test::meterDescription({"PP000123"}, "PPSGS123456 1.03\r")};
    tftdichip link;
    std::vector<std::int32_t> received;
    int sendQueueEmpty = 0;
    int errors = 0;
};

TEST_F(EventWatch, NotificationsArriveOnTheUserInterfaceThread)
{
    // Stopping a watch that never started returns false, and starting a running one returns false.
    EXPECT_FALSE(link.stopCommEvents());
    ASSERT_TRUE(link.startCommEvents());
    EXPECT_FALSE(link.startCommEvents());

    std::int32_t written = 0;
    // Once the written bytes have left, the watch reports an empty send queue.
    ASSERT_TRUE(link.write("I\r", 2, written));
    EXPECT_TRUE(runUntil([&] { return sendQueueEmpty > 0; }));
    EXPECT_FALSE(link.hasDataBeenSent()); // cleared by the watch as it reported

    line.clock.advanceMs(50); // the identity reply has arrived
    EXPECT_TRUE(runUntil([&] { return !received.empty(); }));
    // 17 is the length of the identity reply "PPSGS123456 1.03\r": 11 + 1 + 4 + 1 bytes.
    EXPECT_EQ(received.front(), 17);

    line.meter().unplug(); // status queries fail from now on
    EXPECT_TRUE(runUntil([&] { return errors > 0; }));
    // Stopping a running watch returns true and leaves it not running, even after it has reported
    // an error.
    EXPECT_TRUE(link.stopCommEvents());
    EXPECT_FALSE(link.watchRunning());
}

TEST_F(EventWatch, NotificationsForAStoppedWatchAreDropped)
{
    std::int32_t written = 0;
    ASSERT_TRUE(link.write("I\r", 2, written));
    line.clock.advanceMs(50);
    ASSERT_TRUE(link.startCommEvents());
    waitForPosts(3); // posted, not yet delivered: no events ran
    // Stopping before any event is processed must make the posted notifications do nothing when
    // they are delivered below.
    EXPECT_TRUE(link.stopCommEvents());
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(sendQueueEmpty, 0);
}

TEST_F(EventWatch, ClosingTheDeviceStopsTheWatch)
{
    ASSERT_TRUE(link.startCommEvents());
    line.clock.advanceMs(50);
    // Closing the device stops the watch itself, so a later stopCommEvents has nothing to stop and
    // returns false.
    link.closeDevice();
    EXPECT_FALSE(link.watchRunning());
    EXPECT_FALSE(link.stopCommEvents());
    QCoreApplication::processEvents();
    // Closing is not reported as an error by the watch.
    EXPECT_EQ(errors, 0);
}

TEST_F(EventWatch, FreeingTheLinkStopsItsWatchAndLeavesTheDeviceOpen)
{
    // Closed first, so only the second link has the meter open.
    link.closeDevice();
    auto other = std::make_unique<tftdichip>();
    test::openForMeter(*other, "PP000123");
    const auto handle = other->handle();
    int calls = 0;
    // Only a data-received callback is given; the other two are left empty.
    other->setupCommEvents([&](tftdichip &, std::int32_t) { ++calls; }, {}, {});
    std::int32_t written = 0;
    ASSERT_TRUE(other->write("I\r", 2, written));
    line.clock.advanceMs(50);
    ASSERT_TRUE(other->startCommEvents());
    waitForPosts(2);
    // Destroying the link stops its watch but does not close the device.
    other.reset();
    QCoreApplication::processEvents(); // its pending notifications find no link
    EXPECT_EQ(calls, 0);
    // The meter still has settings for the handle after the link is gone.
    EXPECT_TRUE(line.meter().lineSettings(handle).has_value());
}

} // namespace
} // namespace hvq

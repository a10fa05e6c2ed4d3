#include "meter/CommandExchange.h"
#include "tests/link/SimulatedLine.h"

#include <gtest/gtest.h>

namespace hvq
{
namespace
{

using test::SimulatedLine;

QByteArray bytes(qsizetype count, char first = 'a')
{
    QByteArray b;
    for (qsizetype i = 0; i < count; ++i)
        b.append(static_cast<char>(first + i % 26));
    return b;
}

// One exchange against a meter answering "I\r" with `identity` and "H\r"
// with `history` at 11520 bytes a second, 20 ms after the command.
class Exchange : public ::testing::Test
{
protected:
    void start(d2xx::SimulatedMeterDescription description)
    {
        line = std::make_unique<SimulatedLine>(std::move(description));
        test::openForMeter(link, "PP000123");
        startMs = line->clock.nowMs();
    }
    QByteArray exchange(const QByteArray &command, std::int32_t lenn)
    {
        startMs = line->clock.nowMs();
        return sendAndGetReply(link, line->clock, command, lenn);
    }
    double elapsedMs() const { return line->clock.nowMs() - startMs; }

    std::unique_ptr<SimulatedLine> line;
    tftdichip link;
    double startMs = 0;
};

TEST_F(Exchange, ExpectedLengthEndsTheWaitAtTheFirstPollThatSeesIt)
{
    start(test::meterDescription({"PP000123"}, bytes(17)));
    const QByteArray reply = exchange("I\r", 17);
    EXPECT_EQ(reply, bytes(17));
    // Bytes arrive 20.1 to 21.5 ms; the poll at 25 ms sees all 17, its pause
    // ends at 30, then 10 ms and the 5 ms read timeout for the 5 extra bytes.
    EXPECT_DOUBLE_EQ(elapsedMs(), 45.0);
}

TEST_F(Exchange, ShortAnswerEndsOverATenthOfASecondAfterItsLastByte)
{
    start(test::meterDescription({"PP000123"}, bytes(10)));
    const QByteArray reply = exchange("I\r", 17);
    EXPECT_EQ(reply, bytes(10));
    // Growth seen at the poll of 25 ms, quiet clock restarted at 30; the
    // first pause ending more than 100 ms later ends at 135 (strict test).
    EXPECT_DOUBLE_EQ(elapsedMs(), 135.0 + 10.0 + 5.0);
}

TEST_F(Exchange, PausesShorterThanTheQuietWindowKeepOneReply)
{
    auto description = test::meterDescription({"PP000123"}, {}, bytes(100));
    description.burstBytes = 20;
    description.pauseMs = 80;
    start(description);
    EXPECT_EQ(exchange("H\r", 0), bytes(100));
}

TEST_F(Exchange, APauseLongerThanTheQuietWindowCutsTheReply)
{
    auto description = test::meterDescription({"PP000123"}, {}, bytes(100));
    description.burstBytes = 20;
    description.pauseMs = 150;
    start(description);
    EXPECT_EQ(exchange("H\r", 0), bytes(20));
    // What came after the pause waits in the queue until the next purge.
    std::int32_t waiting = 0;
    line->clock.advanceMs(1000);
    ASSERT_TRUE(link.getReceiveQueueStatus(waiting));
    EXPECT_EQ(waiting, 80);
}

TEST_F(Exchange, SilenceGivesAnEmptyReplyJustOverOneSecond)
{
    start(test::meterDescription({"PP000123"}));
    EXPECT_TRUE(exchange("H\r", 0).isEmpty());
    // 1.0 s is not enough (strict); the poll pause ending at 1005 ms is,
    // then 10 ms and the read's 5 ms timeout.
    EXPECT_DOUBLE_EQ(elapsedMs(), 1020.0);
}

TEST_F(Exchange, AClosedLinkGivesAnEmptyReplyJustOverOneSecond)
{
    line = std::make_unique<SimulatedLine>(test::meterDescription({"PP000123"}, bytes(17)));
    EXPECT_TRUE(exchange("I\r", 17).isEmpty());
    EXPECT_DOUBLE_EQ(elapsedMs(), 1015.0); // the rejected read takes no time
}

TEST_F(Exchange, ExpectedLengthReadsFiveMoreThanExpected)
{
    auto description = test::meterDescription({"PP000123"}, bytes(30));
    description.bytesPerSecond = 1e7; // all 30 queued by the first poll that sees any
    start(description);
    EXPECT_EQ(exchange("I\r", 17), bytes(22));
}

TEST_F(Exchange, ALateAnswerStaysQueuedUntilTheNextExchangePurgesIt)
{
    auto description = test::meterDescription({"PP000123"}, bytes(17, 'A'));
    description.firstByteMs = 1500;
    start(description);
    EXPECT_TRUE(exchange("I\r", 17).isEmpty());
    line->clock.advanceMs(600); // the late identity has arrived and waits
    std::int32_t waiting = 0;
    ASSERT_TRUE(link.getReceiveQueueStatus(waiting));
    ASSERT_EQ(waiting, 17);
    // The stale 17 bytes would end the next wait at once; they are purged
    // and the next answer is late again.
    EXPECT_TRUE(exchange("I\r", 17).isEmpty());
    EXPECT_DOUBLE_EQ(elapsedMs(), 1015.0 + 5.0);
}

TEST_F(Exchange, LeftoversOfACutReplyNeverReachTheNextReply)
{
    auto description = test::meterDescription({"PP000123"}, bytes(17, 'A'), bytes(100, 'a'));
    description.burstBytes = 20;
    description.pauseMs = 150;
    start(description);
    ASSERT_EQ(exchange("H\r", 0), bytes(20, 'a'));
    line->clock.advanceMs(1000); // the rest has arrived and waits
    EXPECT_EQ(exchange("I\r", 17), bytes(17, 'A'));
}

TEST_F(Exchange, AMeterThatNeverFallsSilentEndsTheWaitPastFourMebibytes)
{
    const qsizetype endless = 5 * 1024 * 1024;
    auto description = test::meterDescription({"PP000123"}, {}, QByteArray(endless, 'x'));
    description.bytesPerSecond = 1e6;
    start(description);
    const QByteArray reply = exchange("H\r", 0);
    EXPECT_TRUE(reply.isEmpty());
    // The guard trips as the queue passes 4 MiB (about 4.2 s), long before
    // the 5 MiB stream would have ended (5.2 s).
    EXPECT_GT(elapsedMs(), 4194.0);
    EXPECT_LT(elapsedMs(), 4300.0);
}

} // namespace
} // namespace hvq

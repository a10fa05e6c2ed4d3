/*
 * Runs the build's demonstration meter, described by its meter.ini, as the installed backend
 * behind a session. It checks the identity the meter gives and that its history reply splits into
 * records that all decode and vary in species, sample, month and frost, then restores the previous
 * backend.
 */
#include "platform/Clock.h"
#include "meter/HistoryRecord.h"
#include "meter/MeterSession.h"
#include "platform/d2xx/Backend.h"
#include "platform/d2xx/SimulatedMeter.h"

#include <QSet>
#include <gtest/gtest.h>

namespace hvq
{
namespace
{

// The demonstration meter of the build answers as a meter and its history
// decodes into the varied records it promises.
TEST(DemoMeter, IdentifiesAndSendsItsWholeHistory)
{
    ManualClock clock;
    // installBackend hands back the backend it replaces; keeping it lets the end of the test put
    // it back for later tests.
    auto previous = d2xx::installBackend(std::make_unique<d2xx::SimulatedMeter>(
        d2xx::SimulatedMeterDescription::fromFile(HVQ_BINARY_DIR "demo-meter/meter.ini"), clock));
    MeterSession session(clock);
    const auto identity = session.OpenHVQDevice();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->serialNumber, "GS123456");
    EXPECT_EQ(identity->firmware, "1.03");

    const QByteArray reply = session.SendAndGetRS("H\r", 0);
    ASSERT_TRUE(reply.endsWith('*'));
    // Integer division drops the closing '*': for example 200 records take 2600 bytes plus one,
    // and 2601 / 13 gives 200.
    const qsizetype records = reply.size() / HistoryRecord::size;
    EXPECT_GE(records, 200);
    QSet<int> species;
    QSet<int> samples;
    QSet<int> months;
    int frosty = 0;
    for (qsizetype i = 0; i < records; ++i) {
        const auto r = decodeHistoryRecord(reply.mid(i * HistoryRecord::size, HistoryRecord::size));
        ASSERT_TRUE(r) << "record " << i;
        species.insert(r->speciesCode);
        samples.insert(r->sampleNumber);
        // year * 12 + month gives each calendar month its own key, so May 2024 and May 2025 count
        // as two months.
        months.insert(r->date.year() * 12 + r->date.month());
        frosty += r->temperature < 0;
    }
    EXPECT_GE(species.size(), 4);
    EXPECT_GE(samples.size(), 4);
    EXPECT_GE(months.size(), 3);
    EXPECT_GT(frosty, 0);
    d2xx::installBackend(std::move(previous));
}

} // namespace
} // namespace hvq

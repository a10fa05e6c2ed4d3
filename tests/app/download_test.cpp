// The download beside the window: progress, Cancel at each stage, the
// actions kept out of a running download, closing during it, the worker's
// errors and the summary above the progress window. The simulated meter and
// the window share a manual clock; the worker is held at known points
// (WorkerPause) so that nothing depends on the machine's speed.
#include "WindowFixture.h"
#include "app/FormStorage.h"
#include "link/SimulatedLine.h"
#include "meter/HistoryRecord.h"
#include "store/DataModule.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;
using test::WorkerPause;

namespace
{

// `count` records of distinct samples and times, two minutes apart.
QByteArray history(int count)
{
    QByteArray bytes;
    const QDateTime start(QDate(2024, 8, 1), QTime(6, 0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        HistoryRecord r;
        const QDateTime when = start.addSecs(i * 120L);
        r.date = when.date();
        r.time = when.time();
        r.moisture = 10.0 + (i % 100) / 10.0;
        r.temperature = 5.0;
        r.speciesCode = 1 + i % 12;
        r.sampleNumber = i % 100;
        bytes += *encodeHistoryRecord(r);
    }
    return bytes + '*';
}

struct DownloadWindow {
    test::SimulatedLine line;
    Window w;
    QStringList messages;
    std::unique_ptr<test::DialogAnswerer> info;

    explicit DownloadWindow(d2xx::SimulatedMeterDescription meter) : line(std::move(meter))
    {
        w.clock = &line.clock;
        w.show();
        info = std::make_unique<test::DialogAnswerer>(
            w.form->InfoForm(), 1, [this] { messages << w.form->InfoForm().Label2()->text(); });
    }
    explicit DownloadWindow(const QByteArray &history)
        : DownloadWindow(test::meterDescription({"PP000123"}, "PPSGS123456 1.03\r", history))
    {
    }
    TProgresForm &progress() { return w.form->ProgresForm(); }
    DownloadController &download() { return w.form->download(); }
    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return !download().isBusy(); }, 300000);
    }
    int count(const QString &sql)
    {
        return w.form->data().FDConnection1.run(sql).rows[0][0].toInt();
    }
    int duplicates()
    {
        return count("select count(*) from (select IDOB, DATACZAS from WYNIKI "
                     "group by IDOB, DATACZAS having count(*) > 1)");
    }
};

int newResultsIn(const QString &message)
{
    const auto m = QRegularExpression("(\\d+) new results").match(message);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST(Download, CancelWhileReceivingStoresNothingAndSaysSo)
{
    DownloadWindow m(history(2000));
    WorkerPause pause(*m.w.form, WorkerPause::At::Receiving);
    m.w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    // The window runs meanwhile: the count of records received shows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m.progress().LabCount()->text().contains("records received"); }, 10000));
    EXPECT_TRUE(m.progress().isVisible());
    EXPECT_TRUE(m.progress().btnCancel()->isEnabled());
    QTest::keyClick(&m.progress(), Qt::Key_Escape); // Esc is Cancel
    ASSERT_TRUE(m.waitForEnd());
    EXPECT_EQ(m.messages, QStringList{"Download cancelled. The history was not received "
                                      "completely, so nothing was stored."});
    EXPECT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();
    EXPECT_EQ(m.count("select count(*) from WYNIKI"), 0);
    EXPECT_EQ(m.count("select count(*) from OBIEKTY"), 0);
    EXPECT_FALSE(m.progress().isVisible());
    EXPECT_TRUE(m.w.form->form().ButtonConnect->isEnabled());
}

TEST(Download, CancelWhileStoringKeepsWhatTheMessageSaysAndStartCompletesIt)
{
    constexpr int kRecords = 20000;
    DownloadWindow m(history(kRecords));
    m.line.meter(); // a fast line: the storing is what takes time
    WorkerPause pause(*m.w.form, WorkerPause::At::Storing, 60);
    m.w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.progress().ProgressBar1()->value() >= 60; }, 10000));
    EXPECT_TRUE(m.progress().LabCount()->text().contains(QString::number(kRecords)))
        << m.progress().LabCount()->text().toStdString();
    m.progress().btnCancel()->click();
    ASSERT_TRUE(m.waitForEnd());
    ASSERT_EQ(m.messages.size(), 1);
    const int kept = newResultsIn(m.messages[0]);
    EXPECT_TRUE(m.messages[0].startsWith("Download cancelled while storing."))
        << m.messages[0].toStdString();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kRecords);
    EXPECT_EQ(m.count("select count(*) from WYNIKI"), kept);
    // The grids show what was kept.
    EXPECT_GT(m.w.form->data().FDQObiekty.rowCount(), 0);

    ASSERT_TRUE(test::runDownload(*m.w.form));
    ASSERT_EQ(m.messages.size(), 2);
    EXPECT_EQ(
        m.messages[1],
        QStringLiteral("%1 records read.\n%2 new results.").arg(kRecords).arg(kRecords - kept));
    EXPECT_EQ(m.count("select count(*) from WYNIKI"), kRecords);
    EXPECT_EQ(m.duplicates(), 0);
    EXPECT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();
}

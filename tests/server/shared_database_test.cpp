// The programs against a database on a real Firebird server of the test's
// own: downloads from two programs, marks, names, deletion, the report and
// an export, an older schema upgraded with the server's own backup, and a
// server that is not there.
#include "app/WindowFixture.h"
#include "link/SimulatedLine.h"
#include "meter/HistoryRecord.h"
#include "output/MeasurementReport.h"
#include "platform/Error.h"
#include "store/DataModule.h"
#include "store/MarkOperations.h"
#include "store/MeterDevices.h"
#include "store/SchemaVersion.h"
#include "support/FirebirdServer.h"
#include "support/SimulatedMeterFiles.h"
#include "support/StatisticsCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace hvq;

namespace
{

// Starts hvq-import of the simulated meter described in `meterIni` into the
// database at `location`.
void startImport(QProcess &process, const QString &meterIni, const QString &location)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HVQ_SIMULATED_METER"), meterIni);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"),
                  {QStringLiteral("--database"), location});
}

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const char *program, const QStringList &arguments,
                const QProcessEnvironment &extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HVQ_SIMULATED_METER", QStringLiteral(HVQ_BINARY_DIR "demo-meter/meter.ini"));
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HVQ_PROGRAM_DIR) + QLatin1String(program), arguments);
    EXPECT_TRUE(p.waitForFinished(120000)) << program;
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

int count(DataModule &data, const char *sql)
{
    return data.FDConnection1.run(QLatin1String(sql)).rows.at(0).at(0).toInt();
}

// A port on this machine where nothing listens.
int unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A port whose host takes no more connections and drops further attempts
// unanswered, as a host behind a dropping firewall does: a listening socket
// that never accepts, its queue filled.
class SilentPort
{
public:
    SilentPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_socket, 0) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        for (auto &filler : m_fillers) {
            filler.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
            filler.waitForConnected(200);
        }
    }
    ~SilentPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    QTcpSocket m_fillers[3];
};

class SharedDatabase : public ::testing::Test
{
protected:
    // One server for all cases: starting it is the slow part.
    static void SetUpTestSuite() { server = std::make_unique<test::FirebirdServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_TRUE(server->isRunning()) << server->error().toStdString(); }
    static std::unique_ptr<test::FirebirdServer> server;
};

std::unique_ptr<test::FirebirdServer> SharedDatabase::server;

} // namespace

TEST_F(SharedDatabase, TwoProgramsDownloadMarkNameReportAndExportOnTheServer)
{
    const QString location = server->createDatabase(QStringLiteral("shared.fdb"));
    const ToolRun first = runTool("hvq-import", {"--database", location});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out,
              "meter GS123456: records read: 320, new: 320, already stored: 0, skipped: 0\n");

    // The window stays connected while a second download runs: both
    // programs use the database at once, and nothing is stored twice.
    test::Window w;
    w.databaseFile = location;
    w.show();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    ASSERT_EQ(w.form->lastCompletedStep(), StartupStep::Office);
    DataModule &data = w.form->data();
    const int samples = data.FDQObiekty.rowCount();
    EXPECT_GT(samples, 0);
    const ToolRun second = runTool("hvq-import", {"--database", location});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out,
              "meter GS123456: records read: 320, new: 0, already stored: 320, skipped: 0\n");
    EXPECT_EQ(count(data, "select count(*) from WYNIKI"), 320);

    // Marks and a name from the window's side, then the report and an export
    // by a third program.
    MarkOperations marks(data);
    marks.markByDate(QDate(2000, 1, 1), QDate(2030, 12, 31));
    ASSERT_TRUE(marks.setSampleName(QStringLiteral("north silo")));
    EXPECT_EQ(count(data, "select count(*) from WYNIKI where REZI1 = 1"), 320);
    EXPECT_GE(w.form->measurementReport().loadAndPrepare().pageCount(), 1);
    QTemporaryDir out;
    const QString txt = out.filePath("report.txt");
    const ToolRun exported =
        runTool("hvq-export", {"--database", location, "--format", "txt", "--output", txt});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("north silo"));
    EXPECT_GE(text.count('\n'), 320) << "a line for every marked result";

    // Deleting the named sample takes its results with it, for everyone.
    const int itsResults = data.FDQWyniki.rowCount();
    ASSERT_TRUE(marks.deleteObject());
    DataModule other;
    other.connect(location);
    EXPECT_EQ(count(other, "select count(*) from OBIEKTY"), samples - 1);
    EXPECT_EQ(count(other, "select count(*) from WYNIKI"), 320 - itsResults);
    EXPECT_EQ(count(other, "select count(*) from OBIEKTY where OPIS = 'north silo'"), 0);
}

// START downloads beside the window through a connection of its own to the
// server, while the window keeps its own; Cancel while storing keeps whole
// records, and the next START completes them.
TEST_F(SharedDatabase, TheWindowsDownloadRunsBesideItOnTheServer)
{
    const QString location = server->createDatabase(QStringLiteral("window.fdb"));
    QByteArray history;
    for (int i = 0; i < 2000; ++i) {
        HistoryRecord r;
        const QDateTime when = QDateTime(QDate(2024, 8, 1), QTime(6, 0), Qt::UTC).addSecs(i * 120L);
        r.date = when.date();
        r.time = when.time();
        r.moisture = 12.5;
        r.temperature = 4.0;
        r.speciesCode = 1 + i % 12;
        r.sampleNumber = i % 100;
        history += *encodeHistoryRecord(r);
    }
    test::SimulatedLine line(
        test::meterDescription({"PP000123"}, "PPSGS123456 1.03\r", history + "*"));
    test::Window w;
    w.clock = &line.clock;
    w.databaseFile = location;
    w.show();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    QStringList messages;
    test::DialogAnswerer info(w.form->InfoForm(), 1,
                              [&] { messages << w.form->InfoForm().Label2()->text(); });

    test::WorkerPause pause(*w.form, test::WorkerPause::At::Storing, 50);
    w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    w.form->ProgresForm().btnCancel()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.form->download().isBusy(); }, 120000));
    ASSERT_EQ(messages.size(), 1);
    const QRegularExpressionMatch said =
        QRegularExpression("while storing\\. (\\d+) new results").match(messages[0]);
    ASSERT_TRUE(said.hasMatch()) << messages[0].toStdString();
    const int kept = said.captured(1).toInt();
    DataModule &data = w.form->data();
    EXPECT_GT(kept, 0);
    EXPECT_EQ(count(data, "select count(*) from WYNIKI"), kept);

    ASSERT_TRUE(test::runDownload(*w.form));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("2000 records read.\n%1 new results.").arg(2000 - kept));
    EXPECT_EQ(count(data, "select count(*) from WYNIKI"), 2000);
    EXPECT_EQ(data.FDQObiekty.rowCount(), count(data, "select count(*) from OBIEKTY"));
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
}

TEST_F(SharedDatabase, OlderDatabaseIsBackedUpByTheServerThenUpgraded)
{
    const QString location = server->createDatabase(QStringLiteral("older.fdb"));
    {
        Database db;
        db.open({location});
        db.runDefinition(QStringLiteral("DROP PROCEDURE HVQ_SCHEMA_VERSION"));
        db.run("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, REZI1, OPIS) "
               "values (9, 22, 1, 4, 'kept')");
        EXPECT_EQ(storedSchemaVersion(db), 0);
    }
    DataModule data;
    data.connect(location);
    const SchemaUpgrade &upgrade = data.schemaUpgrade();
    EXPECT_EQ(upgrade.from, 0);
    EXPECT_EQ(upgrade.to, currentSchemaVersion());
    EXPECT_TRUE(upgrade.backup.startsWith(server->folder() + "/older-schema0-"))
        << upgrade.backup.toStdString();
    EXPECT_TRUE(upgrade.backup.endsWith(".fbk"));
    EXPECT_GT(QFileInfo(upgrade.backup).size(), 0);
    EXPECT_EQ(storedSchemaVersion(data.FDConnection1), currentSchemaVersion());
    EXPECT_EQ(count(data, "select count(*) from OBIEKTY where OPIS = 'kept'"), 1);
}

// Two downloads of one meter at the same time into one database: every
// measurement is stored once, and the two programs' counts add up to what
// is stored (each "new" counts only the results it added).
TEST_F(SharedDatabase, TwoDownloadsAtOnceStoreEveryMeasurementOnce)
{
    constexpr int kRecords = 3000;
    QTemporaryDir meter;
    QByteArray history;
    const QDateTime start(QDate(2024, 5, 1), QTime(6, 0), Qt::UTC);
    for (int i = 0; i < kRecords; ++i) {
        HistoryRecord r;
        r.speciesCode = 1 + i % 40;
        r.sampleNumber = i % 50;
        const QDateTime when = start.addSecs(2 * i);
        r.date = when.date();
        r.time = when.time();
        r.moisture = 10.0 + i % 90 / 10.0;
        r.temperature = 12.5;
        history += *encodeHistoryRecord(r);
    }
    history += '*';
    QFile bin(meter.filePath("history.bin"));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    bin.write(history);
    bin.close();
    QFile ini(meter.filePath("meter.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[devices]\nserials = PP000123\n[identity]\nreply = PPSGS123456 1.03\\r\n"
              "[history]\nfile = history.bin\nbytes_per_second = 5000000\n");
    ini.close();

    const QString location = server->createDatabase(QStringLiteral("twice.fdb"));
    QProcess imports[2];
    for (QProcess &p : imports)
        startImport(p, ini.fileName(), location);
    int newTotal = 0;
    for (QProcess &p : imports) {
        ASSERT_TRUE(p.waitForFinished(300000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(
                "^meter GS123456: records read: (\\d+), new: (\\d+), already stored: (\\d+), "
                "skipped: 0\n$")
                .match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), kRecords);
        EXPECT_EQ(m.captured(2).toInt() + m.captured(3).toInt(), kRecords) << out.toStdString();
        newTotal += m.captured(2).toInt();
    }
    EXPECT_EQ(newTotal, kRecords);
    DataModule data;
    data.connect(location);
    EXPECT_EQ(count(data, "select count(*) from WYNIKI"), kRecords);
    EXPECT_EQ(count(data, "select count(*) from (select IDOB, DATACZAS from WYNIKI group by "
                          "IDOB, DATACZAS having count(*) > 1)"),
              0);
    EXPECT_EQ(count(data, "select count(*) from OBIEKTY"), 40 * 50 / 10);
    // Both programs added results to the same samples' statistics.
    EXPECT_EQ(test::staleStatistics(data.FDConnection1), 0);
    EXPECT_EQ(test::statisticsDifferences(data.FDConnection1), QString());
}

// Two stations download two different meters into one shared database at
// the same time, each holding the same samples and a result at the same
// time: each meter gets its own device row (the first one row 22), and each
// row holds its meter's whole history.
TEST_F(SharedDatabase, TwoStationsDownloadingDifferentMetersGetADeviceRowEach)
{
    constexpr int kRecords = 1500;
    const auto history = [](double moisture) {
        QList<test::Measurement> measurements;
        const QDateTime start(QDate(2024, 5, 1), QTime(6, 0), Qt::UTC);
        for (int i = 0; i < kRecords; ++i)
            measurements << test::Measurement{1 + i % 30, i % 40, start.addSecs(2 * i), moisture};
        return test::historyReply(measurements);
    };
    const test::SimulatedMeterFiles meters[] = {{"GS111111", "1.03", history(14.0)},
                                                {"GS222222", "2.01", history(19.0)}};
    const QString location = server->createDatabase(QStringLiteral("stations.fdb"));
    {
        DataModule upgraded; // the upgrade is not what runs at once here
        upgraded.connect(location);
    }
    QProcess imports[2];
    for (int i = 0; i < 2; ++i)
        startImport(imports[i], meters[i].iniFile(), location);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(imports[i].waitForFinished(300000));
        ASSERT_EQ(imports[i].exitCode(), 0) << imports[i].readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(imports[i].readAllStandardOutput()),
                  QStringLiteral("meter GS%1: records read: %2, new: %2, already stored: 0, "
                                 "skipped: 0\n")
                      .arg(i == 0 ? "111111" : "222222")
                      .arg(kRecords));
    }
    DataModule data;
    data.connect(location);
    const QVector<MeterDevice> devices = meterDevices(data.FDConnection1);
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].id, 22);
    QStringList serials{devices[0].serialNumber, devices[1].serialNumber};
    serials.sort();
    EXPECT_EQ(serials, (QStringList{"GS111111", "GS222222"}));
    for (const MeterDevice &d : devices) {
        const double moisture = d.serialNumber == "GS111111" ? 14.0 : 19.0;
        const auto row = data.FDConnection1
                             .run("select count(*), min(W.DANE1), max(W.DANE1), "
                                  "count(distinct O.IDOB) from WYNIKI W join OBIEKTY O on "
                                  "O.IDOB = W.IDOB where O.IDDEV = ?",
                                  {d.id})
                             .rows.at(0);
        EXPECT_EQ(row[0].toInt(), kRecords) << d.serialNumber.toStdString();
        EXPECT_NEAR(row[1].toDouble(), moisture, 1e-4);
        EXPECT_NEAR(row[2].toDouble(), moisture, 1e-4);
        EXPECT_EQ(row[3].toInt(), 30 * 40 / 10);
    }
}

// Two downloads at once of one meter's two different histories into the
// same samples (two stations reading the meter in turn): both add results
// to the same samples' statistics at the same time. Each one stores all of
// its own, and the statistics count every result of both.
TEST_F(SharedDatabase, TwoDownloadsIntoTheSameSamplesKeepTheirStatisticsExact)
{
    constexpr int kRecords = 2000;
    const auto history = [](int offset, double moisture) {
        QList<test::Measurement> measurements;
        const QDateTime start(QDate(2024, 5, 1), QTime(6, 0), Qt::UTC);
        for (int i = 0; i < kRecords; ++i)
            measurements << test::Measurement{1 + i % 10, i % 20, start.addSecs(4 * i + offset),
                                              moisture + i % 30 / 10.0};
        return test::historyReply(measurements);
    };
    const test::SimulatedMeterFiles readings[] = {{"GS123456", "1.03", history(0, 11.0)},
                                                  {"GS123456", "1.03", history(2, 16.0)}};
    const QString location = server->createDatabase(QStringLiteral("samesamples.fdb"));
    QProcess imports[2];
    for (int i = 0; i < 2; ++i)
        startImport(imports[i], readings[i].iniFile(), location);
    for (QProcess &p : imports) {
        ASSERT_TRUE(p.waitForFinished(300000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
                  QStringLiteral("meter GS123456: records read: %1, new: %1, already stored: 0, "
                                 "skipped: 0\n")
                      .arg(kRecords));
    }
    DataModule data;
    data.connect(location);
    EXPECT_EQ(count(data, "select count(*) from WYNIKI"), 2 * kRecords);
    EXPECT_EQ(count(data, "select sum(RESULT_COUNT) from SAMPLE_STATS"), 2 * kRecords);
    EXPECT_EQ(test::staleStatistics(data.FDConnection1), 0);
    EXPECT_EQ(test::statisticsDifferences(data.FDConnection1), QString());
}

// A site's own user, with the rights the README tells a site to grant,
// downloads, marks and exports.
TEST_F(SharedDatabase, SiteUserWithTheDocumentedRightsDoesEverything)
{
    const QString location = server->createDatabase(QStringLiteral("site.fdb"));
    {
        Database owner;
        owner.open({location});
        owner.runDefinition("CREATE OR ALTER USER HVQ PASSWORD 'harvest'");
        for (const char *table : {"OBIEKTY", "WYNIKI", "KONFIGURACJA", "KRVDEVICES"})
            owner.runDefinition(QStringLiteral("GRANT ALL ON %1 TO HVQ").arg(table));
        for (const char *table : {"SAMPLE_STATS", "SAMPLE_STATS_NEW"})
            owner.runDefinition(QStringLiteral("GRANT SELECT ON %1 TO HVQ").arg(table));
        for (const char *procedure :
             {"P_UPDATEOBIEKT", "P_WYNIKI_UI", "P_SELECT_WYNIKI", "P_SELECTDATES",
              "P_SELECTDATES_DEV", "P_SAMPLE_STATS_REFRESH", "P_SAMPLE_STATS_FOLD",
              "HVQ_SCHEMA_VERSION"})
            owner.runDefinition(
                QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO HVQ").arg(procedure));
        for (const char *generator : {"GEN_IDOB", "GEN_IDWYN"})
            owner.runDefinition(
                QStringLiteral("GRANT USAGE ON GENERATOR %1 TO HVQ").arg(generator));
    }
    QProcessEnvironment site;
    site.insert("ISC_USER", "HVQ");
    site.insert("ISC_PASSWORD", "harvest");
    const ToolRun import = runTool("hvq-import", {"--database", location}, site);
    ASSERT_EQ(import.exitCode, 0) << import.err.toStdString();
    EXPECT_EQ(import.out,
              "meter GS123456: records read: 320, new: 320, already stored: 0, skipped: 0\n");

    ConnectionSettings asSite{location};
    asSite.userName = "HVQ";
    asSite.password = "harvest";
    DataModule data;
    data.connect(asSite);
    data.openTables();
    data.RefreshObiekty(QString());
    MarkOperations marks(data);
    marks.markByDate(QDate(2000, 1, 1), QDate(2030, 12, 31));
    ASSERT_TRUE(marks.setSampleName(QStringLiteral("east bin")));
    QTemporaryDir out;
    const ToolRun exported = runTool(
        "hvq-export",
        {"--database", location, "--format", "txt", "--output", out.filePath("r.txt")}, site);
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // Deleting results refreshes their sample's statistics with these rights.
    EXPECT_GT(marks.deleteMarkedResults(), 0);
    EXPECT_EQ(test::statisticsDifferences(data.FDConnection1), QString());

    // A wrong password is refused with the server's reason.
    site.insert("ISC_PASSWORD", "wrong");
    const ToolRun refused = runTool("hvq-import", {"--database", location}, site);
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(
        refused.err.startsWith(QStringLiteral("The database %1 cannot be opened: ").arg(location)))
        << refused.err.toStdString();
}

// Nothing listens at the address: every program says which server it
// could not reach and why, and nothing crashes or waits.
TEST_F(SharedDatabase, UnreachableServerIsReportedWithItsAddress)
{
    const int port = unusedPort();
    const QString location = QStringLiteral("127.0.0.1/%1:/srv/hvq.fdb").arg(port);
    const QString expected =
        QStringLiteral("The database server 127.0.0.1 (port %1) cannot be reached for %2: ")
            .arg(port)
            .arg(location);

    DataModule data;
    try {
        data.connect(location);
        ADD_FAILURE() << "connected to nothing";
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().startsWith(expected)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("Failed to establish a connection"))
            << e.text().toStdString();
    }
    EXPECT_FALSE(data.FDConnection1.isOpen());

    const ToolRun import = runTool("hvq-import", {"--database", location});
    EXPECT_EQ(import.exitCode, 3);
    EXPECT_TRUE(import.out.isEmpty());
    EXPECT_TRUE(import.err.startsWith(expected)) << import.err.toStdString();

    test::Window w;
    w.databaseFile = location;
    w.show();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors.front().startsWith(expected)) << w.errors.front().toStdString();
    EXPECT_EQ(w.form->lastCompletedStep(), StartupStep::ProgramPath);
}

// A host that drops the connection unanswered is given up after the wait,
// not after the client's own minutes.
TEST_F(SharedDatabase, SilentHostIsGivenUpAfterTheWait)
{
    const SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    ConnectionSettings settings{QStringLiteral("127.0.0.1/%1:/srv/hvq.fdb").arg(silent.port())};
    settings.serverAnswerTimeout = std::chrono::milliseconds(300);
    DataModule data;
    try {
        data.connect(settings);
        ADD_FAILURE() << "connected to a silent host";
    } catch (const Error &e) {
        EXPECT_EQ(e.text(), QStringLiteral("The database server 127.0.0.1 (port %1) did not answer "
                                           "within 0.3 s for %2. Check that the server runs, that "
                                           "its name and port are right and that no firewall "
                                           "stands between.")
                                .arg(silent.port())
                                .arg(settings.location));
    }
    EXPECT_FALSE(data.FDConnection1.isOpen());
}

// Cost of opening a database that needs a schema upgrade (a dated backup
// copy, then the migrations in one transaction) against opening a current
// one, on a database with 5,000 samples and 50,000 results.

#include "store/DataModule.h"
#include "store/Database.h"
#include "store/SchemaVersion.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "support/Measure.h"

using namespace hvq;

namespace
{

constexpr int kSamples = 5000;
constexpr int kResultsEach = 10;
constexpr int kRuns = 5;

void fill(const QString &file)
{
    Database db;
    db.open({file});
    Transaction transaction(db);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    int key = 0;
    for (int s = 1; s <= kSamples; ++s) {
        db.run(QStringLiteral("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_LONG, REZI1, "
                              "REZI2) values (?, 22, ?, 'Wheat', ?, 0)"),
               {s, 1 + s % 512, s / 512});
        for (int r = 0; r < kResultsEach; ++r) {
            ++key;
            db.run(QStringLiteral("insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, REZI1) "
                                  "values (?, ?, ?, ?, 20.5, 0)"),
                   {key, s, start.addSecs(static_cast<qint64>(key) * 60), 10.0 + key % 90 / 10.0});
        }
    }
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString current = bench::freshDatabase(dir);
    fill(current);
    const QString older = dir.filePath(QStringLiteral("older.fb"));
    QFile::copy(current, older);
    {
        Database db;
        db.open({older});
        db.runDefinition(QStringLiteral("DROP PROCEDURE HVQ_SCHEMA_VERSION"));
        // As older databases have it: results of a sample and time may
        // repeat, so the upgrade looks for duplicates and builds the unique
        // index.
        db.runDefinition(QStringLiteral("DROP INDEX UX_WYNIKI_SAMPLE_TIME"));
        db.runDefinition(
            QStringLiteral("CREATE INDEX IX_WYNIKI_SAMPLE_TIME ON WYNIKI (IDOB, DATACZAS)"));
    }
    std::printf("database: %d samples, %d results, %.1f MiB\n", kSamples, kSamples * kResultsEach,
                static_cast<double>(QFileInfo(older).size()) / (1024.0 * 1024.0));

    // One older copy for each run, made before the timing.
    QStringList copies;
    for (int i = 0; i < kRuns; ++i) {
        copies << dir.filePath(QStringLiteral("run%1.fb").arg(i));
        QFile::copy(older, copies.back());
    }
    int run = 0;
    bench::measure(
        "open a current database",
        [&] {
            DataModule data;
            data.connect(current);
        },
        kRuns);
    bench::measure(
        "open an older database: backup and upgrade",
        [&] {
            DataModule data;
            data.connect(copies.at(run++));
            if (!data.schemaUpgrade().upgraded())
                qFatal("no upgrade happened");
        },
        kRuns);
    return 0;
}

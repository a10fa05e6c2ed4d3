#pragma once

// The measurement report's test data for the report and export benchmarks:
// 200 marked samples with 50 marked results each (10,000 report rows),
// among 100 unmarked samples, every sample with 10 unmarked results too.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace hvq::bench
{

constexpr int kMarkedSamples = 200;
constexpr int kMarkedResultsEach = 50;

// Fills the copy in one transaction of its own: the program itself commits
// every statement, which would take minutes here.
inline void seedMarkedReport(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    db.transaction();
    QSqlQuery sample(db);
    sample.prepare(
        QStringLiteral("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, "
                       "NAZWA_LONG, OPIS, REZI1, REZI2) values (?, 22, ?, '', ?, ?, ?, ?)"));
    QSqlQuery result(db);
    result.prepare(QStringLiteral("insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, "
                                  "REZI1, FLAGI, DANE5) values (?, ?, ?, ?, ?, 0, ?, 0, 0)"));
    int resultKey = 0;
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    // Every third extra sample is unmarked; every marked sample also has
    // unmarked results.
    const int allSamples = kMarkedSamples + kMarkedSamples / 2;
    int markedSamples = 0;
    for (int s = 1; s <= allSamples; ++s) {
        const bool marked = s % 3 != 0 && markedSamples < kMarkedSamples;
        markedSamples += marked;
        sample.addBindValue(s);
        sample.addBindValue(1 + s % 512);
        sample.addBindValue(QStringLiteral("Species %1").arg(s % 97));
        sample.addBindValue(QStringLiteral("Field %1").arg((s * 7919) % 1000));
        sample.addBindValue(s / 512 + s % 50);
        sample.addBindValue(marked ? 1 : 0);
        if (!sample.exec())
            qFatal("%s", qPrintable(sample.lastError().text()));
        for (int r = 0; r < kMarkedResultsEach + 10; ++r) {
            result.addBindValue(++resultKey);
            result.addBindValue(s);
            result.addBindValue(start.addSecs(static_cast<qint64>(resultKey) * 120));
            result.addBindValue(10.0 + (resultKey * 37 % 150) / 10.0);
            result.addBindValue(-5.0 + (resultKey * 13 % 300) / 10.0);
            result.addBindValue(r < kMarkedResultsEach ? 1 : 0);
            if (!result.exec())
                qFatal("%s", qPrintable(result.lastError().text()));
        }
    }
    db.commit();
    if (markedSamples != kMarkedSamples)
        qFatal("seeded %d marked samples", markedSamples);
}

} // namespace hvq::bench

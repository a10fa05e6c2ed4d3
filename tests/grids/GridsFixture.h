#pragma once

#include "store/DataModule.h"
#include "support/TestProgramDir.h"

#include <QDateTime>
#include <QStringList>

namespace hvq::test
{

// A fresh copy of the delivered database with its tables open, and small
// helpers to fill it and look into it with plain SQL.
struct GridsDatabase {
    TestProgramDir dir;
    DataModule data;

    GridsDatabase();

    int addSample(int sampleNumber, const QString &species = QStringLiteral("Wheat"),
                  int speciesCode = 1);
    // Adds a result and returns its key. dane3 marks rows for refusal triggers.
    int addResult(int sample, const QDateTime &time, const QVariant &mark = 0,
                  double moisture = 15.3, int dane3 = 0);
    void exec(const QString &sql);
    void execDirect(const QString &sql);
    QVariant scalar(const QString &sql);
    int count(const QString &sql) { return scalar(sql).toInt(); }
    // REZI1 of the sample's results in key order, null as "null".
    QStringList resultMarks(int sample);

    // P_SELECT_WYNIKI, P_SELECTDATES and P_SELECTDATES_DEV also write their
    // inputs to CALL_LOG (the device last).
    void logProcedureCalls();
    // "NAME:A:B" rows of CALL_LOG in call order ("NAME:A:B:C" with a device).
    QStringList loggedCalls();

    // The engine refuses deleting results whose DANE3 is 666, and changing
    // samples whose sample number (REZI1) is 99.
    void installRefusals();
};

QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0);

} // namespace hvq::test

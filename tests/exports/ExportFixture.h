#pragma once

#include "GridsFixture.h"
#include "output/MeasurementReport.h"
#include "output/ReportExports.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hvq::test
{

// A database with marked samples and results, the measurement report in a
// chosen language and its exports, and a folder for the files written.
struct ExportFixture : public ::testing::Test {
    GridsDatabase db;
    int language = 0;
    MeasurementReport report{db.data, db.dir.path(), [this] { return language; }};
    ReportExports exports{report, db.data, [this] { return language; }};
    QTemporaryDir out;

    ExportFixture();
    int sample(int number, const QString &species, const QString &name = {}, int mark = 1);
    void result(int sampleId, const QDateTime &time, double moisture, double temperature,
                int mark = 1);
    QString outFile(const QString &name) const { return out.filePath(name); }
};

QByteArray readAll(const QString &fileName);
// Runs a program; its standard output, or a failed test's note.
QString run(const QString &program, const QStringList &arguments, int timeoutMs = 30000);

} // namespace hvq::test

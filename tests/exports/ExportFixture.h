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
    ReportExports exports{report, db.data};
    QTemporaryDir out;

    ExportFixture();
    int sample(int number, const QString &species, const QString &name = {}, int mark = 1);
    void result(int sampleId, const QDateTime &time, double moisture, double temperature,
                int mark = 1);
    // `count` marked results a minute apart, in one statement: long reports.
    void results(int sampleId, int count);
    QString outFile(const QString &name) const { return out.filePath(name); }
};

QByteArray readAll(const QString &fileName);
void writeFile(const QString &fileName, const QByteArray &bytes);
// The names in a folder, hidden ones (temporary files) included.
QStringList namesIn(const QString &folder);
// Writes "soffice" into `folder`: a spreadsheet program that starts a child,
// floods its output (megabytes on one line, then many lines) and hangs,
// ignoring SIGTERM when asked. Each process writes its id into
// folder/pids.
void writeHangingOffice(const QString &folder, bool ignoreTerm);
// The ids in folder/pids once the hanging program has started them both.
QList<int> waitForHangingOffice(const QString &folder, int timeoutMs = 20000);
// Whether none of the processes is running any more (zombies count as ended).
bool allEnded(const QList<int> &processIds);

// Runs a program; its standard output, or a failed test's note.
QString run(const QString &program, const QStringList &arguments, int timeoutMs = 30000);

} // namespace hvq::test

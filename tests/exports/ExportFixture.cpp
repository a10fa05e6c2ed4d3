/*
 * Helpers for the export tests. The fixture fills the test database through its helper calls
 * followed by SQL updates. Free functions read and write files, run programs and fake a hanging
 * spreadsheet program. writeHangingOffice, waitForHangingOffice and allEnded work as a set: the
 * script writes its process ids to a pids file, the waiter polls that file, and allEnded checks
 * those ids in /proc.
 */
#include "ExportFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace hvq::test
{

ExportFixture::ExportFixture()
{
    // A fixed clock gives every report the same print date on each run.
    report.frxReport1.setClock([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15)); });
}

int ExportFixture::sample(int number, const QString &species, const QString &name, int mark)
{
    // The third argument is derived from the number and the species, for example sample 3 of Wheat
    // gives 3 * 7 + 5 = 26.
    const int id = db.addSample(number, species, number * 7 + static_cast<int>(species.size()));
    db.data.FDConnection1.run(
        QStringLiteral("update OBIEKTY set REZI2 = ?, OPIS = ? where IDOB = ?"), {mark, name, id});
    return id;
}

void ExportFixture::result(int sampleId, const QDateTime &time, double moisture, double temperature,
                           int mark)
{
    const int id = db.addResult(sampleId, time, mark, moisture);
    db.exec(
        QStringLiteral("update WYNIKI set DANE2 = %1 where IDWYN = %2").arg(temperature).arg(id));
}

void ExportFixture::results(int sampleId, int count)
{
    db.execDirect(
        QStringLiteral("execute block as declare i integer = 0; begin while (:i < %1) do begin "
                       "insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, REZI1) values "
                       "(gen_id(GEN_IDWYN, 1), %2, dateadd(:i minute to timestamp "
                       "'2024-05-01 08:00:00'), 14.5, 20.5, 1); i = :i + 1; end end")
            .arg(count)
            .arg(sampleId));
}

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << fileName.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void writeHangingOffice(const QString &folder, bool ignoreTerm)
{
    const QString script = folder + "/soffice";
    // The script appends its background sleep's id and then its own id to pids. It floods its
    // output with three million bytes on one line and then 2000 short lines, and waits on the
    // child, so it never ends by itself. With ignoreTerm, the trap makes the shell ignore SIGTERM.
    writeFile(script, QStringLiteral("#!/bin/sh\n"
                                     "%1"
                                     "sleep 1000 &\n"
                                     "echo $! >> '%2/pids'\n"
                                     "echo $$ >> '%2/pids'\n"
                                     "head -c 3000000 /dev/zero | tr '\\0' x\n"
                                     "echo\n"
                                     "seq 1 2000\n"
                                     "wait\n")
                          .arg(ignoreTerm ? "trap '' TERM\n" : "", folder)
                          .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<int> waitForHangingOffice(const QString &folder, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms until both ids are there, since readAll gives empty for a pids file that
    // does not exist yet. On timeout it returns an empty list.
    while (timer.elapsed() < timeoutMs) {
        const QList<QByteArray> lines = readAll(folder + "/pids").split('\n');
        QList<int> ids;
        for (const QByteArray &line : lines)
            if (!line.trimmed().isEmpty())
                ids << line.trimmed().toInt();
        if (ids.size() == 2)
            return ids;
        QThread::msleep(20);
    }
    return {};
}

bool allEnded(const QList<int> &processIds)
{
    for (const int id : processIds) {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(id));
        // "pid (name) state ...": gone, or a zombie waiting for its parent.
        const qsizetype close = stat.lastIndexOf(')');
        if (!stat.isEmpty() && close > 0 && stat.mid(close + 2, 1) != "Z")
            return false;
    }
    return true;
}

QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace hvq::test

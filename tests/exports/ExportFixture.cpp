#include "ExportFixture.h"

#include <QFile>
#include <QProcess>

namespace hvq::test
{

ExportFixture::ExportFixture()
{
    report.frxReport1.setClock([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15)); });
}

int ExportFixture::sample(int number, const QString &species, const QString &name, int mark)
{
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

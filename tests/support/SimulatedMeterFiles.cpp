#include "SimulatedMeterFiles.h"

#include <QFile>
#include <stdexcept>

namespace hvq::test
{

QByteArray historyReply(const QList<Measurement> &measurements)
{
    QByteArray reply;
    for (const Measurement &m : measurements) {
        HistoryRecord r;
        r.speciesCode = m.species;
        r.sampleNumber = m.sample;
        r.date = m.when.date();
        r.time = m.when.time();
        r.moisture = m.moisture;
        r.temperature = 12.5;
        QString error;
        const auto bytes = encodeHistoryRecord(r, &error);
        if (!bytes)
            throw std::runtime_error(error.toStdString());
        reply += *bytes;
    }
    return reply + '*';
}

SimulatedMeterFiles::SimulatedMeterFiles(const QByteArray &serialNumber, const QByteArray &firmware,
                                         const QByteArray &history)
{
    const auto write = [this](const char *name, const QByteArray &bytes) {
        QFile file(m_dir.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the simulated meter's files");
    };
    write("history.bin", history);
    const QByteArray digits = serialNumber.mid(2);
    write("meter.ini", "[devices]\nserials = PP" + digits + "\n[identity]\nreply = PPS" +
                           serialNumber + ' ' + firmware +
                           "\\r\n[history]\nfile = history.bin\nbytes_per_second = 5000000\n");
}

} // namespace hvq::test

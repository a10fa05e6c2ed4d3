/*
 * Writes a simulated meter's history bytes and an INI description into the object's own temporary
 * folder. Each instance stands for one meter, and its files go away with it.
 */
#include "SimulatedMeterFiles.h"

#include <QFile>
#include <stdexcept>

namespace hvq::test
{

SimulatedMeterFiles::SimulatedMeterFiles(const QByteArray &serialNumber, const QByteArray &firmware,
                                         const QByteArray &history)
{
    const auto write = [this](const char *name, const QByteArray &bytes) {
        QFile file(m_dir.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the simulated meter's files");
    };
    write("history.bin", history);
    // Drops the first two characters, so "GS111111" gives bridge PP111111. The identification
    // reply keeps the whole serial: PPSGS111111.
    const QByteArray digits = serialNumber.mid(2);
    write("meter.ini", "[devices]\nserials = PP" + digits + "\n[identity]\nreply = PPS" +
                           serialNumber + ' ' + firmware +
                           "\\r\n[history]\nfile = history.bin\nbytes_per_second = 5000000\n");
}

} // namespace hvq::test

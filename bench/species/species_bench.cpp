// Species loading on damaged long lines: one line of 1, 2, 4 and 8 MiB,
// as a code without "#" (a failing line), as one long name, and as nothing
// but "#". Prints the time of each; the times grow with the length, not its
// square.
#include "platform/Error.h"
#include "store/SpeciesTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace
{

double loadMilliseconds(const QByteArray &bytes)
{
    QElapsedTimer timer;
    timer.start();
    try {
        hvq::SpeciesTable table;
        table.loadFromBytes(bytes, QStringLiteral("bench"));
    } catch (const hvq::Error &) {
        // The failing shape fails by design; its message is an excerpt.
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-10s %14s %14s %14s\n", "line MiB", "bad code ms", "long name ms", "only # ms");
    for (const int mebibytes : {1, 2, 4, 8}) {
        const int length = mebibytes * 1024 * 1024;
        const QByteArray code = "1#Wheat#\n" + QByteArray(length, '7') + '\n';
        const QByteArray name = "1#" + QByteArray(length, 'a') + "#\n";
        const QByteArray hashes = "1#Wheat#" + QByteArray(length, '#') + '\n';
        std::printf("%-10d %14.1f %14.1f %14.1f\n", mebibytes, loadMilliseconds(code),
                    loadMilliseconds(name), loadMilliseconds(hashes));
    }
    return 0;
}

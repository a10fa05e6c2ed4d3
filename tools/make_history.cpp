// hvq-make-history: writes a meter history file (13-byte records and the
// final "*") from a readable list of measurements.

#include "meter/MeasurementList.h"
#include "platform/Error.h"

#include <QFile>
#include <cstdio>
#include <cstring>

namespace
{

void printHelp()
{
    std::printf("Usage: hvq-make-history LIST.txt HISTORY.bin\n"
                "Writes the history a meter sends in answer to \"H\\r\": one 13-byte record\n"
                "per measurement of LIST.txt, in order, then \"*\". Use - for standard input.\n\n"
                "%s",
                hvq::measurementListFormat);
}

} // namespace

int main(int argc, char **argv)
{
    // Help asked for explicitly goes to standard output with exit code 0. Any wrong argument count
    // prints the same help and exits with 2.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printHelp();
        return 0;
    }
    if (argc != 3) {
        printHelp();
        return 2;
    }
    QFile input;
    // "-" reads the list from standard input. Any other argument is taken as a file name in the
    // local 8-bit encoding.
    const bool opened =
        std::strcmp(argv[1], "-") == 0
            ? input.open(stdin, QIODevice::ReadOnly)
            : (input.setFileName(QString::fromLocal8Bit(argv[1])), input.open(QIODevice::ReadOnly));
    if (!opened) {
        std::fprintf(stderr, "hvq-make-history: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        const QByteArray history = hvq::historyFromMeasurementList(input.readAll());
        QFile output(QString::fromLocal8Bit(argv[2]));
        // The flush is checked too, so a failure that appears only when buffered data is written
        // out is still reported.
        if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            output.write(history) != history.size() || !output.flush()) {
            std::fprintf(stderr, "hvq-make-history: cannot write %s\n", argv[2]);
            return 1;
        }
        // The count comes from the size: each record is 13 bytes and one '*' follows, so 40 bytes
        // give 3 records.
        std::printf("%s: %lld records\n", argv[2],
                    static_cast<long long>((history.size() - 1) / 13));
    } catch (const hvq::Error &e) {
        // List errors are reported against the input name, with exit code 1, the same as read and
        // write failures.
        std::fprintf(stderr, "hvq-make-history: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}

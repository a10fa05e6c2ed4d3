/*
 * Parses arguments with Qt's parser, then adds stricter checks on repeated, empty and positional
 * arguments.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace hvq
{

namespace
{

// Names the program twice, once as the prefix and once in the hint, and returns the usage status
// so callers can return it directly.
int refuse(const QString &reason)
{
    std::fprintf(stderr, "%s: %s\nSee %s --help.\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(reason),
                 qPrintable(QCoreApplication::applicationName()));
    return kUsageExitStatus;
}

} // namespace

std::optional<int> readCommandLine(QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        // Flushed here so the help is out before the caller ends the program.
        std::fflush(stdout);
        return 0;
    }
    for (const QString &name : parser.optionNames()) {
        // values() lists each occurrence, so a repeated option gives two entries; a flag without a
        // value gives an empty list and passes both checks.
        const QStringList values = parser.values(name);
        if (values.size() > 1)
            return refuse(QStringLiteral("the option --%1 is given more than once").arg(name));
        // A value of only spaces counts as empty.
        if (values.size() == 1 && values.front().trimmed().isEmpty())
            return refuse(QStringLiteral("the option --%1 needs a value").arg(name));
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    return std::nullopt;
}

} // namespace hvq

#pragma once

#include <QStringList>
#include <optional>

class QCommandLineParser;

namespace hvq
{

// The exit status of every program of the system for wrong options.
inline constexpr int kUsageExitStatus = 4;

// Reads a program's command line into the parser, whose options are set up.
// With --help the help goes to standard output and the result is 0. An
// unknown option, an option without its value, an option given an empty
// value or twice, and any argument that is no option are refused with a
// message on standard error, and the result is kUsageExitStatus. Without
// a result the program goes on.
std::optional<int> readCommandLine(QCommandLineParser &parser, const QStringList &arguments);

} // namespace hvq

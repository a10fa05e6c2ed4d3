#pragma once

#include <QString>
#include <cstdio>

namespace hvq
{

class Clock;

// hvq-import's progress on standard error. On a terminal it is one line
// rewritten in place: records received and their rate, then records stored.
// Otherwise (a log, a pipe) a few plain lines: the count received, then the
// storing at each quarter.
class ImportProgressLine
{
public:
    ImportProgressLine(std::FILE *stream, bool terminal, Clock &clock);

    void received(int records, double recordsPerSecond);
    // The bar's 40 to 100 while the reply's `records` are stored.
    void storing(int percent, int records);
    // Ends a line rewritten in place, so that what follows starts afresh.
    void finish();

    // Records stored when the bar first shows `percent` (40 to 100).
    static int storedAt(int percent, int records);

private:
    void show(const QString &text, bool always);

    std::FILE *m_stream;
    bool m_terminal;
    Clock &m_clock;
    double m_lastShownMs = -1e9;
    int m_shownWidth = 0;
    int m_quarter = 0;
    bool m_receivedTold = false;
};

} // namespace hvq

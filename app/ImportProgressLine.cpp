/*
 * Reports import progress on a stream in one of two modes fixed at construction. On a terminal,
 * show rewrites a single line in place, at most once per 100 ms unless forced. Otherwise storing
 * prints the received count once, then a line at each of the first three quarters of the storing
 * range. storedAt turns a bar percent back into a record count for both modes. Call finish after
 * the last in-place rewrite so later output starts on its own line.
 */
#include "app/ImportProgressLine.h"

#include "platform/Clock.h"

#include <algorithm>

namespace hvq
{

namespace
{
// A line rewritten more often than this only flickers.
constexpr double kRewriteEveryMs = 100.0;
constexpr int kStoringStart = 40;
} // namespace

ImportProgressLine::ImportProgressLine(std::FILE *stream, bool terminal, Clock &clock)
    : m_stream(stream), m_terminal(terminal), m_clock(clock)
{
}

int ImportProgressLine::storedAt(int percent, int records)
{
    // The bar shows 40 + 60 (i + 1) / n after record i.
    const long long span = 100 - kStoringStart;
    // Rounds up so each percent maps to the first record that reaches it: with 10 records, percent
    // 70 gives (30 * 10 + 59) / 60 = 5, percent 40 gives 0 and percent 100 gives 10.
    return static_cast<int>(
        ((percent - kStoringStart) * static_cast<long long>(records) + span - 1) / span);
}

void ImportProgressLine::show(const QString &text, bool always)
{
    const double now = m_clock.nowMs();
    // m_lastShownMs starts far in the past, so the first call always shows.
    if (!always && now - m_lastShownMs < kRewriteEveryMs)
        return;
    m_lastShownMs = now;
    const QByteArray bytes = text.toLocal8Bit();
    // Spaces over what is left of a longer line before.
    const int pad = std::max(0, m_shownWidth - static_cast<int>(text.size()));
    std::fprintf(m_stream, "\r%s%*s", bytes.constData(), pad, "");
    std::fflush(m_stream);
    m_shownWidth = static_cast<int>(text.size());
}

void ImportProgressLine::received(int records, double recordsPerSecond)
{
    if (m_terminal) {
        show(recordsPerSecond > 0 ? QStringLiteral("Received %1 records, %2 a second")
                                        .arg(records)
                                        .arg(qRound(recordsPerSecond))
                                  : QStringLiteral("Received %1 records").arg(records),
             false);
    }
}

void ImportProgressLine::storing(int percent, int records)
{
    const int stored = storedAt(percent, records);
    if (m_terminal) {
        show(QStringLiteral("Stored %1 of %2 records").arg(stored).arg(records),
             percent == kStoringStart || percent == 100);
        return;
    }
    if (!m_receivedTold) {
        m_receivedTold = true;
        std::fprintf(m_stream, "Received %d records; storing them...\n", records);
    }
    // A line at each quarter of the storing, not one per percent.
    const int quarter = (percent - kStoringStart) * 4 / (100 - kStoringStart);
    if (quarter > m_quarter && quarter < 4) {
        m_quarter = quarter;
        std::fprintf(m_stream, "Stored %d of %d records\n", stored, records);
    }
    std::fflush(m_stream);
}

void ImportProgressLine::finish()
{
    // Ends the line only if something was shown; resetting the width keeps a second call from
    // adding another blank line.
    if (m_terminal && m_shownWidth > 0) {
        std::fputc('\n', m_stream);
        std::fflush(m_stream);
        m_shownWidth = 0;
    }
}

} // namespace hvq

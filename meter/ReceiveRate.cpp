/*
 * Follows the queued byte counts an exchange reports. The first report fixes the starting count
 * and time, and later ones move the latest; the rate counts only bytes after the first report.
 */
#include "meter/ReceiveRate.h"

#include "meter/HistoryRecord.h"
#include "platform/Clock.h"

namespace hvq
{

namespace
{
// Below this the rate is mostly the poll's jitter.
constexpr double kShortestSpanMs = 200.0;
} // namespace

void ReceiveRate::queued(std::int32_t bytes)
{
    m_lastMs = m_clock.nowMs();
    if (m_firstBytes < 0) {
        m_firstBytes = bytes;
        m_firstMs = m_lastMs;
    }
    m_bytes = bytes;
}

int ReceiveRate::records() const
{
    // Whole records only: 30 bytes count as 2.
    return static_cast<int>(m_bytes / static_cast<std::int32_t>(HistoryRecord::size));
}

double ReceiveRate::recordsPerSecond() const
{
    const double span = m_lastMs - m_firstMs;
    if (m_firstBytes < 0 || span < kShortestSpanMs)
        return 0;
    // Example: 26 more bytes over 500 ms give 2 records in 0.5 s, which is 4 a second.
    return (m_bytes - m_firstBytes) / static_cast<double>(HistoryRecord::size) * 1000.0 / span;
}

} // namespace hvq

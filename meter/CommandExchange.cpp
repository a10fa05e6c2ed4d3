/*
 * Carries out one command and its reply by polling. The optional end slot is written through a
 * small lambda. The receive queue is purged before the write so stale bytes never join the reply.
 * The queue count is then polled until a stop rule fires, and a single read takes the reply.
 */
#include "meter/CommandExchange.h"

#include "link/tftdichip.h"
#include "platform/Clock.h"

#include <algorithm>

namespace hvq
{

QByteArray sendAndGetReply(tftdichip &link, Clock &clock, const QByteArray &stt, std::int32_t lenn,
                           const std::function<bool()> &stopRequested, ExchangeEnd *end,
                           const std::function<void(std::int32_t queued)> &queueGrew)
{
    const auto ended = [end](ExchangeEnd how) {
        if (end)
            *end = how;
    };
    // Set first, so every break out of the loop reports an ordinary reply and only the two early
    // returns overwrite it.
    ended(ExchangeEnd::Reply);
    link.purgeQueue(fQueue::fReceiveQueue);
    std::int32_t written = 0;
    link.write(stt.constData(), static_cast<std::int32_t>(stt.size()), written);

    double quietSince = clock.nowMs();
    std::int32_t n = 0;
    std::int32_t previous = 0;
    for (;;) {
        link.getReceiveQueueStatus(n); // a failed query leaves n as it was
        clock.sleepMs(5);
        // The quiet timer restarts only when the count grows, so a stalled queue ages toward the
        // 100 ms and 1000 ms limits.
        if (n > previous) {
            quietSince = clock.nowMs();
            if (queueGrew)
                queueGrew(n);
        }
        previous = n;
        if (n > maxReplyBytes) {
            ended(ExchangeEnd::TooLarge);
            return {}; // the rest stays queued until the next purge
        }
        if (stopRequested && stopRequested()) {
            ended(ExchangeEnd::Stopped);
            return {};
        }
        if (lenn != 0 && n >= lenn)
            break;
        const double quietMs = clock.nowMs() - quietSince;
        if (quietMs > 100.0 && n > 0)
            break;
        if (quietMs > 1000.0)
            break;
    }

    clock.sleepMs(10);
    // The buffer holds all that is asked for, though only n bytes are kept.
    const std::int32_t wanted = lenn != 0 ? std::clamp(lenn, 0, maxReplyBytes) : n;
    const std::int32_t ask = wanted + 5;
    QByteArray buffer(ask, '\0');
    std::int32_t got = 0;
    link.read(buffer.data(), ask, got);
    // Bytes that arrived after the wait ended are dropped: with n 17 and got 20 the reply keeps
    // 17; a failed read leaves got 0 and an empty reply.
    buffer.truncate(std::clamp(got, 0, std::min(n, ask)));
    return buffer;
}

} // namespace hvq

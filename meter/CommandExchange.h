#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

namespace hvq
{

class Clock;
class tftdichip;

// The exchange never lets the receive queue grow past this: a meter that
// never falls silent ends the wait with an empty reply.
constexpr std::int32_t maxReplyBytes = 4 * 1024 * 1024;

// How the wait for a reply ended.
enum class ExchangeEnd {
    Reply,    // the reply (possibly empty) is what arrived
    TooLarge, // more than maxReplyBytes arrived: the reply is empty
    Stopped,  // a stop was asked for while waiting: the reply is empty
};

// One command and its reply over an open link: purge the receive queue,
// write the command, poll the queue every 5 ms until `lenn` bytes (when not
// 0) are queued, or the queue has not grown for more than 0.1 s after
// something arrived, or more than 1 s has passed with nothing; then read once
// and cut the reply to the count queued when the wait ended. Statuses are
// not looked at: a dead link gives an empty reply after just over 1 s.
// `stopRequested`, when given, is asked at every poll; `end` tells why the
// wait ended; `queueGrew`, when given, hears the queued count whenever it
// has grown (it must be quick: it runs inside the poll).
QByteArray sendAndGetReply(tftdichip &link, Clock &clock, const QByteArray &stt, std::int32_t lenn,
                           const std::function<bool()> &stopRequested = {},
                           ExchangeEnd *end = nullptr,
                           const std::function<void(std::int32_t queued)> &queueGrew = {});

} // namespace hvq

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace hvq::d2xx
{

// What the simulated meter is: the devices it lists, its replies and the
// timing of the line. Read from an INI description file:
//
//   [devices]
//   serials = PP000123, FT1X2Y3Z   ; listed in this order; empty: none
//   second_listing = PP000123      ; optional: the second and later listings
//   [identity]
//   reply = PPSGS123456 1.03\r     ; answer to "I\r"; \r \n \\ \xHH; empty: silence
//   [history]
//   file = history.bin             ; answer to "H\r", relative to the description
//   bytes_per_second = 11520       ; rate at which reply bytes arrive
//   first_byte_ms = 20             ; delay from the command to the first byte
//   burst_bytes = 0                ; if > 0, after each burst of this many bytes ...
//   pause_ms = 0                   ; ... the meter pauses this long
//   open_fails = false             ; opening a device fails
//
// ';' or '#' starts a comment; a value may be put in double quotes to keep
// spaces or a ';'. The timing applies to both replies.
struct SimulatedMeterDescription {
    QList<QByteArray> serials;
    std::optional<QList<QByteArray>> secondListing;
    QByteArray identityReply;
    QByteArray historyReply;
    double bytesPerSecond = 11520;
    double firstByteMs = 20;
    int burstBytes = 0;
    double pauseMs = 0;
    bool openFails = false;

    // Throws hvq::Error with a message naming the file and the line.
    static SimulatedMeterDescription fromFile(const QString &path);
    static SimulatedMeterDescription fromText(const QByteArray &text, const QString &path,
                                              const QString &baseDir);
};

// Reads the escapes \r \n \\ \xHH; nullopt when an escape is malformed.
std::optional<QByteArray> unescapeMeterText(const QByteArray &text);

} // namespace hvq::d2xx

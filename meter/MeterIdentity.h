#pragma once

#include <QByteArray>
#include <optional>

namespace hvq
{

// What an HVQ meter tells of itself in answer to "I\r".
struct MeterIdentity {
    QByteArray serialNumber; // 8 characters, beginning "GS"
    QByteArray firmware;     // 4 characters
};

// An FTDI device whose serial number is longer than 4 characters and
// begins "PP" (exact bytes) may be a meter.
bool isCandidateSerial(const QByteArray &serial);

// A reply of at least 17 bytes beginning "PPSGS": serial number from
// characters 4 to 11, firmware from 13 to 16 (counting from 1).
std::optional<MeterIdentity> parseIdentificationReply(const QByteArray &reply);

} // namespace hvq

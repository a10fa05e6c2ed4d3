/*
 * Recognizes a meter by its FTDI serial prefix and pulls serial number and firmware from its
 * identification reply at fixed offsets.
 */
#include "meter/MeterIdentity.h"

namespace hvq
{

bool isCandidateSerial(const QByteArray &serial)
{
    return serial.size() > 4 && serial.startsWith("PP");
}

std::optional<MeterIdentity> parseIdentificationReply(const QByteArray &reply)
{
    if (reply.size() < 17 || !reply.startsWith("PPSGS"))
        return std::nullopt;
    return MeterIdentity{reply.mid(3, 8), reply.mid(12, 4)};
}

} // namespace hvq

#include "LocalTimeZone.h"

#include <QByteArray>
#include <cstdlib>
#include <ctime>

namespace hvq
{

void pinLocalTimeZoneToCurrentOffset()
{
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff; // seconds east of UTC
    const long magnitude = offset < 0 ? -offset : offset;
    const int hours = static_cast<int>(magnitude / 3600);
    const int minutes = static_cast<int>((magnitude % 3600) / 60);
    // POSIX counts the offset west of UTC, so its sign is the opposite.
    const QByteArray name = QByteArray("<") + (offset < 0 ? '-' : '+') +
                            QByteArray::number(hours).rightJustified(2, '0') +
                            QByteArray::number(minutes).rightJustified(2, '0') + '>';
    const QByteArray tz = name + (offset < 0 ? "" : "-") + QByteArray::number(hours) + ':' +
                          QByteArray::number(minutes).rightJustified(2, '0');
    setenv("TZ", tz.constData(), 1);
    tzset();
}

} // namespace hvq

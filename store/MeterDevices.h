#pragma once

#include "meter/MeterIdentity.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>
#include <stdexcept>

namespace hvq
{

class Database;

// One row of the device table as the meter selector and the exports see it.
struct MeterDevice {
    int id = 0;           // IDDEV
    QString serialNumber; // empty until the row's meter was first downloaded
    QString firmware;
    QString name; // given by the user; may be empty
    QDateTime firstDownload;
    QDateTime lastDownload;
};

// "GS123456" or "GS123456 (north field)"; a row without a serial shows its
// key ("Device 22").
QString meterLabel(const MeterDevice &device);

// Every device row, by key.
QVector<MeterDevice> meterDevices(Database &db);

// The row of a serial number, if any.
std::optional<MeterDevice> meterDeviceBySerial(Database &db, const QString &serialNumber);

// The device row a download of this meter stores under, found or made in a
// transaction of its own and committed before the download stores anything.
// The meter's serial picks its row; the first meter of a database whose
// row 22 has no serial yet takes row 22, so the data stored before meters
// were told apart stay with it; any other meter gets a new row. Firmware
// and last download are recorded each time, the first download once. Safe
// when other programs do the same on a shared database at the same time:
// a collision is retried against what the other one committed. Throws
// DatabaseError when the database refuses.
int deviceRowForMeter(Database &db, const MeterIdentity &meter,
                      const QDateTime &now = QDateTime::currentDateTime());

// The device row an export names: a serial number, or none given, when the
// meter remembered in the window's settings (`remembered`, a serial) is
// taken if the database knows it, else row 22. Throws UnknownMeterError for
// a serial the database does not know.
int deviceRowForExport(Database &db, const QString &serialNumber, const QString &remembered);

// "Unknown meter "X". Known meters: A, B." (or "No meter has been
// downloaded into this database yet.").
class UnknownMeterError : public std::runtime_error
{
public:
    UnknownMeterError(const QString &serial, const QVector<MeterDevice> &known);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Gives the row a name of the user's (empty clears it; cut to the column's
// kMeterNameLength characters).
inline constexpr int kMeterNameLength = 50;
void nameMeterDevice(Database &db, int deviceId, const QString &name);

} // namespace hvq

/*
 * Maps meters to rows of the device table. It reads rows into MeterDevice values, labels them,
 * finds or makes the row a download stores under, resolves the row an export names, and names a
 * row. deviceRowForMeter runs chooseRow in a transaction and runs it again whole on a concurrency
 * conflict, so each try sees what other stations committed meanwhile. chooseRow prefers the row
 * already holding the serial, then the free row schema::deviceId, and otherwise inserts a row
 * keyed above both the highest key and deviceId. deviceRowForExport throws UnknownMeterError,
 * which lists the rows that have serials.
 */
#include "MeterDevices.h"

#include "platform/lang/Messages.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Transaction.h"

#include <QStringList>
#include <algorithm>

namespace hvq
{

namespace
{
// A key another station stored meanwhile, an update conflict or a
// deadlock: seen afresh after the other transaction ended, the choice may
// go another way.
constexpr int kAttempts = 10;

bool isConcurrentConflict(const DatabaseError &error)
{
    // Only these two codes count as conflicts worth retrying; any other DatabaseError leaves
    // deviceRowForMeter at once.
    return error.sqlCode() == -803 || error.sqlCode() == -913;
}

// The column order is what deviceFrom reads by index; callers append their own where or order
// clause.
const QString kColumns = QStringLiteral(
    "select IDDEV, SERIAL_NUMBER, FIRMWARE, METER_NAME, FIRST_DOWNLOAD, LAST_DOWNLOAD "
    "from KRVDEVICES");

// Text columns are trimmed, so a serial read here compares equal to a trimmed one given by a
// caller; a null column gives an empty string or an invalid QDateTime.
MeterDevice deviceFrom(const QVector<QVariant> &row)
{
    MeterDevice device;
    device.id = row.at(0).toInt();
    device.serialNumber = row.at(1).toString().trimmed();
    device.firmware = row.at(2).toString().trimmed();
    device.name = row.at(3).toString().trimmed();
    device.firstDownload = row.at(4).toDateTime();
    device.lastDownload = row.at(5).toDateTime();
    return device;
}

std::optional<int> rowOfSerial(Database &db, const QString &serial)
{
    const ResultSet found =
        db.run(QStringLiteral("select IDDEV from KRVDEVICES where SERIAL_NUMBER = ?"), {serial});
    if (found.rows.isEmpty())
        return std::nullopt;
    // At most one row can match, since UX_KRVDEVICES_SERIAL makes serials unique.
    return found.rows.front().front().toInt();
}

int chooseRow(Database &db, const QString &serial, const QString &firmware, const QDateTime &now)
{
    if (const auto known = rowOfSerial(db, serial)) {
        // coalesce sets FIRST_DOWNLOAD only while it is null, so the first download's time is kept
        // on every later one.
        db.run(QStringLiteral("update KRVDEVICES set FIRMWARE = ?, LAST_DOWNLOAD = ?, "
                              "FIRST_DOWNLOAD = coalesce(FIRST_DOWNLOAD, ?) where IDDEV = ?"),
               {firmware, now, now, *known});
        return *known;
    }
    const bool firstRowFree =
        !db.run(
               QStringLiteral("select 1 from KRVDEVICES where IDDEV = ? and SERIAL_NUMBER is null"),
               {schema::deviceId})
             .rows.isEmpty();
    if (firstRowFree) {
        // Another station taking row 22 at the same time makes this update
        // conflict; the retry then sees its serial there.
        db.run(QStringLiteral("update KRVDEVICES set SERIAL_NUMBER = ?, FIRMWARE = ?, "
                              "FIRST_DOWNLOAD = ?, LAST_DOWNLOAD = ? "
                              "where IDDEV = ? and SERIAL_NUMBER is null"),
               {serial, firmware, now, now, schema::deviceId});
        // The update matches nothing if row 22 got a serial between the check and the update;
        // reading the serial back confirms this transaction holds the row, and otherwise a new row
        // is made.
        if (rowOfSerial(db, serial) == schema::deviceId)
            return schema::deviceId;
    }
    const int next = db.run(QStringLiteral("select coalesce(max(IDDEV), 0) + 1 from KRVDEVICES"))
                         .rows.at(0)
                         .at(0)
                         .toInt();
    // Keeps new keys above row 22: with keys up to 5, next is 6 and the id becomes 23; with keys
    // up to 30 it becomes 31.
    const int id = std::max(next, schema::deviceId + 1);
    db.run(QStringLiteral("insert into KRVDEVICES (IDDEV, DEV_TYPE, NUMER_SER, DATA_DODANIA, "
                          "SERIAL_NUMBER, FIRMWARE, FIRST_DOWNLOAD, LAST_DOWNLOAD) "
                          "values (?, 'HVQ', 0, ?, ?, ?, ?, ?)"),
           {id, now, serial, firmware, now, now});
    return id;
}

} // namespace

QString meterLabel(const MeterDevice &device)
{
    // A row without a serial is shown by its key through the kDeviceWithoutSerial message.
    const QString key = device.serialNumber.isEmpty()
                            ? messageText(msg::kDeviceWithoutSerial).arg(device.id)
                            : device.serialNumber;
    return device.name.isEmpty() ? key : QStringLiteral("%1 (%2)").arg(key, device.name);
}

QVector<MeterDevice> meterDevices(Database &db)
{
    QVector<MeterDevice> devices;
    for (const auto &row : db.run(kColumns + QStringLiteral(" order by IDDEV")).rows)
        devices << deviceFrom(row);
    return devices;
}

std::optional<MeterDevice> meterDeviceBySerial(Database &db, const QString &serialNumber)
{
    const ResultSet found =
        db.run(kColumns + QStringLiteral(" where SERIAL_NUMBER = ?"), {serialNumber.trimmed()});
    if (found.rows.isEmpty())
        return std::nullopt;
    return deviceFrom(found.rows.front());
}

int deviceRowForMeter(Database &db, const MeterIdentity &meter, const QDateTime &now)
{
    const QString serial = QString::fromLatin1(meter.serialNumber).trimmed();
    const QString firmware = QString::fromLatin1(meter.firmware).trimmed();
    // Each try is a fresh call to inTransaction; after the tenth conflicting try the error
    // propagates to the caller.
    for (int attempt = 1;; ++attempt) {
        try {
            return inTransaction(db, [&] { return chooseRow(db, serial, firmware, now); });
        } catch (const DatabaseError &e) {
            if (!isConcurrentConflict(e) || attempt >= kAttempts)
                throw;
        }
    }
}

UnknownMeterError::UnknownMeterError(const QString &serial, const QVector<MeterDevice> &known)
    : std::runtime_error("unknown meter")
{
    QStringList labels;
    // Rows without a serial are left out, so a database whose only row is the unclaimed row 22
    // gets the "no meter downloaded" text.
    for (const MeterDevice &device : known)
        if (!device.serialNumber.isEmpty())
            labels << meterLabel(device);
    m_text = QStringLiteral("Unknown meter \"%1\". ").arg(serial) +
             (labels.isEmpty()
                  ? QStringLiteral("No meter has been downloaded into this database yet.")
                  : QStringLiteral("Known meters: %1.").arg(labels.join(QStringLiteral(", "))));
}

int deviceRowForExport(Database &db, const QString &serialNumber, const QString &remembered)
{
    // A non-blank serial never falls back: unknown, it throws. A remembered serial the database
    // does not know silently gives row 22.
    if (!serialNumber.trimmed().isEmpty()) {
        if (const auto device = meterDeviceBySerial(db, serialNumber))
            return device->id;
        throw UnknownMeterError(serialNumber.trimmed(), meterDevices(db));
    }
    if (!remembered.trimmed().isEmpty())
        if (const auto device = meterDeviceBySerial(db, remembered))
            return device->id;
    return schema::deviceId;
}

void nameMeterDevice(Database &db, int deviceId, const QString &name)
{
    // An empty name after trimming is stored as a null of string type, which clears the column.
    const QString trimmed = name.trimmed().left(kMeterNameLength);
    db.run(QStringLiteral("update KRVDEVICES set METER_NAME = ? where IDDEV = ?"),
           {trimmed.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(trimmed),
            deviceId});
}

} // namespace hvq

#include "DatabaseHeader.h"
#include "platform/lang/Messages.h"

#include <QFile>
#include <QtEndian>

namespace hvq
{

namespace
{

// The engine's page types, and where the header page keeps its fields.
constexpr quint8 kHeaderPageType = 1;
constexpr quint8 kPageInventoryType = 2;
constexpr int kPageSizeOffset = 16;
constexpr int kStructureVersionOffset = 18;
constexpr int kHeaderBytes = 20;
// The on-disk structure this engine reads, with the flag that marks a
// Firebird (not an older engine's) file.
constexpr quint16 kFirebirdFlag = 0x8000;
constexpr quint16 kStructureVersion = 12;
constexpr int kSmallestPage = 1024;
constexpr int kLargestPage = 16384;

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

QString databaseHeaderProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const qint64 length = file.size();
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() < kHeaderBytes)
        return messageText(msg::kHeaderTooShort).arg(length);
    const auto bytes = reinterpret_cast<const uchar *>(header.constData());
    if (bytes[0] != kHeaderPageType)
        return messageText(msg::kHeaderMissing);
    const quint16 version = qFromLittleEndian<quint16>(bytes + kStructureVersionOffset);
    if ((version & kFirebirdFlag) == 0 || (version & ~kFirebirdFlag) != kStructureVersion)
        return messageText(msg::kHeaderStructure)
            .arg(version & ~kFirebirdFlag)
            .arg(kStructureVersion);
    const int pageSize = qFromLittleEndian<quint16>(bytes + kPageSizeOffset);
    if (!isPowerOfTwo(pageSize) || pageSize < kSmallestPage || pageSize > kLargestPage)
        return messageText(msg::kHeaderPageSize).arg(pageSize);
    if (length < 2 * qint64(pageSize) || length % pageSize != 0)
        return messageText(msg::kHeaderLength).arg(pageSize).arg(length);
    // The page after the header is always the first page inventory.
    char type = 0;
    if (!file.seek(pageSize) || !file.getChar(&type) ||
        static_cast<quint8>(type) != kPageInventoryType)
        return messageText(msg::kHeaderSecondPage).arg(pageSize);
    return {};
}

} // namespace hvq

#include "DatabaseHeader.h"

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
        return QStringLiteral("it is too short (%1 bytes) to hold a header page").arg(length);
    const auto bytes = reinterpret_cast<const uchar *>(header.constData());
    if (bytes[0] != kHeaderPageType)
        return QStringLiteral("it does not begin with a header page");
    const quint16 version = qFromLittleEndian<quint16>(bytes + kStructureVersionOffset);
    if ((version & kFirebirdFlag) == 0 || (version & ~kFirebirdFlag) != kStructureVersion)
        return QStringLiteral("its on-disk structure version is %1, and this engine reads %2 only")
            .arg(version & ~kFirebirdFlag)
            .arg(kStructureVersion);
    const int pageSize = qFromLittleEndian<quint16>(bytes + kPageSizeOffset);
    if (!isPowerOfTwo(pageSize) || pageSize < kSmallestPage || pageSize > kLargestPage)
        return QStringLiteral("its header gives a page size of %1 bytes, which no database has")
            .arg(pageSize);
    if (length < 2 * qint64(pageSize) || length % pageSize != 0)
        return QStringLiteral("its header gives pages of %1 bytes, which its length of %2 bytes "
                              "contradicts")
            .arg(pageSize)
            .arg(length);
    // The page after the header is always the first page inventory.
    char type = 0;
    if (!file.seek(pageSize) || !file.getChar(&type) ||
        static_cast<quint8>(type) != kPageInventoryType)
        return QStringLiteral("its header gives pages of %1 bytes, which its second page "
                              "contradicts")
            .arg(pageSize);
    return {};
}

} // namespace hvq

/*
 * Saves prepared report pages to a binary file and reads them back with QDataStream at a fixed
 * stream version. The file is a raw mark, a format version, the template name, the preparation
 * time and a page count, then for each page its size, margins, orientation and items. Each item is
 * written and read field by field in one fixed order by write and read, with the optional vector
 * picture after a flag. Loading checks the mark, version and counts and stops at the first bad
 * value, throwing an error naming the file.
 */
#include "PreparedReportFile.h"

#include "platform/Error.h"
#include "platform/ExportFile.h"
#include "platform/lang/Messages.h"

#include <QDataStream>
#include <QFile>

namespace hvq::report
{

namespace
{

const QByteArray kMagic("HVQPREP");
constexpr qint32 kVersion = 1;
// A fixed stream version keeps the encoding the same on both sides regardless of the Qt default.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

// The stream operators for styles and frame lines must read fields in exactly the order they write
// them.
QDataStream &operator<<(QDataStream &s, const TextStyle &t)
{
    return s << t.family << t.pixelSize << t.bold << t.italic << t.underline << t.color;
}
QDataStream &operator>>(QDataStream &s, TextStyle &t)
{
    return s >> t.family >> t.pixelSize >> t.bold >> t.italic >> t.underline >> t.color;
}
QDataStream &operator<<(QDataStream &s, const FrameLines &f)
{
    return s << f.left << f.top << f.right << f.bottom << f.width << f.color;
}
QDataStream &operator>>(QDataStream &s, FrameLines &f)
{
    return s >> f.left >> f.top >> f.right >> f.bottom >> f.width >> f.color;
}

void write(QDataStream &s, const PageItem &i)
{
    // Enumerations are written as qint32 so their width on disk does not depend on the enum type.
    s << qint32(i.kind) << i.objectName << i.bandName << qint32(i.band) << i.dataBand
      << qint32(i.bandInstance) << i.rect << i.text << i.style << qint32(i.alignment) << i.wordWrap
      << i.frame << i.fill << i.image << bool(i.vector);
    if (i.vector)
        s << *i.vector;
    s << i.keepAspect << i.gradientStart << i.gradientEnd << i.gradientVertical;
}

void read(QDataStream &s, PageItem &i)
{
    // Enumerations are read into integers first so they can be range-checked before being cast.
    qint32 kind = 0, band = 0, instance = 0, alignment = 0;
    bool hasVector = false;
    s >> kind >> i.objectName >> i.bandName >> band >> i.dataBand >> instance >> i.rect >> i.text >>
        i.style >> alignment >> i.wordWrap >> i.frame >> i.fill >> i.image >> hasVector;
    // An out-of-range kind or band marks the stream corrupt and leaves the rest of the item
    // unread; the callers' loops stop on that status.
    if (kind < 0 || kind > qint32(ItemKind::Gradient) || band < 0 ||
        band > qint32(BandKind::PageFooter)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    i.kind = ItemKind(kind);
    i.band = BandKind(band);
    i.bandInstance = instance;
    i.alignment = Qt::Alignment(alignment);
    if (hasVector) {
        auto picture = std::make_shared<QPicture>();
        // A fresh picture is made for each item that had one.
        s >> *picture;
        i.vector = std::move(picture);
    }
    s >> i.keepAspect >> i.gradientStart >> i.gradientEnd >> i.gradientVertical;
}

} // namespace

void savePreparedReport(const PreparedReport &report, const QString &fileName)
{
    ExportFile file(fileName);
    QDataStream s(&file.device());
    s.setVersion(kStreamVersion);
    // The mark is written without a length prefix, so loading reads exactly kMagic.size() bytes
    // back.
    s.writeRawData(kMagic.constData(), static_cast<int>(kMagic.size()));
    s << kVersion << report.templateName << report.preparedAt << qint32(report.pages.size());
    for (const Page &page : report.pages) {
        s << page.size << page.margins << page.landscape << qint32(page.items.size());
        for (const PageItem &item : page.items)
            write(s, item);
    }
    // The device is checked and committed only after every page has been written.
    file.checkDevice();
    file.commit();
}

PreparedReport loadPreparedReport(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(messageText(msg::kFileNotOpened).arg(fileName, file.errorString()));
    const auto damaged = [&](const QString &why) {
        return Error(messageText(msg::kNotPreparedReport).arg(fileName, why));
    };
    QDataStream s(&file);
    s.setVersion(kStreamVersion);
    QByteArray magic(kMagic.size(), '\0');
    // A file shorter than the mark, or with other bytes there, is rejected before anything else is
    // read.
    if (s.readRawData(magic.data(), static_cast<int>(magic.size())) != magic.size() ||
        magic != kMagic)
        throw damaged(messageText(msg::kPreparedNoMark));
    qint32 version = 0, pageCount = 0;
    PreparedReport report;
    s >> version;
    // Only the exact format version is accepted; the error shows the number found.
    if (version != kVersion)
        throw damaged(messageText(msg::kPreparedVersion).arg(version));
    s >> report.templateName >> report.preparedAt >> pageCount;
    // A truncated header or negative page count stops loading before any page is read.
    if (s.status() != QDataStream::Ok || pageCount < 0)
        throw damaged(messageText(msg::kPreparedHeader));
    // Loops stop as soon as the stream status goes bad, so a huge count in a truncated file ends
    // at the end of the data.
    for (qint32 p = 0; p < pageCount && s.status() == QDataStream::Ok; ++p) {
        Page page;
        qint32 itemCount = 0;
        s >> page.size >> page.margins >> page.landscape >> itemCount;
        // A negative item count marks the stream corrupt, which ends both loops and leads to the
        // error below.
        if (itemCount < 0)
            s.setStatus(QDataStream::ReadCorruptData);
        for (qint32 i = 0; i < itemCount && s.status() == QDataStream::Ok; ++i) {
            PageItem item;
            read(s, item);
            page.items.append(std::move(item));
        }
        report.pages.append(std::move(page));
    }
    // Any read past the end or corrupt value anywhere in the pages is reported once here, and no
    // partial report is returned.
    if (s.status() != QDataStream::Ok)
        throw damaged(messageText(msg::kPreparedPages));
    return report;
}

} // namespace hvq::report

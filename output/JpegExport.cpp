#include "output/JpegExport.h"
#include "platform/lang/Messages.h"

#include "platform/Error.h"
#include "platform/ExportFile.h"
#include "platform/TerminationSignals.h"
#include "platform/report/PagePainter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <memory>
#include <vector>

namespace hvq
{

namespace
{

Error cannotWrite(const QString &fileName, const QString &reason)
{
    return Error(messageText(msg::kFileNotWritten).arg(fileName, reason));
}

QByteArray encodePage(const report::Page &page, const QString &fileName)
{
    const QImage image = report::renderPage(page, kJpegDotsPerInch);
    if (image.isNull())
        throw cannotWrite(fileName, messageText(msg::kPageTooLarge));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    // The resolution goes into the file from the image's dots per metre.
    if (!writer.write(image))
        throw cannotWrite(fileName, writer.errorString());
    return bytes;
}

} // namespace

QString jpegPageFileName(const QString &fileName, int pageNumber)
{
    if (pageNumber <= 1)
        return fileName;
    const QFileInfo info(fileName);
    const QString numbered = info.completeBaseName() + QStringLiteral("_%1").arg(pageNumber);
    const QString name =
        info.suffix().isEmpty() ? numbered : numbered + QLatin1Char('.') + info.suffix();
    const QString folder = info.path();
    // A bare name stays bare: the folder "." is not added to it.
    return fileName.contains(QLatin1Char('/')) ? folder + QLatin1Char('/') + name : name;
}

void exportJpegPages(const report::PreparedReport &report, const QString &fileName)
{
    if (report.isEmpty())
        throw cannotWrite(fileName, messageText(msg::kReportNoPages));
    // Every picture is written and synced under a temporary name before any
    // replaces its target, so a full disk, a refused folder or a stop
    // request leaves the old files.
    std::vector<std::unique_ptr<ExportFile>> files;
    files.reserve(report.pages.size());
    for (int n = 1; n <= report.pageCount(); ++n) {
        TerminationSignals::stopPoint();
        const QString name = jpegPageFileName(fileName, n);
        auto file = std::make_unique<ExportFile>(name);
        if (n == 1 && file->isStream() && report.pageCount() > 1)
            throw FileWriteError(fileName,
                                 messageText(msg::kJpegPagesToStream).arg(report.pageCount()));
        file->write(encodePage(report.pages[n - 1], name));
        file->finish();
        files.push_back(std::move(file));
    }
    for (const auto &file : files)
        file->commit();
}

QString JpegExportFilter::title() const
{
    return QStringLiteral("JPEG image");
}

QString JpegExportFilter::fileFilter() const
{
    return QStringLiteral("JPEG Image File (*.jpg)");
}

QString JpegExportFilter::defaultSuffix() const
{
    return QStringLiteral("jpg");
}

void JpegExportFilter::write(const report::PreparedReport &report, const QString &fileName) const
{
    exportJpegPages(report, fileName);
}

} // namespace hvq

#include "XlsExport.h"
#include "platform/lang/Messages.h"

#include "output/ExportFile.h"
#include "output/OdsExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace hvq
{

namespace
{

// The first bytes of every OLE2 compound file, the container of BIFF8.
const QByteArray kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

} // namespace

XlsExportFilter::XlsExportFilter(SpreadsheetConverter converter) : m_converter(std::move(converter))
{
}

QString XlsExportFilter::title() const
{
    return QStringLiteral("Excel workbook");
}

QString XlsExportFilter::fileFilter() const
{
    return QStringLiteral("Microsoft Excel (*.xls)");
}

QString XlsExportFilter::defaultSuffix() const
{
    return QStringLiteral("xls");
}

void XlsExportFilter::write(const report::PreparedReport &report, const QString &fileName) const
{
    const QTemporaryDir work;
    if (!work.isValid())
        throw FileWriteError(fileName,
                             messageText(msg::kNoTemporaryFolder).arg(work.errorString()));
    const QString ods = work.filePath(QStringLiteral("report.ods"));
    {
        QFile f(ods);
        if (!f.open(QIODevice::WriteOnly))
            throw FileWriteError(fileName, f.errorString());
        OdsExportFilter().writeTo(report, f, fileName);
    }

    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(m_converter.program,
                 {QStringLiteral("-env:UserInstallation=") +
                      QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                  QStringLiteral("--outdir"), work.path(), ods});
    if (!office.waitForStarted())
        throw FileWriteError(fileName, messageText(msg::kSpreadsheetNotStarted)
                                           .arg(m_converter.program, office.errorString()));
    if (!office.waitForFinished(m_converter.timeoutMs)) {
        office.kill();
        office.waitForFinished();
        throw FileWriteError(
            fileName, messageText(msg::kSpreadsheetTimeout).arg(m_converter.timeoutMs / 1000));
    }
    const QString output = QString::fromLocal8Bit(office.readAll()).trimmed();
    const QString xls = work.filePath(QStringLiteral("report.xls"));
    QFile converted(xls);
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 ||
        !converted.open(QIODevice::ReadOnly))
        throw FileWriteError(fileName,
                             messageText(msg::kSpreadsheetFailed)
                                 .arg(office.exitCode())
                                 .arg(output.isEmpty() ? QStringLiteral("no workbook") : output));
    const QByteArray bytes = converted.readAll();
    if (!bytes.startsWith(kCompoundFileSignature))
        throw FileWriteError(fileName, messageText(msg::kSpreadsheetNoWorkbook));
    ExportFile file(fileName);
    file.write(bytes);
    file.commit();
}

} // namespace hvq

#include "ExportFixture.h"
#include "output/ExportFile.h"
#include "output/XlsExport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

using namespace hvq;
using namespace hvq::test;

namespace
{

// LibreOffice's reading of a spreadsheet, as CSV text (UTF-8), or empty.
QString asCsv(const QString &file, const QString &work)
{
    QProcess p;
    p.start("soffice",
            {"-env:UserInstallation=" + QUrl::fromLocalFile(work + "/profile").toString(),
             "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
             work, file});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(readAll(work + "/" + QFileInfo(file).completeBaseName() + ".csv"));
}

struct Spreadsheets : public ExportFixture {
    void SetUp() override
    {
        const int s = sample(2, QStringLiteral("Rye"), QStringLiteral("north; \"A\""));
        result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
        result(s, at(2024, 5, 2, 9, 10), 15.5, -1);
        const int t = sample(1, QStringLiteral("Пшеница"), QStringLiteral("Żyto"));
        result(t, at(2024, 4, 1, 7, 0), 11.0, 18.0);
    }
    // LibreOffice quotes only the texts that need it.
    const std::string expected = "Sample: 1   Żyto,,\n"
                                 "Species: Пшеница,,\n"
                                 "01.04.2024    07:00,11.0 %,18.0 °C\n"
                                 "\"Sample: 2   north; \"\"A\"\"\",,\n"
                                 "Species: Rye,,\n"
                                 "01.05.2024    08:05,14.0 %,20.5 °C\n"
                                 "02.05.2024    09:10,15.5 %,-1.0 °C";
};

std::string lines(const QString &csv)
{
    return csv.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts).join('\n').toStdString();
}

} // namespace

// One round trip each through LibreOffice: it is slow to start.
TEST_F(Spreadsheets, OdsAndXlsOpenInLibreOfficeWithTheRowsInOrder)
{
    const SpreadsheetPrograms office{true, true};
    ASSERT_EQ(exports.exportData(DataFileType::Ods, outFile("data.ods"), office),
              DataExportOutcome::Written);
    const QByteArray ods = readAll(outFile("data.ods"));
    EXPECT_EQ(ods.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(ods.mid(38, 46), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
    QDir(out.path()).mkdir("ods");
    EXPECT_EQ(lines(asCsv(outFile("data.ods"), outFile("ods"))), expected);

    ASSERT_EQ(exports.exportData(DataFileType::Xls, outFile("data.xls"), office),
              DataExportOutcome::Written);
    EXPECT_TRUE(readAll(outFile("data.xls")).startsWith("\xD0\xCF\x11\xE0"));
    QDir(out.path()).mkdir("xls");
    EXPECT_EQ(lines(asCsv(outFile("data.xls"), outFile("xls"))), expected);
}

TEST_F(Spreadsheets, AFailingSpreadsheetProgramIsAnErrorAndTheOldFileStays)
{
    QFile old(outFile("data.xls"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    report.LoadLanguageReport();
    report.frxReport1.prepareReport();
    const struct {
        QString program;
        const char *reason;
    } cases[] = {{outFile("no-such-office"), "could not be started"},
                 {"/bin/false", "failed"},
                 {"/bin/true", "failed"}};
    for (const auto &c : cases) {
        try {
            XlsExportFilter({c.program, 20000})
                .write(report.frxReport1.preparedReport(), outFile("data.xls"));
            ADD_FAILURE() << "no error for " << c.program.toStdString();
        } catch (const FileWriteError &e) {
            EXPECT_TRUE(e.reason().contains(c.reason)) << e.reason().toStdString();
            EXPECT_TRUE(e.text().contains(outFile("data.xls")));
        }
        EXPECT_EQ(readAll(outFile("data.xls")), QByteArray("old"));
    }
}

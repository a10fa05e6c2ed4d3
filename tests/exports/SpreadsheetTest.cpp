/*
 * Checks that the ODS and XLS exports open in LibreOffice with the expected rows, sheets and
 * column widths. It also checks that a missing, failing or hanging spreadsheet program leaves the
 * earlier file in place. LibreOffice runs headless to convert each written file to CSV or flat
 * ODS, and the file it writes back is compared with what the fixture's samples should give. SetUp
 * stores two samples before each test, and expected holds the rows they give. Converter failures
 * go through XlsExportFilter, given a program path and a time limit, and are checked through the
 * FileWriteError or WorkStopped it throws.
 */
#include "ExportFixture.h"
#include "output/XlsExport.h"
#include "platform/ExportFile.h"

#include "platform/TerminationSignals.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <atomic>
#include <thread>

using namespace hvq;
using namespace hvq::test;

namespace
{

// LibreOffice's reading of a spreadsheet, as CSV text (UTF-8), or empty.
QString asCsv(const QString &file, const QString &work)
{
    // Each conversion gets a profile directory under work, so separate calls do not share one
    // LibreOffice user installation. In the filter options, 44 and 34 are the ASCII codes of the
    // comma separator and the double-quote delimiter.
    QProcess p;
    p.start("soffice",
            {"-env:UserInstallation=" + QUrl::fromLocalFile(work + "/profile").toString(),
             "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
             work, file});
    // The process gets two minutes. After that it is killed and reaped, and the empty result makes
    // the caller's comparison fail instead of hanging the test.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // LibreOffice names its output after the input's complete base name, so "data.ods" converted
    // into work becomes work/data.csv.
    return QString::fromUtf8(readAll(work + "/" + QFileInfo(file).completeBaseName() + ".csv"));
}

// Before each test this stores sample 1 (species "Пшеница") with one result and sample 2 (species
// "Rye") with two. Sample 1 is added second but read first in expected. The description of sample
// 2 holds a semicolon and quotes, so the CSV must quote and double them.
struct Spreadsheets : public ExportFixture {
    void SetUp() override
    {
        // A non-ASCII species and description on the other sample check that UTF-8 text survives
        // the export.
        const int s = sample(2, QStringLiteral("Rye"), QStringLiteral("north; \"A\""));
        result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
        // A negative temperature, which expected shows as "-1.0 °C".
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

// Splits on LF or CRLF and drops empty lines, so a comparison does not depend on line endings or a
// trailing newline.
std::string lines(const QString &csv)
{
    return csv.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts).join('\n').toStdString();
}

} // namespace

// One round trip each through LibreOffice: it is slow to start.
TEST_F(Spreadsheets, OdsAndXlsOpenInLibreOfficeWithTheRowsInOrder)
{
    // Both exports run in one test, so LibreOffice starts twice instead of once per format.
    const SpreadsheetPrograms office{true, true};
    ASSERT_EQ(exports.exportData(DataFileType::Ods, outFile("data.ods"), office),
              DataExportOutcome::Written);
    const QByteArray ods = readAll(outFile("data.ods"));
    // In a ZIP the first local header is 30 bytes, then comes the entry name. OpenDocument puts
    // the uncompressed "mimetype" entry first, so its 46-byte content starts at offset 38.
    EXPECT_EQ(ods.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(ods.mid(38, 46), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
    // A separate work directory per format keeps each conversion's profile and CSV apart.
    QDir(out.path()).mkdir("ods");
    EXPECT_EQ(lines(asCsv(outFile("data.ods"), outFile("ods"))), expected);

    ASSERT_EQ(exports.exportData(DataFileType::Xls, outFile("data.xls"), office),
              DataExportOutcome::Written);
    // A binary XLS is a compound document, and its first four bytes are that container's fixed
    // signature.
    EXPECT_TRUE(readAll(outFile("data.xls")).startsWith("\xD0\xCF\x11\xE0"));
    QDir(out.path()).mkdir("xls");
    EXPECT_EQ(lines(asCsv(outFile("data.xls"), outFile("xls"))), expected);
}

TEST_F(Spreadsheets, AFailingSpreadsheetProgramIsAnErrorAndTheOldFileStays)
{
    // The stale content "old" must still be there after every failed write.
    QFile old(outFile("data.xls"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    report.LoadLanguageReport();
    report.frxReport1.prepareReport();
    // There are three ways to fail. A path that does not exist cannot start, "/bin/false" exits
    // with an error, and "/bin/true" exits cleanly without producing the converted file; the last
    // two are both reported as "failed".
    const struct {
        QString program;
        const char *reason;
    } cases[] = {{outFile("no-such-office"), "could not be started"},
                 {"/bin/false", "failed"},
                 {"/bin/true", "failed"}};
    for (const auto &c : cases) {
        try {
            // The middle value is the time limit in milliseconds: 20000 here, and 1500 in the
            // hanging test, where it is reported as "1 s".
            XlsExportFilter({c.program, 20000, {}})
                .write(report.frxReport1.preparedReport(), outFile("data.xls"));
            ADD_FAILURE() << "no error for " << c.program.toStdString();
        } catch (const FileWriteError &e) {
            EXPECT_TRUE(e.reason().contains(c.reason)) << e.reason().toStdString();
            // The message names the target file, not only the reason.
            EXPECT_TRUE(e.text().contains(outFile("data.xls")));
        }
        EXPECT_EQ(readAll(outFile("data.xls")), QByteArray("old"));
    }
}

namespace
{

// Holds what readSheets found: the number of sheets and up to eight widths of the first sheet's
// columns. On a timeout both stay empty.
struct SheetsRead {
    int sheets = 0;
    QList<double> firstSheetWidths; // inches, column by column
};

// How LibreOffice reads a spreadsheet: its sheets and the widths of the
// first sheet's columns, from its flat OpenDocument conversion.
SheetsRead readSheets(const QString &file, const QString &work)
{
    QProcess p;
    p.start("soffice",
            {"-env:UserInstallation=" + QUrl::fromLocalFile(work + "/profile").toString(),
             "--headless", "--convert-to", "fods", "--outdir", work, file});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    QXmlStreamReader x(readAll(work + "/" + QFileInfo(file).completeBaseName() + ".fods"));
    SheetsRead read;
    QMap<QString, double> widths;
    // readNextStartElement returns false on end elements before the document ends, so the loop
    // continues until atEnd. Only start elements are acted on.
    while (x.readNextStartElement() || !x.atEnd()) {
        if (!x.isStartElement())
            continue;
        // A column style is registered with width 0 until its properties element supplies one.
        if (x.name() == u"style" && x.attributes().value("style:family") == u"table-column")
            widths[x.attributes().value("style:name").toString()] = 0;
        if (x.name() == u"table-column-properties" && !widths.isEmpty()) {
            QString w = x.attributes().value("style:column-width").toString();
            // Widths are converted to inches: "3.5cm" gives 3.5 / 2.54 ≈ 1.38. Any unit other than
            // cm or mm is taken as inches, and chop(2) removes the two-letter unit.
            const double factor = w.endsWith("cm") ? 1 / 2.54 : w.endsWith("mm") ? 1 / 25.4 : 1;
            w.chop(2);
            widths[widths.lastKey()] = w.toDouble() * factor;
        }
        // Only table:table elements of the table namespace count as sheets.
        if (x.name() == u"table" && x.namespaceUri().endsWith(u"table:1.0"))
            ++read.sheets;
        if (x.name() == u"table-column" && read.sheets == 1) {
            // A missing repeat attribute reads as 0, so at least one width is added. A style with
            // no recorded width adds 0.
            const int repeated =
                std::max(1, x.attributes().value("table:number-columns-repeated").toInt());
            for (int i = 0; i < repeated && read.firstSheetWidths.size() < 8; ++i)
                read.firstSheetWidths
                    << widths.value(x.attributes().value("table:style-name").toString());
        }
    }
    return read;
}

} // namespace

// The rows of every page on one sheet of the XLS, in order, without empty
// rows; a sheet a page in the ODS; in both, columns as wide as their texts.
TEST_F(Spreadsheets, XlsIsOneSheetAndColumnsFitTheirTexts)
{
    // Adds 120 results to a third sample, which the report prepares as three pages.
    results(sample(3, "Oats", "many"), 120); // three pages
    const SpreadsheetPrograms office{true, true};
    ASSERT_EQ(exports.exportData(DataFileType::Xls, outFile("data.xls"), office),
              DataExportOutcome::Written);
    ASSERT_EQ(exports.exportData(DataFileType::Ods, outFile("data.ods"), office),
              DataExportOutcome::Written);
    ASSERT_GE(report.frxReport1.preparedReport().pageCount(), 3);

    // LibreOffice's CSV is of the first sheet: here every row.
    QDir(out.path()).mkdir("csv");
    // Unlike lines(), this split keeps empty parts, so an empty row between pages would shift the
    // indices checked below.
    const QStringList rows =
        asCsv(outFile("data.xls"), outFile("csv")).split(QRegularExpression("\r?\n"));
    // This needs 7 rows from expected, 2 heading rows of sample 3 and its 120 results: 129 in all.
    ASSERT_GE(rows.size(), 7 + 2 + 120);
    EXPECT_EQ(rows.mid(0, 7).join('\n').toStdString(), expected);
    EXPECT_EQ(rows[7], "Sample: 3   many,,");
    EXPECT_EQ(rows[8], "Species: Oats,,");
    EXPECT_EQ(rows[9], "01.05.2024    08:00,14.5 %,20.5 °C");
    // The results are one minute apart from 08:00, so the 120th one, at index 9 + 119, is at
    // 09:59.
    EXPECT_EQ(rows[128], "01.05.2024    09:59,14.5 %,20.5 °C");
    // Anything after row 128 may only be empty strings, such as the part after a final newline.
    EXPECT_TRUE(rows.mid(129).join("").isEmpty());

    // "01.05.2024    08:00" in Tahoma 16 px is about 1.4 inches wide.
    for (const char *name : {"data.xls", "data.ods"}) {
        const QString work = outFile(QStringLiteral("read-") + name);
        QDir().mkpath(work);
        const SheetsRead read = readSheets(outFile(name), work);
        if (QByteArray(name).endsWith(".xls"))
            EXPECT_EQ(read.sheets, 1);
        else
            EXPECT_EQ(read.sheets, report.frxReport1.preparedReport().pageCount());
        ASSERT_GE(read.firstSheetWidths.size(), 3) << name;
        // A column that fits the date and time text lies between 1.3 and 2.2 inches.
        EXPECT_GT(read.firstSheetWidths[0], 1.3) << name;
        EXPECT_LT(read.firstSheetWidths[0], 2.2) << name;
        EXPECT_GT(read.firstSheetWidths[1], 0.5) << name; // "14.5 %"
    }
}

// The spreadsheet program that hangs (with a child, flooding its output) is
// ended with its whole process group on the time limit and on cancel; the
// message quotes a few lines of its output; no temporary files stay.
TEST_F(Spreadsheets, AHangingSpreadsheetProgramIsEndedWithItsChildren)
{
    report.LoadLanguageReport();
    report.frxReport1.prepareReport();
    const report::PreparedReport &prepared = report.frxReport1.preparedReport();
    writeFile(outFile("data.xls"), "old");
    QDir(out.path()).mkdir("tmp");
    // TMPDIR points into the output directory so leftover temporary files can be counted. It is
    // restored at the end, and unset if it was unset before, which qgetenv reports as a null
    // array.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(outFile("tmp")));

    // The first pass runs into the time limit. The second pass is cancelled while the program
    // still runs.
    for (const bool cancel : {false, true}) {
        const QString office = outFile(cancel ? "cancelled" : "limit");
        QDir().mkpath(office);
        // On the limit it even ignores SIGTERM.
        writeHangingOffice(office, !cancel);
        std::atomic<bool> cancelled = false;
        // This stands in for a cancel button. It sets the flag only once waitForHangingOffice
        // reports the program running, and only in the cancelling pass.
        std::thread button([&] {
            if (cancel && !waitForHangingOffice(office).isEmpty())
                cancelled = true;
        });
        // While cancelling, the limit is 60 s so that only the cancel can stop the program.
        // Otherwise 1500 ms is reported as "1 s".
        SpreadsheetConverter converter{office + "/soffice", cancel ? 60000 : 1500, {}};
        converter.cancelRequested = [&] { return cancelled.load(); };
        try {
            XlsExportFilter(converter).write(prepared, outFile("data.xls"));
            ADD_FAILURE() << "no error";
        } catch (const WorkStopped &e) {
            EXPECT_TRUE(cancel) << e.text().toStdString();
        } catch (const FileWriteError &e) {
            EXPECT_FALSE(cancel) << e.text().toStdString();
            EXPECT_TRUE(e.reason().contains("did not finish within 1 s")) << e.text().toStdString();
            // The flooding output is quoted only in part, ending in an ellipsis, and the whole
            // reason stays under 400 characters.
            EXPECT_TRUE(e.reason().contains("xxxxxxxx…")) << e.text().toStdString();
            EXPECT_LT(e.reason().size(), 400) << e.text().toStdString();
        }
        // The thread is joined before the checks, so it cannot set the flag after the next pass
        // has started.
        button.join();
        // Every process of the program, child included, must have ended within a second.
        EXPECT_TRUE(allEnded(waitForHangingOffice(office, 1000)));
        EXPECT_EQ(readAll(outFile("data.xls")), QByteArray("old"));
        EXPECT_EQ(namesIn(outFile("tmp")), QStringList());
    }
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}

/*
 * Checks the data export's outcome for each file type and each choice of available spreadsheet
 * programs, and how output files replace old ones. Empty braces pass a SpreadsheetPrograms with
 * both unavailable, as the Xls and Ods refusals show. Writing goes through ExportFile, which
 * replaces the target only when the write completes; a failed or interrupted export leaves the old
 * file in place and nothing else in the output folder.
 */
#include "ExportFixture.h"
#include "platform/ExportFile.h"

#include <QDir>
#include <QFile>

using namespace hvq;
using namespace hvq::test;

namespace
{

// Every data file type, so each outcome is checked for all of them.
constexpr DataFileType kAllTypes[] = {DataFileType::Xls, DataFileType::Ods, DataFileType::Text};

} // namespace

TEST_F(ExportFixture, NoMarkedSampleGivesNoObjectsForEveryTypeEvenWithoutSpreadsheetPrograms)
{
    // The fourth argument 0 leaves this sample unmarked, so no sample is selected.
    const int unmarked = sample(1, "Wheat", "x", 0);
    result(unmarked, at(2024, 5, 1), 14.0, 20);
    for (const SpreadsheetPrograms programs :
         {SpreadsheetPrograms{false, false}, SpreadsheetPrograms{true, true}})
        for (const DataFileType type : kAllTypes) {
            // The missing-objects check wins even with both programs unavailable: Xls gives
            // NoObjects, not NoExcel.
            EXPECT_EQ(exports.exportData(type, outFile("none"), programs),
                      DataExportOutcome::NoObjects);
            EXPECT_FALSE(QFile::exists(outFile("none")));
        }
}

TEST_F(ExportFixture, WithoutSpreadsheetProgramsXlsAndOdsAreRefusedAndTextIsWritten)
{
    const int s = sample(1, "Wheat");
    result(s, at(2024, 5, 1), 14.0, 20);
    EXPECT_EQ(exports.exportData(DataFileType::Xls, outFile("a.xls"), {}),
              DataExportOutcome::NoExcel);
    EXPECT_EQ(exports.exportData(DataFileType::Ods, outFile("a.ods"), {}),
              DataExportOutcome::NoCalc);
    EXPECT_EQ(exports.exportData(DataFileType::Text, outFile("a.txt"), {}),
              DataExportOutcome::Written);
    EXPECT_FALSE(QFile::exists(outFile("a.xls")));
    EXPECT_FALSE(QFile::exists(outFile("a.ods")));
    EXPECT_TRUE(readAll(outFile("a.txt")).startsWith("Sample: 1"));
}

TEST_F(ExportFixture, TheTypeDecidesTheFormatNotTheNamesExtensionAndOldFilesAreReplaced)
{
    const int s = sample(1, "Wheat");
    result(s, at(2024, 5, 1), 14.0, 20);
    // The old file is longer than the new text, so any bytes left over from writing in place would
    // show up.
    QFile old(outFile("looks.xls"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer file that the export replaces entirely");
    old.close();
    ASSERT_EQ(exports.exportData(DataFileType::Text, outFile("looks.xls"), {}),
              DataExportOutcome::Written);
    const QByteArray bytes = readAll(outFile("looks.xls"));
    EXPECT_TRUE(bytes.startsWith("Sample: 1")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("older"));
    // Nothing left beside it.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"looks.xls"});
}

TEST_F(ExportFixture, AFileThatCannotBeWrittenNamesFileAndReasonAndKeepsTheOldFile)
{
    const int s = sample(1, "Wheat");
    result(s, at(2024, 5, 1), 14.0, 20);
    const QString missing = outFile("no such folder/data.txt");
    try {
        exports.exportData(DataFileType::Text, missing, {});
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError &e) {
        EXPECT_EQ(e.fileName(), missing);
        EXPECT_TRUE(e.text().contains(missing)) << e.text().toStdString();
        EXPECT_TRUE(e.reason().contains("does not exist")) << e.reason().toStdString();
    }
    try {
        // out.path() is a directory, so the PDF cannot be written there; the error shows the path
        // with native separators.
        exports.exportPdf(out.path());
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError &e) {
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(out.path())));
    }

    // A write that stops half way leaves the file it was to replace as it was.
    const QString kept = outFile("kept.txt");
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old content");
    f.close();
    try {
        // file goes out of scope during unwinding without finishing the write, so kept must keep
        // its old bytes and no temporary file may stay behind.
        ExportFile file(kept);
        file.write(QByteArray("half of a new"));
        throw Error(QStringLiteral("stopped"));
    } catch (const Error &) {
    }
    EXPECT_EQ(readAll(kept), QByteArray("old content"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"kept.txt"});
}

// The results table written for analysis: CSV read back by Python's csv
// module, XLSX read back from its sheet XML, both from the real database.

#include "ExportFixture.h"
#include "output/CsvTable.h"
#include "output/ResultsTableExport.h"
#include "output/XlsxTable.h"
#include "platform/Error.h"
#include "platform/lang/LangManEngine.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>

using namespace hvq;
using namespace hvq::test;

namespace
{

// Rows of a CSV file as Python's csv module reads them (strict RFC 4180).
const char *const kReadCsv = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)";

// Sheets of an XLSX file: names, frozen pane, autofilter, column widths and
// every cell as [type, value, number format].
const char *const kReadXlsx = R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
book = ET.fromstring(z.read('xl/workbook.xml'))
styles = ET.fromstring(z.read('xl/styles.xml'))
formats = {n.get('numFmtId'): n.get('formatCode') for n in styles.iter(m + 'numFmt')}
xfs = [x.get('numFmtId', '0') for x in styles.find(m + 'cellXfs')]
out = {'names': [s.get('name') for s in book.find(m + 'sheets')], 'sheets': []}
for i in range(len(out['names'])):
    root = ET.fromstring(z.read('xl/worksheets/sheet%d.xml' % (i + 1)))
    pane = root.find('.//' + m + 'pane')
    sheet = {'pane': None if pane is None else [pane.get('ySplit'), pane.get('state')],
             'autofilter': root.find(m + 'autoFilter').get('ref'),
             'widths': [float(c.get('width')) for c in root.iter(m + 'col')],
             'cells': {}}
    for c in root.iter(m + 'c'):
        t = c.get('t', 'n')
        fmt = formats.get(xfs[int(c.get('s', '0'))], '')
        if t == 'inlineStr':
            v = ''.join(x.text or '' for x in c.iter(m + 't'))
        else:
            v = c.find(m + 'v').text
        sheet['cells'][c.get('r')] = [t, v, fmt]
    out['sheets'].append(sheet)
print(json.dumps(out))
)";

QJsonDocument python(const char *script, const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

QList<QStringList> csvRows(const QString &file)
{
    QList<QStringList> rows;
    for (const QJsonValue &row : python(kReadCsv, file).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// Excel's serial number of a wall-clock time: days since 30 December 1899.
double serial(const QDateTime &t)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(t.date())) +
           t.time().msecsSinceStartOfDay() / 86400000.0;
}

QStringList names(const QDir &dir)
{
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Three samples: two of number 1 (Barley, unmarked, has the lower species
// code; Cyrillic, marked), one of number 2 (Polish with a comma and quotes,
// marked), and a marked sample without a marked result.
struct ResultsTable : public ExportFixture {
    int barley = 0;
    int cyrillic = 0;
    int polish = 0;
    const QString polishName = QStringLiteral("Pole, \"północ\"");
    const QString cyrillicName = QStringLiteral("Поле 1\nюг");

    ResultsTable()
    {
        barley = sample(1, QStringLiteral("Barley"), QStringLiteral("plain"), 0); // code 13
        cyrillic = sample(1, QStringLiteral("Пшеница"), cyrillicName);            // code 14
        polish = sample(2, QStringLiteral("Żyto"), polishName);                   // code 18
        const int none = sample(3, QStringLiteral("Oats"), QStringLiteral("none"));
        result(barley, at(2024, 5, 2, 7, 0), 11.04, 5.0);
        result(cyrillic, at(2024, 5, 1, 8, 5, 22), 15.3, -0.04);
        result(polish, at(2024, 6, 3, 9, 30), 14.27, 12.0);
        result(polish, at(2024, 6, 1, 6, 0, 59), 12.0, -3.5);
        result(polish, at(2024, 6, 2, 6, 0), 18.5, 1.25, 0); // unmarked result
        result(none, at(2024, 6, 2, 6, 0), 18.5, 1.25, 0);
    }

    qint64 write(ResultsTableFormat format, const QString &file,
                 ResultsSelection selection = ResultsSelection::Marked,
                 const ResultsTableTexts &texts = ResultsTableTexts::english(),
                 SpeciesNames species = {}, MeterScope meters = 22) // the fixture's meter
    {
        ResultsTableRequest r;
        r.format = format;
        r.selection = selection;
        r.fileName = file;
        r.texts = texts;
        r.speciesNames = std::move(species);
        return exportResultsTable(db.data.FDConnection1, meters, r);
    }
};

} // namespace

TEST(CsvTableFields, QuotedOnlyWhenNeededAndNumbersWithOneDecimalPoint)
{
    EXPECT_EQ(CsvTable::field("plain"), "plain");
    EXPECT_EQ(CsvTable::field("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvTable::field("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvTable::field("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(CsvTable::field("cr\r"), "\"cr\r\"");
    EXPECT_EQ(CsvTable::field("Żyto"), "\xC5\xBBy\x74o");
    EXPECT_EQ(CsvTable::number(std::nullopt), "");
    EXPECT_EQ(CsvTable::number(14.27), "14.3");
    EXPECT_EQ(CsvTable::number(-3.5), "-3.5");
    EXPECT_EQ(CsvTable::number(-0.04), "0.0");
    EXPECT_EQ(CsvTable::number(15.300000190734863), "15.3"); // single precision as stored
}

TEST_F(ResultsTable, CsvReadsBackWithFixedHeaderOrderQuotesAndLineBreaks)
{
    const QString file = outFile("marked.csv");
    ASSERT_EQ(write(ResultsTableFormat::Csv, file), 3);
    const QByteArray bytes = readAll(file);
    EXPECT_TRUE(bytes.startsWith(CsvTable::kHeader)); // no byte-order mark
    // Every line ends in CR LF; the one line break inside a name stays bare.
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_EQ(bytes.count('\n'), 5);

    const QList<QStringList> rows = csvRows(file);
    const QList<QStringList> expected{
        {"meter", "sample", "species_code", "species", "name", "measured_at", "moisture",
         "temperature", "sample_marked", "result_marked"},
        {"", "1", "14", "Пшеница", cyrillicName, "2024-05-01T08:05:22", "15.3", "0.0", "1", "1"},
        {"", "2", "18", "Żyto", polishName, "2024-06-01T06:00:59", "12.0", "-3.5", "1", "1"},
        {"", "2", "18", "Żyto", polishName, "2024-06-03T09:30:00", "14.3", "12.0", "1", "1"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(ResultsTable, AllResultsAreEveryResultInOrderOfSampleSpeciesAndTime)
{
    const QString file = outFile("all.csv");
    // The species in the chosen language where the species table knows it.
    const auto species = [](int code) { return code == 18 ? QStringLiteral("Rye") : QString(); };
    ASSERT_EQ(write(ResultsTableFormat::Csv, file, ResultsSelection::All,
                    ResultsTableTexts::english(), species),
              6);
    QStringList keys;
    for (const QStringList &row : csvRows(file).mid(1))
        keys << row.mid(1, 4).join('/') + "/" + row[5] + "/" + row[8] + row[9];
    EXPECT_EQ(keys, (QStringList{
                        "1/13/Barley/plain/2024-05-02T07:00:00/01",
                        "1/14/Пшеница/" + cyrillicName + "/2024-05-01T08:05:22/11",
                        "2/18/Rye/" + polishName + "/2024-06-01T06:00:59/11",
                        "2/18/Rye/" + polishName + "/2024-06-02T06:00:00/10",
                        "2/18/Rye/" + polishName + "/2024-06-03T09:30:00/11",
                        "3/" + QString::number(3 * 7 + 4) + "/Oats/none/2024-06-02T06:00:00/10",
                    }));
}

TEST_F(ResultsTable, XlsxHasNumberAndDateCellsFrozenHeadingFilterWidthsAndSampleStatistics)
{
    const QString file = outFile("table.xlsx");
    ASSERT_EQ(write(ResultsTableFormat::Xlsx, file, ResultsSelection::All), 6);
    const QJsonObject book = python(kReadXlsx, file).object();
    EXPECT_EQ(book["names"].toArray(), (QJsonArray{"Results", "Samples"}));
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);

    const QJsonObject results = sheets[0].toObject();
    EXPECT_EQ(results["pane"].toArray(), (QJsonArray{"1", "frozen"}));
    EXPECT_EQ(results["autofilter"].toString(), "A1:J7");
    const QJsonObject cells = results["cells"].toObject();
    const auto cell = [](const QJsonObject &c, const char *ref) { return c[ref].toArray(); };
    EXPECT_EQ(cell(cells, "A1"), (QJsonArray{"inlineStr", "Meter", ""}));
    EXPECT_EQ(cell(cells, "J1"), (QJsonArray{"inlineStr", "Result marked", ""}));
    // Row 3: the Cyrillic sample's result; numbers are number cells.
    EXPECT_EQ(cell(cells, "B3"), (QJsonArray{"n", "1", ""}));
    EXPECT_EQ(cell(cells, "C3"), (QJsonArray{"n", "14", ""}));
    EXPECT_EQ(cell(cells, "E3")[1].toString(), cyrillicName);
    EXPECT_EQ(cell(cells, "F3")[2].toString(), QString::fromLatin1(XlsxTable::kTimeFormat));
    EXPECT_NEAR(cell(cells, "F3")[1].toString().toDouble(), serial(at(2024, 5, 1, 8, 5, 22)), 1e-6);
    EXPECT_EQ(cell(cells, "G3")[2].toString(), QString::fromUtf8(XlsxTable::kMoistureFormat));
    EXPECT_NEAR(cell(cells, "G3")[1].toString().toDouble(), 15.3, 1e-5);
    EXPECT_EQ(cell(cells, "H3")[2].toString(), QString::fromUtf8(XlsxTable::kTemperatureFormat));
    EXPECT_NEAR(cell(cells, "H3")[1].toString().toDouble(), -0.04, 1e-5);
    EXPECT_EQ(cell(cells, "I2"), (QJsonArray{"n", "0", ""})); // Barley's sample unmarked
    EXPECT_FALSE(cells.contains("A2"));                       // the device row has no serial
    // Widths fit the widest text: the Polish name is wider than its heading.
    const QJsonArray widths = results["widths"].toArray();
    ASSERT_EQ(widths.size(), 10);
    EXPECT_GE(widths[4].toDouble(), polishName.size());
    EXPECT_LT(widths[4].toDouble(), polishName.size() + 5);
    EXPECT_GE(widths[5].toDouble(), 16); // dd.mm.yyyy hh:mm

    // The samples sheet: one row per sample, statistics over its rows in
    // the table, checked against values computed here.
    const QJsonObject samples = sheets[1].toObject();
    EXPECT_EQ(samples["autofilter"].toString(), "A1:L5");
    const QJsonObject s = samples["cells"].toObject();
    EXPECT_EQ(cell(s, "B4")[1].toString(), "2");
    EXPECT_EQ(cell(s, "D4")[1].toString(), polishName);
    EXPECT_EQ(cell(s, "E4")[1].toString(), "3");
    EXPECT_NEAR(cell(s, "F4")[1].toString().toDouble(), serial(at(2024, 6, 1, 6, 0, 59)), 1e-6);
    EXPECT_NEAR(cell(s, "G4")[1].toString().toDouble(), serial(at(2024, 6, 3, 9, 30)), 1e-6);
    const double values[] = {12.0, 18.5, 14.27};
    EXPECT_NEAR(cell(s, "H4")[1].toString().toDouble(), 14.27, 1e-5); // last measured
    EXPECT_NEAR(cell(s, "I4")[1].toString().toDouble(), (values[0] + values[1] + values[2]) / 3.0,
                1e-5);
    EXPECT_NEAR(cell(s, "J4")[1].toString().toDouble(), 12.0, 1e-5);
    EXPECT_NEAR(cell(s, "K4")[1].toString().toDouble(), 18.5, 1e-5);
    EXPECT_NEAR(cell(s, "L4")[1].toString().toDouble(), (-3.5 + 1.25 + 12.0) / 3.0, 1e-5);
    EXPECT_EQ(cell(s, "I4")[2].toString(), QString::fromUtf8(XlsxTable::kMoistureFormat));
    EXPECT_EQ(cell(s, "L4")[2].toString(), QString::fromUtf8(XlsxTable::kTemperatureFormat));
    EXPECT_EQ(cell(s, "C5")[1].toString(), "Oats");
}

// Two meters: the fixture's samples under row 22, whose meter is GS222222,
// and a second meter's, GS111111, that also holds a sample 1 of species 14
// with a result at the same time. One meter's table holds its own rows
// with its serial; the table of all puts the meters in order of serial.
TEST_F(ResultsTable, MeterColumnCarriesTheSerialAndAllMetersComeInOrderOfMeter)
{
    db.exec("update KRVDEVICES set SERIAL_NUMBER = 'GS222222' where IDDEV = 22");
    db.exec("insert into KRVDEVICES (IDDEV, DEV_TYPE, NUMER_SER, SERIAL_NUMBER) values "
            "(23, 'HVQ', 0, 'GS111111')");
    const int other =
        db.data.FDSP_AddObiekt.execute({23, 14, QString(), "Пшеница", QString(), 1}).toInt();
    db.exec(QStringLiteral("update OBIEKTY set REZI2 = 1, OPIS = 'other meter' where IDOB = %1")
                .arg(other));
    result(other, at(2024, 5, 1, 8, 5, 22), 17.5, 3.0);

    const auto table = [&](MeterScope meters) {
        const QString file = outFile("meters.csv");
        write(ResultsTableFormat::Csv, file, ResultsSelection::Marked, ResultsTableTexts::english(),
              {}, meters);
        QStringList rows;
        for (const QStringList &row : csvRows(file).mid(1))
            rows << row[0] + "/" + row[1] + "/" + row[2] + "/" + row[4].left(5) + "/" + row[6];
        return rows;
    };
    const QStringList first{"GS111111/1/14/other/17.5"};
    const QStringList second{"GS222222/1/14/Поле /15.3", "GS222222/2/18/Pole,/12.0",
                             "GS222222/2/18/Pole,/14.3"};
    EXPECT_EQ(table(22), second);
    EXPECT_EQ(table(23), first);
    EXPECT_EQ(table(kAllMeters), first + second);

    // The workbook: the serial in the Meter columns of both sheets.
    const QString file = outFile("meters.xlsx");
    ASSERT_EQ(write(ResultsTableFormat::Xlsx, file, ResultsSelection::Marked,
                    ResultsTableTexts::english(), {}, kAllMeters),
              4);
    const QJsonArray sheets = python(kReadXlsx, file).object()["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject results = sheets[0].toObject()["cells"].toObject();
    const QJsonObject samples = sheets[1].toObject()["cells"].toObject();
    EXPECT_EQ(results["A2"].toArray()[1].toString(), "GS111111");
    EXPECT_EQ(results["A5"].toArray()[1].toString(), "GS222222");
    EXPECT_EQ(samples["A2"].toArray()[1].toString(), "GS111111");
    EXPECT_EQ(samples["A3"].toArray()[1].toString(), "GS222222");
    EXPECT_EQ(samples["E2"].toArray()[1].toString(), "1");
}

TEST_F(ResultsTable, XlsxSheetsAndHeadingsInTheChosenLanguage)
{
    ResultsTableTexts polishTexts = ResultsTableTexts::english();
    LangManEngine languages;
    languages.loadFolder(db.dir.path());
    ASSERT_TRUE(languages.switchLanguage("pl"));
    polishTexts = ResultsTableTexts::of(languages);
    const QString file = outFile("pl.xlsx");
    ASSERT_EQ(write(ResultsTableFormat::Xlsx, file, ResultsSelection::Marked, polishTexts), 3);
    const QJsonObject book = python(kReadXlsx, file).object();
    EXPECT_EQ(book["names"].toArray(), (QJsonArray{"Wyniki", "Próbki"}));
    const QJsonObject samples = book["sheets"].toArray()[1].toObject()["cells"].toObject();
    EXPECT_EQ(samples["L1"].toArray()[1].toString(), QStringLiteral("Średnia temperatura"));
    // Only marked results of marked samples: two samples, the Polish one with two.
    EXPECT_EQ(samples["E3"].toArray()[1].toString(), "2");
    EXPECT_FALSE(samples.contains("A4"));
}

// Nothing selected: nothing written, the old file stays. A failure midway
// leaves the old file whole, no temporary file behind, and names the file
// and the reason.
TEST_F(ResultsTable, EmptySelectionAndFailuresLeaveTheOldFileWhole)
{
    const QDir dir(outFile("failures"));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    const QByteArray old("old contents");
    for (const ResultsTableFormat format : {ResultsTableFormat::Csv, ResultsTableFormat::Xlsx}) {
        const QString file = dir.filePath(format == ResultsTableFormat::Csv ? "t.csv" : "t.xlsx");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        db.exec("update OBIEKTY set REZI2 = 0");
        EXPECT_EQ(write(format, file), 0);
        EXPECT_EQ(readAll(file), old);
        db.exec("update OBIEKTY set REZI2 = 1");

        // The species look-up fails at the second row.
        int calls = 0;
        const auto failing = [&calls](int) -> QString {
            if (++calls == 2)
                throw Error(QStringLiteral("look-up failed"));
            return {};
        };
        EXPECT_THROW(
            write(format, file, ResultsSelection::All, ResultsTableTexts::english(), failing),
            Error);
        EXPECT_EQ(readAll(file), old);
        for (const QString &name : names(dir))
            EXPECT_FALSE(name.startsWith('.')) << "left behind: " << name.toStdString();

        const QString missing = outFile("no such folder/t.csv");
        try {
            write(format, missing);
            ADD_FAILURE() << "no error for a missing folder";
        } catch (const FileWriteError &e) {
            EXPECT_EQ(e.fileName(), missing);
            EXPECT_TRUE(e.reason().contains("does not exist")) << e.reason().toStdString();
        }
    }
    // A sheet name the format refuses fails before anything is replaced.
    ResultsTableTexts bad = ResultsTableTexts::english();
    bad.resultsSheet = QStringLiteral("Results [all]");
    const QString file = dir.filePath("t.xlsx");
    try {
        write(ResultsTableFormat::Xlsx, file, ResultsSelection::All, bad);
        ADD_FAILURE() << "no error for a refused sheet name";
    } catch (const FileWriteError &e) {
        EXPECT_EQ(e.fileName(), file);
        EXPECT_TRUE(e.reason().contains("Results [all]")) << e.reason().toStdString();
    }
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(names(dir), (QStringList{"t.csv", "t.xlsx"}));

    // Written, it replaces the old file with the mode the old one had.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(write(ResultsTableFormat::Xlsx, file), 4); // every sample marked now
    EXPECT_TRUE(readAll(file).startsWith("PK"));
    EXPECT_TRUE(QFile::permissions(file) & QFileDevice::ReadOther);
    EXPECT_EQ(names(dir), (QStringList{"t.csv", "t.xlsx"}));
}

TEST_F(ResultsTable, HvqExportWritesTheTableAndTellsWhenThereIsNone)
{
    const auto hvqExport = [](const QString &database, const QStringList &arguments) {
        QProcess p;
        p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-export"),
                QStringList{"--database", database} + arguments);
        p.waitForFinished(120000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    };
    db.data.FDConnection1.close(); // the tool opens the database alone
    const QString database = db.dir.file("HVQBASE.fb");

    auto [status, errors] = hvqExport(database, {"--format", "csv", "--output", outFile("m.csv")});
    EXPECT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(csvRows(outFile("m.csv")).size(), 4);
    std::tie(status, errors) =
        hvqExport(database, {"--format", "CSV", "--all", "--output", outFile("a.csv")});
    EXPECT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(csvRows(outFile("a.csv")).size(), 7);
    std::tie(status, errors) = hvqExport(
        database, {"--format", "xlsx", "--language", "ru", "--output", outFile("ru.xlsx")});
    EXPECT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(python(kReadXlsx, outFile("ru.xlsx")).object()["names"].toArray(),
              (QJsonArray{"Результаты", "Пробы"}));

    // --all belongs to the results table only.
    std::tie(status, errors) =
        hvqExport(database, {"--format", "pdf", "--all", "--output", outFile("r.pdf")});
    EXPECT_EQ(status, 4);
    EXPECT_FALSE(QFile::exists(outFile("r.pdf")));

    // An empty selection: status 1, the message, nothing written.
    const TestProgramDir empty;
    std::tie(status, errors) = hvqExport(
        empty.file("HVQBASE.fb"), {"--format", "xlsx", "--all", "--output", outFile("e.xlsx")});
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("No objects to report")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(outFile("e.xlsx")));
}

// The report and its exports of one meter when the database holds several:
// the window's selected device row, and hvq-export's --meter.
#include "ExportFixture.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace hvq;
using namespace hvq::test;

namespace
{

struct Outcome {
    int status = -1;
    QString errors;
};

// Two meters' marked samples: "first bin" under row 22 (GS111111) and
// "second bin" under row 23 (GS222222), with the same sample number and
// species and a result at the same time.
class MeterExport : public ExportFixture
{
protected:
    void SetUp() override
    {
        Database &c = db.data.FDConnection1;
        c.run("update KRVDEVICES set SERIAL_NUMBER = 'GS111111' where IDDEV = 22");
        c.run("insert into KRVDEVICES (IDDEV, DEV_TYPE, NUMER_SER, SERIAL_NUMBER) values "
              "(23, 'HVQ', 0, 'GS222222')");
        result(sample(5, "Wheat", "first bin"), at(2024, 5, 1, 8, 0), 14.5, 20.0);
        const int second =
            db.data.FDSP_AddObiekt.execute({23, 5 * 7 + 5, QString(), "Wheat", QString(), 5})
                .toInt();
        c.run("update OBIEKTY set REZI2 = 1, OPIS = 'second bin' where IDOB = ?", {second});
        result(second, at(2024, 5, 1, 8, 0), 19.5, 20.0);
        c.close(); // the tool opens the database alone
        QDir().mkpath(config.path());
    }

    // hvq-export on the fixture's database, with a settings folder of its own.
    Outcome hvqExport(const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-export"),
                QStringList{"--database", db.dir.file("HVQBASE.fb")} + arguments);
        if (!p.waitForFinished(120000))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }

    // The window's remembered meter.
    void remember(const QByteArray &serial)
    {
        QFile f(config.filePath("KorviHVD.cfp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[MainUniHVQForm]\nMeter=" + serial + "\n");
    }

    QTemporaryDir config;
};

} // namespace

TEST_F(MeterExport, ReportFormatsTakeOneMeterKnownByItsSerial)
{
    struct Case {
        QStringList meter;
        QByteArray remembered;
        const char *shown;
        const char *hidden;
    };
    const Case cases[] = {
        {{}, {}, "first bin", "second bin"}, // row 22 without a choice
        {{"--meter", "GS222222"}, {}, "second bin", "first bin"},
        {{"--meter", "GS111111"}, "GS222222", "first bin", "second bin"},
        {{}, "GS222222", "second bin", "first bin"}, // the window's choice
        {{}, "GS999999", "first bin", "second bin"}, // a meter this database lacks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meter.join(' ').toStdString() + " remembered " + c.remembered.toStdString());
        remember(c.remembered);
        const QString txt = outFile("r.txt");
        QFile::remove(txt);
        Outcome o = hvqExport(QStringList{"--format", "txt", "--output", txt} + c.meter);
        ASSERT_EQ(o.status, 0) << o.errors.toStdString();
        const QByteArray text = readAll(txt);
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.hidden)) << text.toStdString();

        o = hvqExport(QStringList{"--format", "pdf", "--output", outFile("r.pdf")} + c.meter);
        ASSERT_EQ(o.status, 0) << o.errors.toStdString();
        const QString pdf = run("pdftotext", {outFile("r.pdf"), "-"});
        EXPECT_TRUE(pdf.contains(c.shown)) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(c.hidden)) << pdf.toStdString();
    }
}

// The results table takes one meter (by serial, else the window's, else row
// 22) or all of them, ordered by meter, with the serial in its meter column.
TEST_F(MeterExport, ResultsTableTakesOneMeterOrAll)
{
    struct Case {
        QStringList meter;
        QByteArray remembered;
        QStringList rows; // meter and name of each row
    };
    const QStringList first{"GS111111,first bin"};
    const QStringList second{"GS222222,second bin"};
    const Case cases[] = {
        {{}, {}, first},
        {{}, "GS222222", second},
        {{"--meter", "GS222222"}, "GS111111", second},
        {{"--meter", "all"}, "GS222222", first + second},
        {{"--meter", "ALL", "--all"}, {}, first + second},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meter.join(' ').toStdString() + " remembered " + c.remembered.toStdString());
        remember(c.remembered);
        const QString csv = outFile("t.csv");
        const Outcome o = hvqExport(QStringList{"--format", "csv", "--output", csv} + c.meter);
        ASSERT_EQ(o.status, 0) << o.errors.toStdString();
        QStringList rows;
        for (const QByteArray &line : readAll(csv).split('\n').mid(1))
            if (!line.isEmpty())
                rows << QString::fromUtf8(line).section(',', 0, 0) + "," +
                            QString::fromUtf8(line).section(',', 4, 4);
        EXPECT_EQ(rows, c.rows);
    }

    // The workbook of all meters; an unknown serial is refused as for the
    // report, and nothing is written.
    remember({});
    Outcome o = hvqExport({"--format", "xlsx", "--output", outFile("t.xlsx"), "--meter", "all"});
    EXPECT_EQ(o.status, 0) << o.errors.toStdString();
    const QString sheet =
        run("python3", {"-c",
                        "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("
                        "'xl/worksheets/sheet1.xml').decode())",
                        outFile("t.xlsx")});
    EXPECT_LT(sheet.indexOf("GS111111"), sheet.indexOf("GS222222")) << sheet.toStdString();
    EXPECT_GE(sheet.indexOf("GS111111"), 0);
    o = hvqExport({"--format", "xlsx", "--output", outFile("u.xlsx"), "--meter", "GS333333"});
    EXPECT_EQ(o.status, 4);
    EXPECT_TRUE(o.errors.contains("Unknown meter \"GS333333\". Known meters: GS111111, GS222222."))
        << o.errors.toStdString();
    EXPECT_FALSE(QFile::exists(outFile("u.xlsx")));
}

TEST_F(MeterExport, UnknownMeterAndAllAreRefusedForTheReport)
{
    const QString txt = outFile("r.txt");
    Outcome o = hvqExport({"--format", "txt", "--output", txt, "--meter", "GS333333"});
    EXPECT_EQ(o.status, 4);
    EXPECT_TRUE(o.errors.contains("Unknown meter \"GS333333\". Known meters: GS111111, GS222222."))
        << o.errors.toStdString();
    for (const char *format : {"pdf", "txt", "jpg"}) {
        o = hvqExport({"--format", format, "--output", txt, "--meter", "all"});
        EXPECT_EQ(o.status, 4) << format;
        EXPECT_TRUE(o.errors.contains("a report takes one meter")) << o.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(txt));
}

#include "ExportFixture.h"
#include "output/CodePages.h"
#include "store/SpeciesTable.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

using namespace hvq;
using namespace hvq::test;

namespace
{

struct Outcome {
    int status = -1;
    QString errors;
};

// Runs hvq-export of the build's program folder on the fixture's database.
Outcome hvqExport(const QString &database, const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-export"),
            QStringList{"--database", database} + arguments);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST_F(ExportFixture, HvqExportExitStatusesAndMessages)
{
    const TestProgramDir empty;
    const QString none = empty.file("HVQBASE.fb");
    const QString txt = outFile("out.txt");
    Outcome o = hvqExport(none, {"--format", "txt", "--output", txt});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.errors.contains("No objects to report")) << o.errors.toStdString();
    EXPECT_FALSE(QFile::exists(txt));
    o = hvqExport(none, {"--format", "jpeg", "--output", txt});
    EXPECT_EQ(o.status, 4);
    o = hvqExport(none, {"--format", "txt"});
    EXPECT_EQ(o.status, 4);
    o = hvqExport(none, {"--format", "txt", "--output", txt, "--language", "xx"});
    EXPECT_EQ(o.status, 4);

    const int s = sample(4, QStringLiteral("Пшеница"), "east");
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    // The tool opens the database itself, alone.
    db.data.FDConnection1.close();
    const QString database = db.dir.file("HVQBASE.fb");

    o = hvqExport(database, {"--format", "txt", "--output", txt, "--language", "ru"});
    EXPECT_EQ(o.status, 0) << o.errors.toStdString();
    const QByteArray bytes = readAll(txt);
    // The species by its code in Russian (in code page 1251), whatever name
    // was stored with the sample.
    SpeciesTable species;
    species.load(db.dir.path());
    const QString russian = species.lookup(4 * 7 + QStringLiteral("Пшеница").size(), 5);
    ASSERT_FALSE(russian.isEmpty());
    EXPECT_TRUE(bytes.contains(encodeCodePage(russian, CodePage::Windows1251)))
        << bytes.toHex().toStdString();

    o = hvqExport(database, {"--format", "pdf", "--output", outFile("r.pdf")});
    EXPECT_EQ(o.status, 0) << o.errors.toStdString();
    EXPECT_TRUE(readAll(outFile("r.pdf")).startsWith("%PDF-1.7"));

    // Pages as JPEG pictures: a one-page report is one file.
    o = hvqExport(database, {"--format", "jpg", "--output", outFile("r.jpg")});
    EXPECT_EQ(o.status, 0) << o.errors.toStdString();
    EXPECT_TRUE(readAll(outFile("r.jpg")).startsWith("\xFF\xD8\xFF"));
    EXPECT_FALSE(QFile::exists(outFile("r_2.jpg")));

    // Without the spreadsheet program on the PATH, ODS and XLS are refused
    // with their messages, in the language asked for.
    QProcessEnvironment noOffice = QProcessEnvironment::systemEnvironment();
    noOffice.insert("PATH", outFile("empty"));
    o = hvqExport(database, {"--format", "ods", "--output", outFile("r.ods")}, noOffice);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.errors.contains("Open Office Calc  not installed")) << o.errors.toStdString();
    o = hvqExport(database, {"--format", "xls", "--output", outFile("r.xls"), "--language", "en"},
                  noOffice);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.errors.contains("Microsoft Office Excel not installed"));
    EXPECT_FALSE(QFile::exists(outFile("r.ods")));
    EXPECT_FALSE(QFile::exists(outFile("r.xls")));

    // A file that cannot be written: status 3, the file named in the message.
    const QString missing = outFile("no folder/out.txt");
    o = hvqExport(database, {"--format", "txt", "--output", missing, "--language", "en"});
    EXPECT_EQ(o.status, 3);
    EXPECT_TRUE(o.errors.contains(missing)) << o.errors.toStdString();
    // In another language the whole message is in it, the file still named.
    o = hvqExport(database, {"--format", "txt", "--output", missing, "--language", "de"});
    EXPECT_EQ(o.status, 3);
    EXPECT_TRUE(o.errors.contains(missing)) << o.errors.toStdString();
    EXPECT_TRUE(o.errors.contains(
        QStringLiteral("der Ordner „%1“ existiert nicht").arg(QFileInfo(missing).absolutePath())))
        << o.errors.toStdString();
}

// Where exports go: a disk that fills up during the write, standard output,
// FIFOs, device nodes and symbolic links.
#include "ExportFixture.h"
#include "output/JpegExport.h"
#include "platform/ExportFile.h"
#include "platform/report/PreparedReportFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace hvq;
using namespace hvq::test;

namespace
{

// A folder that fills up: a tmpfs of two pages where the test may mount one
// (one page for the old file, one for the start of the new), else a limit
// on the size of the files this process and its children write.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, "size=8k") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    const char *reason() const { return m_mounted ? "No space left on device" : "File too large"; }
    // Runs `write` with the disk full, or the file size limited.
    void run(const std::function<void()> &write) const
    {
        if (m_mounted) {
            write();
            return;
        }
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 6000;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        try {
            write();
        } catch (...) {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
            throw;
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

bool isFifo(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool isCharacterDevice(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

TEST_F(ExportFixture, AFullDiskFailsEveryFormatWithItsReasonAndKeepsTheOldFile)
{
    results(sample(3, "Wheat", "long"), 2000); // about 45 pages
    const SmallDisk disk(outFile("small"));
    const QByteArray old("old content");
    const bool office = !QStandardPaths::findExecutable("soffice").isEmpty();
    // The report is read before the disk fills: only the writers meet it.
    const report::PreparedReport &prepared = report.loadAndPrepare();
    const struct {
        const char *name;
        std::function<void(const QString &)> write;
    } writers[] = {
        {"data.txt", [&](const QString &f) { exports.frxCSVExport1->write(prepared, f); }},
        {"data.ods", [&](const QString &f) { exports.frxODSExport1->write(prepared, f); }},
        {"data.xls", [&](const QString &f) { exports.frxXLSExport1->write(prepared, f); }},
        {"report.pdf", [&](const QString &f) { exports.frxPDFExport1->write(prepared, f); }},
        {"pages.jpg", [&](const QString &f) { exportJpegPages(prepared, f); }},
        {"report.hvqprep", [&](const QString &f) { report::savePreparedReport(prepared, f); }},
    };
    for (const auto &w : writers) {
        // The spreadsheet program cannot run under the size limit.
        if (QByteArray(w.name).endsWith(".xls") && (!office || !disk.mounted()))
            continue;
        const QString target = outFile("small/") + w.name;
        writeFile(target, old);
        try {
            disk.run([&] { w.write(target); });
            ADD_FAILURE() << w.name << ": written on a full disk";
        } catch (const FileWriteError &e) {
            EXPECT_TRUE(e.reason().contains(disk.reason()))
                << w.name << ": " << e.text().toStdString();
            EXPECT_TRUE(e.fileName().startsWith(outFile("small/"))) << e.text().toStdString();
        } catch (const Error &e) {
            ADD_FAILURE() << w.name << ": " << e.text().toStdString();
        }
        EXPECT_EQ(readAll(target), old) << w.name;
        EXPECT_EQ(namesIn(outFile("small")), QStringList{w.name}) << w.name;
        QFile::remove(target);
    }

    // The tool says so and fails.
    if (!disk.mounted())
        return;
    const QString target = outFile("small/data.txt");
    writeFile(target, old);
    db.data.FDConnection1.close();
    QProcess tool;
    tool.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-export"),
               {"--database", db.dir.file("HVQBASE.fb"), "--format", "txt", "--output", target});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 3);
    EXPECT_TRUE(tool.readAllStandardError().contains("No space left on device"));
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(namesIn(outFile("small")), QStringList{"data.txt"});
}

TEST_F(ExportFixture, FifosAndDevicesAreWrittenDirectlyAndLinksAreFollowed)
{
    const int s = sample(1, "Wheat", "north");
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    ASSERT_EQ(exports.exportData(DataFileType::Text, outFile("plain.txt"), {}),
              DataExportOutcome::Written);
    const QByteArray expected = readAll(outFile("plain.txt"));
    ASSERT_FALSE(expected.isEmpty());

    // A FIFO stays one and its reader gets the file.
    const QString fifo = outFile("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    reader.start("cat", {fifo});
    ASSERT_TRUE(reader.waitForStarted());
    EXPECT_EQ(exports.exportData(DataFileType::Text, fifo, {}), DataExportOutcome::Written);
    if (!reader.waitForFinished(10000))
        reader.kill();
    EXPECT_EQ(reader.readAllStandardOutput(), expected);
    EXPECT_TRUE(isFifo(fifo));

    // A symbolic link keeps pointing at the file, which is replaced.
    writeFile(outFile("real.txt"), "old");
    ASSERT_TRUE(QFile::link(outFile("real.txt"), outFile("link.txt")));
    exports.exportData(DataFileType::Text, outFile("link.txt"), {});
    EXPECT_TRUE(QFileInfo(outFile("link.txt")).isSymLink());
    EXPECT_EQ(readAll(outFile("real.txt")), expected);

    // A device node of our own (the null device's numbers) stays a device.
    const QString node = outFile("null");
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        exports.exportPdf(node);
        EXPECT_TRUE(isCharacterDevice(node));
    }
    EXPECT_EQ(namesIn(out.path()).filter(".part"), QStringList());
}

/*
 * Checks where the program's files go. placeFiles inspects the program folder and the user's data
 * home. A folder with share/hvq beside it and no database of its own counts as installed, with the
 * database under the data home and the delivered copy in share/hvq; any other folder keeps
 * everything beside the program. provideDatabase then copies the delivered database only when none
 * exists, never replaces one, and on failure throws an Error naming the file while leaving neither
 * the database nor a ".new" file behind.
 */
#include "platform/Error.h"
#include "platform/FilePlacement.h"
#include "store/DataModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using hvq::FilePlacement;

namespace
{

// Parent folders are made first so any nesting works. Truncate replaces earlier contents, and a
// failed ASSERT returns only from this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// An unreadable or missing file reads as empty bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scratch folder with an installed tree (prefix/bin, prefix/share/hvq
// holding the delivered database) and a data home for the user.
struct InstalledTree {
    // Declared first because the paths below are built from it, and members are initialised in
    // declaration order.
    QTemporaryDir root;
    QString prefix = root.filePath("usr");
    QString bin = prefix + "/bin";
    QString shared = prefix + "/share/hvq";
    QString dataHome = root.filePath("home/.local/share");

    InstalledTree()
    {
        QDir().mkpath(bin);
        QDir().mkpath(shared);
        // Puts the delivered database where an installed program would find it, in
        // prefix/share/hvq.
        QFile::copy(QStringLiteral(HVQ_DELIVERED_DATABASE), shared + "/HVQBASE.fb");
    }
    // Placement runs from the bin folder, so share/hvq beside it makes this tree count as
    // installed.
    FilePlacement placement() const { return hvq::placeFiles(bin, dataHome); }
};

} // namespace

TEST(FilePlacement, PortableFoldersKeepEverythingBesideTheProgramAndInstalledOnesSplit)
{
    QTemporaryDir root;
    const QString data = root.filePath("data");
    // Creates the folder under the scratch root and returns its full path.
    const auto mk = [&](const QString &relative) {
        QDir().mkpath(root.filePath(relative));
        return root.filePath(relative);
    };
    const QString buildTree = mk("build/program");
    const QString lonelyBin = mk("stick/bin"); // no share/hvq beside it
    const QString portableBin = mk("copy/bin");
    mk("copy/share/hvq");
    writeFile(portableBin + "/HVQBASE.fb", "downloads"); // a database beside it wins
    const QString installedBin = mk("usr/bin");
    mk("usr/share/hvq");

    struct Case {
        const char *what;
        QString folder;
        QString programPath;
        QString databaseFile;
        QString delivered;
    };
    // The three non-installed cases keep the program path and the database beside the program,
    // with a trailing slash and no delivered copy. The installed cases point to share/hvq and the
    // data home, and a trailing slash on the given folder must not change the result.
    const Case cases[] = {
        {"build tree", buildTree, buildTree + "/", buildTree + "/HVQBASE.fb", {}},
        {"bin without share", lonelyBin, lonelyBin + "/", lonelyBin + "/HVQBASE.fb", {}},
        {"bin holding the database",
         portableBin,
         portableBin + "/",
         portableBin + "/HVQBASE.fb",
         {}},
        {"installed", installedBin, root.filePath("usr/share/hvq/"), data + "/hvq/HVQBASE.fb",
         root.filePath("usr/share/hvq/HVQBASE.fb")},
        {"installed, folder given with a slash", installedBin + "/",
         root.filePath("usr/share/hvq/"), data + "/hvq/HVQBASE.fb",
         root.filePath("usr/share/hvq/HVQBASE.fb")},
    };
    for (const Case &c : cases) {
        const FilePlacement p = hvq::placeFiles(c.folder, data);
        EXPECT_EQ(p.programPath, c.programPath) << c.what;
        EXPECT_EQ(p.databaseFile, c.databaseFile) << c.what;
        EXPECT_EQ(p.deliveredDatabase, c.delivered) << c.what;
        // installed() must hold exactly when a delivered database path was set.
        EXPECT_EQ(p.installed(), !c.delivered.isEmpty()) << c.what;
    }
}

TEST(FilePlacement, FirstStartCopiesTheDeliveredDatabaseThatThenOpens)
{
    InstalledTree tree;
    const FilePlacement p = tree.placement();
    // A fresh data home holds no database before the first start.
    ASSERT_FALSE(QFile::exists(p.databaseFile));
    hvq::provideDatabase(p);
    ASSERT_TRUE(QFile::exists(p.databaseFile));
    EXPECT_EQ(readFile(p.databaseFile), readFile(p.deliveredDatabase));
    // No ".new" file may be left once the copy is done.
    EXPECT_FALSE(QFile::exists(p.databaseFile + ".new"));
    // The copy must be writable even though it comes from the program's shared folder.
    EXPECT_TRUE(QFileInfo(p.databaseFile).isWritable());

    // Opening it through DataModule shows the copy is a usable database, not just equal bytes.
    hvq::DataModule data;
    data.connect(p.databaseFile);
    data.openTables();
    EXPECT_TRUE(data.FDConnection1.isOpen());
}

TEST(FilePlacement, AnExistingDatabaseIsNeverReplaced)
{
    InstalledTree tree;
    const FilePlacement p = tree.placement();
    // A database already present, with different bytes than the delivered one.
    writeFile(p.databaseFile, "the user's downloads");
    hvq::provideDatabase(p);
    EXPECT_EQ(readFile(p.databaseFile), QByteArray("the user's downloads"));

    // Portable: nothing is made, a missing database stays missing (start-up
    // then says so, naming the file).
    QTemporaryDir portable;
    const QString unusedDataHome = portable.filePath("data");
    // A scratch folder without share/hvq beside it, so placement is portable.
    const FilePlacement q = hvq::placeFiles(portable.path(), unusedDataHome);
    hvq::provideDatabase(q);
    EXPECT_FALSE(QFile::exists(q.databaseFile));
    // Portable placement does not even create the data home.
    EXPECT_FALSE(QFile::exists(unusedDataHome));
}

TEST(FilePlacement, FailuresNameTheFileAndLeaveNothingBehind)
{
    struct Case {
        const char *what;
        std::function<void(InstalledTree &)> spoil;
        QString expected;
    };
    const Case cases[] = {
        // A plain file where the data folder belongs: no folder can be made
        // there, not even by the administrator.
        {"data folder cannot be made",
         [](InstalledTree &t) { writeFile(t.dataHome, "not a folder"); }, "cannot be created"},
        {"delivered database missing",
         [](InstalledTree &t) { QFile::remove(t.shared + "/HVQBASE.fb"); }, "reinstall"},
    };
    // A fresh tree for each case, so one spoiling cannot affect the next.
    for (const Case &c : cases) {
        InstalledTree tree;
        c.spoil(tree);
        const FilePlacement p = tree.placement();
        try {
            hvq::provideDatabase(p);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const hvq::Error &e) {
            EXPECT_TRUE(e.text().contains(c.expected)) << c.what << ": " << e.what();
            // The message must name either the data folder that could not be made or the missing
            // delivered file.
            EXPECT_TRUE(e.text().contains(QFileInfo(p.databaseFile).absolutePath()) ||
                        e.text().contains(p.deliveredDatabase))
                << c.what << ": " << e.what();
        }
        // After a failure, neither the target database nor a half-written ".new" copy exists.
        EXPECT_FALSE(QFile::exists(p.databaseFile)) << c.what;
        EXPECT_FALSE(QFile::exists(p.databaseFile + ".new")) << c.what;
    }
}

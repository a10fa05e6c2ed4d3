/*
 * Checks how the Firebird engine library libEngine12.so is looked up. findEngineLibrary takes a
 * list of folders and returns the path in the first one holding a file of that name, or an empty
 * string when none does. Without arguments it searches engineFolders(), and a root named by
 * $FIREBIRD, through its plugins folder, goes ahead of those.
 */
#include "store/EngineLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(EngineLibrary, TheFirstFolderHoldingTheEngineIsTaken)
{
    QTemporaryDir root;
    const QString empty = root.filePath("empty");
    const QString first = root.filePath("first");
    const QString second = root.filePath("second");
    for (const QString &folder : {empty, first, second})
        QDir().mkpath(folder);
    for (const QString &folder : {first, second}) {
        QFile f(folder + "/libEngine12.so");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A directory carrying the library's name sits before "first" in the search order, so it must
    // be skipped.
    QDir().mkpath(root.filePath("folder-named/libEngine12.so")); // a folder is no library

    // Order is empty, folder-named, first, second: the first real file wins, and the copy in
    // "second" is never reached.
    EXPECT_EQ(hvq::findEngineLibrary({empty, root.filePath("folder-named"), first, second}),
              first + "/libEngine12.so");
    // A folder that does not exist is passed over without error, and an empty list finds nothing.
    EXPECT_EQ(hvq::findEngineLibrary({empty, root.filePath("missing")}), QString());
    EXPECT_EQ(hvq::findEngineLibrary({}), QString());
}

TEST(EngineLibrary, TheInstalledEngineIsFoundWhereFirebirdPutsIt)
{
    // This test needs Firebird 3.0 installed on the machine running it.
    const QStringList folders = hvq::engineFolders();
    EXPECT_TRUE(folders.contains("/usr/lib/firebird/3.0/plugins"));
    const QString found = hvq::findEngineLibrary();
    ASSERT_FALSE(found.isEmpty()) << folders.join(", ").toStdString();
    EXPECT_TRUE(found.endsWith("/firebird/3.0/plugins/libEngine12.so")) << found.toStdString();

    // $FIREBIRD names the engine's own root, which is looked at first.
    QTemporaryDir root;
    QDir().mkpath(root.filePath("plugins"));
    QFile(root.filePath("plugins/libEngine12.so")).open(QIODevice::WriteOnly);
    qputenv("FIREBIRD", root.path().toUtf8());
    EXPECT_EQ(hvq::findEngineLibrary(), root.filePath("plugins/libEngine12.so"));
    qunsetenv("FIREBIRD");
}

#include "app/WindowFixture.h"
#include "store/DataModule.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// hvq --database FILE, and the installed program's database in the data
// folder: the window opens the file it is given, not one beside the
// read-only files.
TEST(WindowDatabase, TheGivenDatabaseIsOpenedInsteadOfTheProgramFolders)
{
    hvq::test::Window w;
    QTemporaryDir elsewhere;
    const QString given = elsewhere.filePath("given.fb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(HVQ_DELIVERED_DATABASE), given));
    w.dir.removeFile("HVQBASE.fb"); // only the given one can open
    w.databaseFile = given;
    w.show();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    EXPECT_EQ(w.form->lastCompletedStep(), hvq::StartupStep::Office);
    EXPECT_EQ(w.form->data().FDConnection1.location(), given);
    EXPECT_FALSE(QFile::exists(w.dir.file("HVQBASE.fb")));
}

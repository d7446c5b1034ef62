// Where the programs look for their Assets folder: the working folder, beside
// the program, then the installed folder.
#include "assets.h"
#include "test_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tvx;

TEST(AssetDir, WorkingFolderFirstThenBesideTheProgramThenTheInstalledFolder)
{
    TestDir dir;
    const QString root = QString::fromStdString(dir.Path().string());
    const QString work = root + "/home/user/.local/share/trelvo";
    const QString programs = root + "/usr/libexec/trelvo";
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(programs));
#ifndef Q_OS_WIN
    EXPECT_EQ(InstalledAssetDir(programs), root + "/usr/share/trelvo/Assets");
#endif

    // Nothing there: the working folder's, where nothing will be found.
    EXPECT_EQ(FindAssetDir(work, programs), work + "/Assets");
    // A file of that name is no folder.
    QFile file(work + "/Assets");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir().mkpath(InstalledAssetDir(programs)));
    EXPECT_EQ(FindAssetDir(work, programs), InstalledAssetDir(programs));
    ASSERT_TRUE(QDir().mkpath(programs + "/Assets"));
    EXPECT_EQ(FindAssetDir(work, programs), programs + "/Assets");
    ASSERT_TRUE(QFile::remove(work + "/Assets"));
    ASSERT_TRUE(QDir().mkpath(work + "/Assets"));
    EXPECT_EQ(FindAssetDir(work, programs), work + "/Assets");
}

/*
 * Checks that UserWorkFolder moves the start to a Trelvo folder inside the documents folder only
 * when the current folder is the program's own folder. That holds whether the path has a trailing
 * slash, "." or ".." steps, or goes through a link. Every other current folder, including the
 * program folder's parent and an empty path, gives an empty string.
 */
#include "work_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvx {
namespace {

TEST(UserWorkFolder, OnlyAStartInTheProgramsOwnFolderMovesToTheDocuments)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("Programme/Trelvo"));
    QDir(root.path()).mkpath(QStringLiteral("Anlage"));
    const QString program = root.filePath(QStringLiteral("Programme/Trelvo"));
    const QString documents = root.filePath(QStringLiteral("Dokumente"));
    const QString expected = QDir(documents).filePath(QStringLiteral("Trelvo"));

    struct Case {
        QString Current;
        QString Want;
    };
    // The first three spellings all name the program folder and must all give the same result. The
    // sibling "Anlage", the parent "Programme" and an empty path must give an empty result rather
    // than a folder.
    const Case cases[] = {
        { program, expected },
        { program + QStringLiteral("/"), expected },
        { root.filePath(QStringLiteral("Programme/./Trelvo/../Trelvo")), expected },
        { root.filePath(QStringLiteral("Anlage")), QString() },
        { root.filePath(QStringLiteral("Programme")), QString() },
        { QString(), QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserWorkFolder(c.Current, program, documents), c.Want) << c.Current.toStdString();

    // A link to the program's folder is the same folder.
    const QString link = root.filePath(QStringLiteral("Verknuepfung"));
    // QFile::link makes a symbolic link here. The assert stops the test if the link cannot be
    // made, since the check after it would then prove nothing.
    ASSERT_TRUE(QFile::link(program, link));
    EXPECT_EQ(UserWorkFolder(link, program, documents), expected);
}

} // namespace
} // namespace tvx

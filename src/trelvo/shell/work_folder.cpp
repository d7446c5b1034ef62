#include "work_folder.h"

#include "dialogs.h"
#include "messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tvx {

QString UserWorkFolder(const QString& currentDir, const QString& programDir, const QString& documentsDir)
{
    // QDir compares by the platform's rules (without case on Windows) and
    // after cleaning, so "C:/Programme/Trelvo/" and "c:\programme\trelvo" match.
    const QFileInfo current(currentDir);
    const QFileInfo program(programDir);
    const QString currentPath = current.canonicalFilePath().isEmpty() ? currentDir : current.canonicalFilePath();
    const QString programPath = program.canonicalFilePath().isEmpty() ? programDir : program.canonicalFilePath();
    if (currentDir.isEmpty() || QDir(currentPath) != QDir(programPath))
        return {};
    if (documentsDir.isEmpty())
        return QStringLiteral("Trelvo");
    return QDir(documentsDir).filePath(QStringLiteral("Trelvo"));
}

bool EnterUserWorkFolder(Dialogs& dialogs)
{
#ifdef Q_OS_WIN
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = UserWorkFolder(QDir::currentPath(), QCoreApplication::applicationDirPath(), documents);
    if (folder.isEmpty())
        return true;
    // Without a documents folder there is no place of the user's to make it in.
    if (documents.isEmpty() || !QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        dialogs.Message(nullptr, WarningTitle, WorkFolderUnusableText(QDir::toNativeSeparators(folder)));
        return false;
    }
    return true;
#else
    (void)dialogs;
    return true;
#endif
}

} // namespace tvx

/*
 * Chooses what the Internet button opens. A supplier URL wins. Otherwise FindGuide looks in the
 * program folder, then in the folder InstalledGuideDir derives from the build's relative install
 * path.
 */
#include "internet_page.h"

#include <QDir>
#include <QFileInfo>

namespace tvx {

// Set by the build from the install layout; a build without it keeps the
// guide beside the programs.
#ifndef TRELVO_INSTALLED_GUIDE
#define TRELVO_INSTALLED_GUIDE "."
#endif

QString InstalledGuideDir(const QString& programDir)
{
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(TRELVO_INSTALLED_GUIDE)));
}

QString FindGuide(const QString& programDir)
{
    const QString folders[] = { QDir(programDir).absolutePath(), InstalledGuideDir(QDir(programDir).absolutePath()) };
    // The name loop is the outer one, so an HTML guide in either folder beats a Markdown guide
    // beside the program.
    for (const char* name : { "anleitung.html", "anleitung.md" }) {
        for (const QString& folder : folders) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(name));
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

QUrl InternetPage(const QString& supplierUrl, const QString& programDir)
{
    if (!supplierUrl.isEmpty())
        return QUrl(supplierUrl);
    const QString guide = FindGuide(programDir);
    return guide.isEmpty() ? QUrl() : QUrl::fromLocalFile(guide);
}

} // namespace tvx

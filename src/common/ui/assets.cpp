/*
 * Finds the asset folder by trying the working directory, the program's directory and the
 * installed location in turn, and keeps pictures from it in one cache keyed by file name. AssetDir
 * passes the current and executable directories to FindAssetDir. Picture resolves a name against
 * AssetDir only the first time it is asked for, and keeps whatever it got, even a null pixmap.
 * LoadPictureSet fills that cache early, so later lookups never touch the disk.
 */
#include "assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace tvx {

// Set by the build from the install layout; a build without it keeps
// Assets beside the programs.
#ifndef TRELVO_INSTALLED_ASSETS
#define TRELVO_INSTALLED_ASSETS "Assets"
#endif

// cleanPath removes the ".." parts. For example, "/opt/x/libexec/trelvo" joined with
// "../../share/trelvo/Assets" gives "/opt/x/share/trelvo/Assets". With the default "Assets" the
// result is the same as the folder beside the program.
QString InstalledAssetDir(const QString& programDir)
{
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(TRELVO_INSTALLED_ASSETS)));
}

QString FindAssetDir(const QString& workDir, const QString& programDir)
{
    // This value is both the first candidate and the fallback returned when no candidate exists.
    QString inWorkDir = QDir(workDir).absoluteFilePath(QStringLiteral("Assets")); // returned, so not const: it moves
    // Order matters: the first candidate that is a folder wins, so an Assets folder in the working
    // directory hides the others. The installed candidate is built from an absolute program path,
    // so its ".." parts resolve against a real folder.
    const QString candidates[] = {
        inWorkDir,
        QDir(programDir).absoluteFilePath(QStringLiteral("Assets")),
        InstalledAssetDir(QDir(programDir).absolutePath()),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    // When nothing exists, the work-dir path is returned anyway, and each picture looked up there
    // becomes a null pixmap.
    return inWorkDir;
}

QString AssetDir()
{
    // Both directories are read on every call, so a change of working directory affects only
    // lookups made afterwards.
    return FindAssetDir(QDir::currentPath(), QCoreApplication::applicationDirPath());
}

QPixmap Picture(const QString& fileName)
{
    // A null pixmap for a missing file is cached as well, so a file that appears later is not
    // loaded until the process restarts.
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(fileName);
    if (it == cache.end())
        it = cache.insert(fileName, QPixmap(QDir(AssetDir()).filePath(fileName)));
    return it.value();
}

void LoadPictureSet()
{
    static const char* const names[] = { "TVX_Bild.bmp", "MenuEinstellen.bmp", "MenuVerwalten.bmp", "MenuFahren.bmp",
        "line294x2.bmp", "Internet.bmp", "TVXkontrollieren.bmp", "suchen.bmp", "logo.bmp", "Datei_neu.bmp",
        "Datei_öffnen.bmp", "Datei_speichern.bmp", "Datei_speichern_unter.bmp", "Exportieren.bmp", "Datei_drucken.bmp",
        "Datei_drucken_alle.bmp", "Datei_beenden.bmp", "upload.bmp", "download.bmp", "Hilfe.bmp", "bearbeiten.bmp",
        "kopieren.bmp", "einfügen.bmp", "DSausschneiden.bmp", "DSeinfügen.bmp", "arrow_U.bmp", "arrow_D.bmp",
        "Bibliothek.bmp", "loeschen.bmp", "uebernehmen.bmp", "abbrechen.bmp", "WinSchliessen.bmp", "download_name.bmp",
        "BuLeft.bmp", "BuStop.bmp", "BuRight.bmp", "Pfeil_L.bmp", "Pfeil_R.bmp", "Pfeil_LR.bmp", "Stat_ok.bmp",
        "Stat_aus.bmp", "Stat_com.bmp", "Stat_imax.bmp", "Stat_tmax.bmp", "Stat_stop.bmp", "Stat_stopS.bmp",
        "prnlogo.bmp", "Win16.bmp", "Combo16.bmp", "Zahl16.bmp", "Left16.bmp", "Stop16.bmp", "Right16.bmp",
        "Schieber16.bmp", "Info16.bmp", "Datei_beenden16.bmp" };
    // The results are discarded; each call only puts one picture into Picture's cache.
    for (const char* name : names)
        Picture(QString::fromUtf8(name));
}

} // namespace tvx

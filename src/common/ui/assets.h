// The folder "Assets" with pictures, help text and character tables, and
// the picture set loaded from it.
#pragma once

#include <QPixmap>
#include <QString>

namespace tvx {

// "Assets" in the working directory; when there is none, the "Assets"
// folder beside the executable, so the programs also work when started
// from elsewhere; when there is none either, the installed one (see
// InstalledAssetDir).
QString AssetDir();

// The same search from the given folders. When no candidate is a folder,
// "Assets" in workDir (nothing will be found there, as before).
QString FindAssetDir(const QString& workDir, const QString& programDir);

// Where an installed program keeps its shared Assets folder, relative to
// its own folder as the build's install layout says ("../../share/trelvo/
// Assets" for programs in libexec/trelvo).
QString InstalledAssetDir(const QString& programDir);

// A picture of the set by file name ("Hilfe.bmp"), loaded once and kept.
// A missing file gives a null pixmap; nothing is reported.
QPixmap Picture(const QString& fileName);

// Loads every picture of the set now (start-up); later calls are cheap.
void LoadPictureSet();

} // namespace tvx

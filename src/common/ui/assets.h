// The folder "Assets" with pictures, help text and character tables, and
// the picture set loaded from it.
#pragma once

#include <QPixmap>
#include <QString>

namespace tvx {

// "Assets" in the working directory; when there is none, the "Assets"
// folder beside the executable, so the programs also work when started
// from elsewhere.
QString AssetDir();

// A picture of the set by file name ("Hilfe.bmp"), loaded once and kept.
// A missing file gives a null pixmap; nothing is reported.
QPixmap Picture(const QString& fileName);

// Loads every picture of the set now (start-up); later calls are cheap.
void LoadPictureSet();

} // namespace tvx

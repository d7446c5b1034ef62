// What the start window's Internet button opens: the supplier's web page
// when the build names one, otherwise the user guide that comes with the
// program, which the browser shows as a web page.
#pragma once

#include <QString>
#include <QUrl>

namespace tvx {

// Where an installed program keeps the user guide, relative to its own
// folder as the build's install layout says ("../../share/doc/trelvo" for
// programs in libexec/trelvo; the program's own folder on Windows).
QString InstalledGuideDir(const QString& programDir);

// The guide beside the program (the build tree, a Windows install), else at
// the installed place: the web page "anleitung.html" first, the Markdown
// text "anleitung.md" where the page was not made. Empty when neither is
// there.
QString FindGuide(const QString& programDir);

// supplierUrl when the build sets one; else the guide as a local file;
// else an empty URL (nothing to open).
QUrl InternetPage(const QString& supplierUrl, const QString& programDir);

} // namespace tvx

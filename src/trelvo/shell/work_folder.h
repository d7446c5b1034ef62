// The folder Trelvo works in when it is started from the Windows start menu
// or by a double click: "Trelvo" in the user's documents folder, as the
// Linux launcher does it for the menu entry there.
#pragma once

#include <QString>

namespace tvx {

class Dialogs;

// The folder to work in: "Trelvo" in documentsDir when the current folder is
// the program's own folder (where the start menu's entry and a double click
// start Trelvo, and which users may not write); empty when Trelvo works
// where it was started. Compared as the system compares names.
QString UserWorkFolder(const QString& currentDir, const QString& programDir, const QString& documentsDir);

// Windows: makes that folder on the first start and moves into it; false,
// after saying so, when it cannot be made or used. Elsewhere the launcher
// has done it: true at once.
bool EnterUserWorkFolder(Dialogs& dialogs);

} // namespace tvx

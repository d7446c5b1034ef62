// Qt's own texts (the buttons of message boxes, the file dialogs) in German,
// like the rest of the programs.
#pragma once

class QCoreApplication;

namespace tvx {

// Loads Qt's German translation when it is installed; otherwise Qt's
// English texts stay. Returns whether it was loaded.
bool InstallGermanQtTranslation(QCoreApplication& app);

} // namespace tvx

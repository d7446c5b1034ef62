#include "messages.h"

namespace tvx {

// ---- Both programs ----

QString TransferAbortedText()
{
    return QStringLiteral("Übertragung abgebrochen!\nKontrollieren Sie die Fahrregler-Einstellungen.");
}

QString NamesFileNotSavedText()
{
    return QStringLiteral("Tfz-Namen-Datei konnte nicht gespeichert werden!");
}

// ---- Trelvo: start window, connections and throttle windows ----

// ---- Trelvo: vehicle files, library, printing and transfer ----

// ---- Trelvi ----

} // namespace tvx

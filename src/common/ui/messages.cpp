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

QString NoSuchThrottleText(int index)
{
    return QStringLiteral("Fahrregler Nr. %1 gibt es nicht!\nTrelvi bedient die Fahrregler 0 bis 16.").arg(index);
}

QString VehicleDataNotTransferredText()
{
    return QStringLiteral("Die Tfz-Daten konnten nicht übertragen werden!");
}

} // namespace tvx

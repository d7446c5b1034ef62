// Every text a message box of either program shows, written once: the
// titles with the kind of message each stands for, and the messages.
// Grouped by the part of the system that shows them; a text two parts
// show lives under "Both programs".
#pragma once

#include <QString>

namespace tvx {

// What a message is; the box's icon follows from it.
enum class MessageKind { Information, Warning, Error };

// The title of a message box and the kind of message it heads.
struct MessageTitle {
    const char* Text; // UTF-8
    MessageKind Kind;

    QString ToQString() const { return QString::fromUtf8(Text); }
};

inline constexpr MessageTitle InformationTitle { "Meldung", MessageKind::Information };
inline constexpr MessageTitle WarningTitle { "Warnung", MessageKind::Warning };
// The vehicle editor's notice that a typed value was brought into range.
inline constexpr MessageTitle AlertTitle { "Warnung!", MessageKind::Warning };
inline constexpr MessageTitle ErrorTitle { "Fehler!", MessageKind::Error };

// ---- Both programs ----

// A transfer of vehicle records that stopped part-way.
QString TransferAbortedText();
// The names file beside the vehicle files could not be written.
QString NamesFileNotSavedText();

// ---- Trelvo: start window, connections and throttle windows ----

// ---- Trelvo: vehicle files, library, printing and transfer ----

// ---- Trelvi ----

// A throttle index on the command line outside the device table.
QString NoSuchThrottleText(int index);
// An edit whose vehicle could not be read from or sent to the throttle.
QString VehicleDataNotTransferredText();

} // namespace tvx

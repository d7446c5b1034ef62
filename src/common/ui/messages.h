// Every text a message box of either program shows, written once: the
// titles with the kind of message each stands for, and the messages.
// Grouped by the part of the system that shows them; a text two parts
// show lives under "Both programs".
#pragma once

#include "serial_port.h"

#include <QString>
#include <QStringList>

#include <string>

namespace tvx {

enum class TransferKind;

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
// "Trelvo.ini" exists but could not be read at start.
QString SettingsReadFailedText();

// ---- Trelvo: start window, connections and throttle windows ----

// The one message for every failure to write "Trelvo.ini".
QString SettingsWriteFailedText();
QString NoFurtherThrottleWindowText();
QString NoFurtherDeviceText();
QString ThrottleStartFailedText();
// A Trelvi ended without its own stop; Trelvo's stop was answered or not.
// designation: the throttle as the messages name it ("'Keller'", "Nr. 3").
QString ThrottleEndedText(const QString& designation, bool stopped);
// A Trelvi closed, but neither its stop nor Trelvo's was answered.
QString ThrottleNotStoppedText(const QString& designation);
// A Trelvi stopped answering (frozen, hung) and Trelvo ended it; Trelvo's
// stop was answered or not.
QString ThrottleFrozenText(const QString& designation, bool stopped);
// At start: an earlier Trelvo ended without closing its throttle windows;
// the throttles stopped now and those that did not answer (either list may
// be empty).
QString RecoveredThrottlesText(const QStringList& stopped, const QStringList& unreached);
// At start: there is no folder of the user's own for the record of started
// Trelvi, so a crash of Trelvo cannot be made good. tried: the folders tried.
QString RecoveryOffText(const QString& tried);
// Windows: the working folder in the documents folder cannot be made or entered.
QString WorkFolderUnusableText(const QString& folder);

// ---- Trelvo: vehicle files, library, printing and transfer ----

// The question before the open vehicle file's changes would be lost.
QString SaveChangesQuestionText();
QString FileNotOpenedText();
QString FileNotSavedText();
QString FileNotExportedText();
// exportFile: the written file as shown to the user.
QString FileExportedText(const QString& exportFile);
QString RecordsNotPrintedText();
QString DownloadPortText();
QString UploadPortText();
// The question before an Upload when the PC-to-throttle character table is unread.
QString UnreadCharTableText();
// The message for a port that did not open; a port this user may not open
// adds the permission hint as a further line, a port kept busy by a lock
// that cannot be taken over the lock hint.
QString PortUnavailableText(TransferKind kind, const PortDenial& deniedDevice, const std::string& stuckLock = {});
// What reading an export table corrected or could not read: the notes, one a line.
QString TableNotesMessageText(const QString& file, const QString& notes);
// The one question before an Upload writes, once the throttle's records are
// read: which throttle (its name, empty for none, address and port), how many
// of its records change and the folder of the working folder where what it
// holds now is kept.
QString UploadQuestionText(
    const QString& throttleName, int address, int comPort, int changedRecords, const QString& backupFolder);
// The backup folder of the working folder cannot be made; nothing was read or written.
QString BackupFolderFailedText(const QString& folder);
// The throttle's records could not be read for the backup; nothing was written.
QString BackupReadFailedText();
// The backup was read but could not be saved; nothing was written.
QString BackupNotSavedText(const QString& file);

// ---- Trelvi ----

// A throttle index on the command line outside the device table.
QString NoSuchThrottleText(int index);
// An edit whose vehicle could not be read from or sent to the throttle.
QString VehicleDataNotTransferredText();

} // namespace tvx

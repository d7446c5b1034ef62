/*
 * Builds each message-box text as a new QString. Most are fixed; the rest insert names, numbers,
 * lists or hints given by the caller. Callers pair these texts with the titles from the header.
 */
#include "messages.h"

#include "char_tables.h"
#include "core_texts.h"
#include "encoding.h"
#include "record_transfer.h"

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

QString SettingsReadFailedText()
{
    return QStringLiteral("Trelvo.ini konnte nicht geladen werden!");
}

// ---- Trelvo: start window, connections and throttle windows ----

QString SettingsWriteFailedText()
{
    return QStringLiteral("Trelvo.ini konnte nicht erstellt werden!");
}

QString NoFurtherThrottleWindowText()
{
    return QString::fromUtf8("Es kann kein weiterer Bildschirm-Fahrregler geöffnet werden!\n"
                             "Bitte klicken Sie im Start-Fenster\n"
                             "'Alle Bildschirm-Fahrregler schließen'.");
}

QString NoFurtherDeviceText()
{
    return QString::fromUtf8("Es ist kein weiterer Fahrregler mit Trelvo verbunden!\n"
                             "Bitte zu 'Fahrregler verbinden' gehen und nach angeschlossenen\n"
                             "Fahrreglern suchen lassen!");
}

QString ThrottleStartFailedText()
{
    return QStringLiteral("Trelvi konnte nicht gestartet werden!");
}

QString ThrottleEndedText(const QString& designation, bool stopped)
{
    // The designation is inserted as given, already quoted or numbered by the caller. Only the
    // second line depends on stopped: for example ("'Keller'", true) ends with "Der Fahrregler
    // wurde angehalten."
    const QString ended = QStringLiteral("Der Bildschirm-Fahrregler %1 wurde unerwartet beendet!\n").arg(designation);
    if (stopped)
        return ended + QStringLiteral("Der Fahrregler wurde angehalten.");
    return ended
        + QString::fromUtf8("Der Fahrregler antwortet nicht und konnte nicht angehalten werden.\n"
                            "Der Zug fährt womöglich weiter!");
}

QString ThrottleNotStoppedText(const QString& designation)
{
    return QString::fromUtf8("Der Fahrregler %1 antwortet nicht und konnte nicht angehalten werden.\n"
                             "Der Zug fährt womöglich weiter!")
        .arg(designation);
}

QString ThrottleFrozenText(const QString& designation, bool stopped)
{
    // This has the same shape as ThrottleEndedText; only the first line differs.
    const QString frozen
        = QStringLiteral("Der Bildschirm-Fahrregler %1 reagiert nicht mehr und wurde beendet!\n").arg(designation);
    if (stopped)
        return frozen + QStringLiteral("Der Fahrregler wurde angehalten.");
    return frozen
        + QString::fromUtf8("Der Fahrregler antwortet nicht und konnte nicht angehalten werden.\n"
                            "Der Zug fährt womöglich weiter!");
}

QString RecoveredThrottlesText(const QStringList& stopped, const QStringList& unreached)
{
    QString text = QString::fromUtf8("Ein früheres Trelvo wurde unerwartet beendet, "
                                     "ohne seine Bildschirm-Fahrregler zu schließen.");
    // Each list adds its own line only when it is non-empty, worded singular or plural by its
    // size. For example, {"'A'", "'B'"} gives "Diese Fahrregler wurden jetzt angehalten: 'A',
    // 'B'." If both lists are empty, only the opening sentence remains.
    if (!stopped.isEmpty()) {
        text += QStringLiteral("\n")
            + (stopped.size() == 1 ? QStringLiteral("Dieser Fahrregler wurde jetzt angehalten: %1.")
                                   : QStringLiteral("Diese Fahrregler wurden jetzt angehalten: %1."))
                  .arg(stopped.join(QStringLiteral(", ")));
    }
    if (!unreached.isEmpty()) {
        text += QStringLiteral("\n")
            + (unreached.size() == 1
                    ? QString::fromUtf8("Dieser Fahrregler antwortet nicht und konnte nicht angehalten werden: %1.\n"
                                        "Der Zug fährt womöglich weiter!")
                    : QString::fromUtf8("Diese Fahrregler antworten nicht und konnten nicht angehalten werden: %1.\n"
                                        "Die Züge fahren womöglich weiter!"))
                  .arg(unreached.join(QStringLiteral(", ")));
    }
    return text;
}

QString RecoveryOffText(const QString& tried)
{
    // The tried folders are inserted exactly as the caller formatted them.
    return QString::fromUtf8("Trelvo kann nicht festhalten, welche Fahrregler die Bildschirm-Fahrregler steuern:\n"
                             "Es gibt keinen eigenen, geschützten Ordner dafür (versucht: %1).\n"
                             "Wird Trelvo unerwartet beendet, hält ein neu gestartetes Trelvo "
                             "deren Züge deshalb nicht an.")
        .arg(tried);
}

QString WorkFolderUnusableText(const QString& folder)
{
    return QStringLiteral("Der Arbeitsordner %1 kann nicht angelegt oder benutzt werden.").arg(folder);
}

// ---- Trelvo: vehicle files, library, printing and transfer ----

QString SaveChangesQuestionText()
{
    return QStringLiteral("Die aktuelle Datei wurde verändert.\nSollen die Änderungen gespeichert werden?");
}

QString FileNotOpenedText()
{
    return QStringLiteral("Datei konnte nicht geöffnet werden!");
}

QString FileNotSavedText()
{
    return QStringLiteral("Datei konnte nicht gespeichert werden!");
}

QString FileNotExportedText()
{
    return QStringLiteral("Datei konnte nicht exportiert werden!");
}

QString FileExportedText(const QString& exportFile)
{
    // Plain concatenation, not arg, so a '%' in the path stays literal.
    return QStringLiteral("Die Datei\n") + exportFile + QStringLiteral("\nwurde exportiert!");
}

QString RecordsNotPrintedText()
{
    return QStringLiteral("Die Datensätze wurden nicht gedruckt!");
}

QString DownloadPortText()
{
    return QStringLiteral("Übertragung an TVX nicht möglich!\nIst ein Bildschirm-Fahrregler mit gleicher Adresse "
                          "geöffnet?\nKontrollieren Sie die Trelvo-Einstellungen.");
}

QString UploadPortText()
{
    return QStringLiteral("Übertragung an TVX nicht möglich!\nKontrollieren Sie die Trelvo-Einstellungen.");
}

QString PortUnavailableText(TransferKind kind, const PortDenial& deniedDevice, const std::string& stuckLock)
{
    // Starts from the download or upload text. Each hint below adds one line only when its input
    // is non-empty, and both hints may appear together.
    QString text = kind == TransferKind::Download ? DownloadPortText() : UploadPortText();
    // The hint functions return Windows-1252 bytes, hence FromWin1252 before appending.
    if (!deniedDevice.Device.empty())
        text += QLatin1Char('\n') + FromWin1252(PortPermissionHint({ deniedDevice }));
    if (!stuckLock.empty())
        text += QLatin1Char('\n') + FromWin1252(PortLockHint({ stuckLock }));
    return text;
}

QString UnreadCharTableText()
{
    // WinTabFileName is read as Latin-1 bytes to build the shown file name.
    return QString::fromUtf8("Die Zeichentabelle '%1' konnte nicht gelesen werden.\n"
                             "Alle Tfz-Namen würden als leer übertragen und die Namen im Fahrregler gelöscht.\n"
                             "Trotzdem übertragen?")
        .arg(QString::fromLatin1(WinTabFileName));
}

QString TableNotesMessageText(const QString& file, const QString& notes)
{
    // The two-argument arg fills %1 and %2 in one pass, so a '%' inside the file name or notes is
    // not expanded again.
    return QString::fromUtf8("Beim Öffnen der Tabelle\n%1\nwurde korrigiert oder konnte nicht gelesen werden:\n\n%2")
        .arg(file, notes);
}

QString UploadQuestionText(
    const QString& throttleName, int address, int comPort, int changedRecords, const QString& backupFolder)
{
    // A name that is empty or only spaces falls back to the generic phrase; otherwise the trimmed
    // name appears in German quotation marks.
    const QString throttle = throttleName.trimmed().isEmpty()
        ? QStringLiteral("den Fahrregler")
        : QStringLiteral("den Fahrregler „") + throttleName.trimmed() + QStringLiteral("“");
    // Three wordings by count: 0 gives "keiner", 1 gives "einer", and any other value is shown as
    // a number, for example 7 gives "ändern sich dabei 7".
    const QString changes = changedRecords == 0 ? QStringLiteral("ändert sich dabei keiner")
        : changedRecords == 1                   ? QStringLiteral("ändert sich dabei einer")
                                                : QStringLiteral("ändern sich dabei %1").arg(changedRecords);
    // All five placeholders are filled in one pass. The record count of 255 is fixed in the text,
    // not taken from a parameter.
    return QString::fromUtf8("Sollen die 255 Datensätze dieser Datei an %1 (Adresse %2, COM%3) übertragen werden?\n\n"
                             "Von den 255 Datensätzen des Fahrreglers %4. Was er jetzt enthält, hat Trelvo gelesen "
                             "und sichert es vorher im Ordner „%5“ des Arbeitsordners: Diese Datei öffnen und "
                             "übertragen stellt den Fahrregler wieder her.")
        .arg(throttle, QString::number(address), QString::number(comPort), changes, backupFolder);
}

QString BackupFolderFailedText(const QString& folder)
{
    return QString::fromUtf8("Der Ordner für die Sicherung\n%1\nkann nicht angelegt werden.\n"
                             "Es wurde nichts an TVX übertragen.")
        .arg(folder);
}

QString BackupReadFailedText()
{
    return QString::fromUtf8("Die Daten des Fahrreglers konnten nicht gesichert werden.\n"
                             "Es wurde nichts an TVX übertragen.\nKontrollieren Sie die Fahrregler-Einstellungen.");
}

QString BackupNotSavedText(const QString& file)
{
    return QString::fromUtf8("Die Sicherung konnte nicht gespeichert werden:\n%1\n"
                             "Es wurde nichts an TVX übertragen. Ist der Arbeitsordner schreibgeschützt oder voll?")
        .arg(file);
}

// ---- Trelvi ----

QString NoSuchThrottleText(int index)
{
    // The index is shown as given, even if negative; the range 0 to 16 in the text is fixed.
    return QStringLiteral("Fahrregler Nr. %1 gibt es nicht!\nTrelvi bedient die Fahrregler 0 bis 16.").arg(index);
}

QString VehicleDataNotTransferredText()
{
    return QStringLiteral("Die Tfz-Daten konnten nicht übertragen werden!");
}

} // namespace tvx

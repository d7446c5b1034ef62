// Every text the Qt-free core makes for a window to show (Windows-1252),
// written once. The other kinds have a home of their own: message boxes the
// catalogue (src/common/ui/messages), a control's tooltip the line that
// builds the control, the help's topics its topic table (help_window).
#pragma once

#include "device_link.h"

#include <string>
#include <vector>

namespace tvx {

// ---- Trelvi's drive window: status bar, voltages, the status picture's and
// the direction buttons' tooltips

constexpr const char* NoVoltageText = "-.--V";
constexpr const char* NotReadyText = "TVX nicht bereit!";
constexpr const char* InterfaceErrorText = "Schnittstellen-Fehler!";
constexpr const char* ReadyText = "TVX bereit";
constexpr const char* ReadyToggleText = "TVX bereit, Umschalten";
constexpr const char* ReadyRightText = "TVX bereit, Fahrtrichtung rechts";
constexpr const char* ReadyLeftText = "TVX bereit, Fahrtrichtung links";
constexpr const char* OverTemperatureText = "TVX-Meldung \xDC"
                                            "bertemperatur";
constexpr const char* EmergencyStopText = "TVX-Meldung NOT-Stopp";
constexpr const char* SynchroStopText = "TVX-Meldung NOT-STOPP (Synchro)";
constexpr const char* CurrentLimitText = "TVX-Meldung Strombegrenzung";
constexpr const char* ToggleTip = "Fahrtrichtung umschalten";
constexpr const char* LeftTip = "Fahrtrichtung links einstellen";
constexpr const char* RightTip = "Fahrtrichtung rechts einstellen";

// ---- Trelvo's connect window: the device list's status column and the
// search's progress

constexpr const char* StatusReady = ReadyText;
constexpr const char* StatusWrongAddress = "TVX Adr.?";
constexpr const char* StatusBadReply = "TVX Fehler";
constexpr const char* StatusSilent = "TVX aus";
constexpr const char* StatusNoPort = "---";
constexpr const char* StatusBusy = "belegt";
// "Suche TVX an Schnittstelle COM 7"
std::string SearchingPortText(int comNumber);
// "Kontrolliere TVX 3   Keller"
std::string CheckingDeviceText(int index, const std::string& name);
// The status bar's first words when a search or a check has ended; the
// ports' hints follow them (ScanDoneText).
constexpr const char* SearchDoneText = "Suche abgeschlossen";
constexpr const char* CheckDoneText = "Kontrolle abgeschlossen";

// ---- The vehicle editor's correction notices, in the order of the fields

constexpr const char* UmaxCorrectedText = "Die Maximal-Spannung wurde korrigiert!";
constexpr const char* UminCorrectedText = "Die Anfahr-Spannung wurde korrigiert!";
constexpr const char* UimpCorrectedText = "Die Impuls-Spannung wurde korrigiert!";
constexpr const char* FrqACorrectedText = "Impuls-Frequenz A wurde korrigiert!";
constexpr const char* FrqBCorrectedText = "Impuls-Frequenz B wurde korrigiert!";
constexpr const char* TbesCorrectedText = "Die Beschleunigungs-Zeit wurde korrigiert!";
constexpr const char* TbreCorrectedText = "Die Brems-Zeit wurde korrigiert!";

// ---- The management window's status bar

constexpr const char* ClipboardCaption = "   Zwischenablage:   ";

// ---- Reading an export table back: what a note says about a cell, a row or
// the table (the management window lists them in one message)

// "\x84abc\x93 ist keine Zahl; 12,0 genommen"
std::string TableNotANumberText(const std::string& cell, const std::string& taken);
// "leer; 12,0 genommen"
std::string TableEmptyCellText(const std::string& taken);
// "\x84" "20\x93 wurde zu 16,0: Die Maximal-Spannung wurde korrigiert!"; without
// a message when the editor corrects silently.
std::string TableCorrectedText(const std::string& cell, const std::string& value, const std::string& message);
// "\x84" "7\x93 ist keine Betriebsart (1, 2, 3 oder ihr Name); 1 genommen"
std::string TableNoModeText(const std::string& cell);
// "\x84Lokomotive\x93 auf 8 Zeichen gek\xFCrzt"
std::string TableNameCutText(const std::string& name);
constexpr const char* TableEmptyRowText = "leere Zeile: der Datensatz erh\xE4lt die Standardwerte";
// "Spalte \x84Umax\x93 fehlt: alle Datens\xE4tze erhalten dort den Standardwert"
std::string TableMissingColumnText(const std::string& column);
// "unbekannte Spalte \x84" "Bemerkung\x93, nicht gelesen"
std::string TableUnknownColumnText(const std::string& head);
constexpr const char* TableNoHeadText = "Die erste Zeile ist keine Kopfzeile (Name, Mode, Umax, ...): die Spalten "
                                        "wurden in der Reihenfolge des Exports gelesen";
// "nur 12 Datens\xE4tze: die Datens\xE4tze 13 bis 255 erhalten die Standardwerte"
std::string TableShortText(int records);
// "mehr als 255 Datens\xE4tze: ab hier nicht gelesen"
constexpr const char* TableTooLongText = "mehr als 255 Datens\xE4tze: ab hier nicht gelesen";
// "3 Zeichen gibt es in Windows-1252 nicht: durch ? ersetzt"
std::string TableReplacedCharsText(int count);
// One line of the list: "Zeile 5, Spalte C (Umax): ...", "Zeile 7: ...",
// or the text alone for the table as a whole (row 0).
std::string TableNoteLine(int row, const std::string& column, const std::string& text);
// "... und 12 weitere"
std::string TableMoreNotesText(std::size_t more);

// ---- Ports that did not open (both programs)

// The one hint for a user who may not open serial ports: the devices, and
// the group that may open them or else that only an administrator can help
// ("Keine Berechtigung f\xFCr /dev/ttyUSB0. Nehmen Sie Ihren Benutzer in die
// Gruppe \x84dialout\x93 auf ..."). Empty for none.
std::string PortPermissionHint(const std::vector<PortDenial>& denials);
// The one hint for ports that lock files keep busy although this user may
// not take them over, naming the files and what to do: "Die Schnittstelle
// ist durch die Sperrdatei ... blockiert, ...". Empty for no files.
std::string PortLockHint(const std::vector<std::string>& lockFiles);
// Both hints, the permission's first, joined by a blank; "" for none.
std::string PortHintsText(const PortHints& hints);

} // namespace tvx

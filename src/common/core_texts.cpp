/*
 * Builds the German messages shown to the user: port search and check lines, hints on port
 * permissions and stuck lock files, and notes on table cells that were read, corrected or skipped.
 * The hint builders join their lists with Enumerate. PortHintsText puts the two hints together,
 * and TableNoteLine prefixes a note with its row and column.
 */
#include "core_texts.h"

#include <algorithm>

namespace tvx {

std::string SearchingPortText(int comNumber)
{
    return "Suche TVX an Schnittstelle COM " + std::to_string(comNumber);
}

std::string CheckingDeviceText(int index, const std::string& name)
{
    return "Kontrolliere TVX " + std::to_string(index) + "   " + name;
}

namespace {

// "a", "a und b", "a, b und c"
std::string Enumerate(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // For three items, index 1 gets ", " and index 2, the last, gets " und ", giving "a, b und
        // c". An empty list gives an empty string.
        if (i > 0)
            text += i + 1 == items.size() ? " und " : ", ";
        text += items[i];
    }
    return text;
}

} // namespace

std::string PortPermissionHint(const std::vector<PortDenial>& denials)
{
    if (denials.empty())
        return {};
    std::vector<std::string> devices;
    std::vector<std::string> groups; // quoted, each once
    std::vector<std::string> rootOnly;
    // Every denial's device goes into the first sentence, but one without a group goes to rootOnly
    // instead of groups.
    for (const PortDenial& denial : denials) {
        devices.push_back(denial.Device);
        if (denial.Group.empty()) {
            rootOnly.push_back(denial.Device);
            continue;
        }
        const std::string quoted = "\x84" + denial.Group + "\x93";
        // The comparison uses the quoted form, so two devices in the same group yield one entry
        // and the singular "Gruppe".
        if (std::find(groups.begin(), groups.end(), quoted) == groups.end())
            groups.push_back(quoted);
    }
    std::string text = "Keine Berechtigung f\xFCr " + Enumerate(devices) + ".";
    if (!groups.empty()) {
        text += std::string(" Nehmen Sie Ihren Benutzer in die Gruppe") + (groups.size() > 1 ? "n " : " ")
            + Enumerate(groups) + " auf und melden Sie sich danach neu an.";
    }
    // A device only root may open: joining a group does not help, and the
    // group root is no advice to give.
    if (!rootOnly.empty()) {
        // With no group at all, every listed device is root-only, so the sentence names none.
        // Otherwise it names only the root-only ones.
        text += groups.empty()
            ? std::string(" Das Zugriffsrecht kann Ihnen nur ein Administrator geben.")
            : " F\xFCr " + Enumerate(rootOnly) + " kann Ihnen nur ein Administrator das Zugriffsrecht geben.";
    }
    return text;
}

std::string PortLockHint(const std::vector<std::string>& lockFiles)
{
    if (lockFiles.empty())
        return {};
    const std::string list = Enumerate(lockFiles);
    // One lock file takes the singular wording, more take the plural.
    if (lockFiles.size() == 1)
        return "Die Schnittstelle ist durch die Sperrdatei " + list
            + " blockiert, die nicht \xFC"
              "bernommen werden kann: Ein Administrator muss sie l\xF6schen.";
    return "Die Schnittstellen sind durch die Sperrdateien " + list
        + " blockiert, die nicht \xFC"
          "bernommen werden k\xF6nnen: Ein Administrator muss sie l\xF6schen.";
}

std::string PortHintsText(const PortHints& hints)
{
    const std::string denied = PortPermissionHint(hints.DeniedDevices);
    const std::string locks = PortLockHint(hints.StuckLocks);
    // A single blank goes between the two hints only when both are non-empty, so one hint alone
    // has no stray space.
    return denied.empty() || locks.empty() ? denied + locks : denied + " " + locks;
}

namespace {

std::string Quoted(const std::string& text)
{
    return "\x84" + text + "\x93";
}

} // namespace

std::string TableNotANumberText(const std::string& cell, const std::string& taken)
{
    return Quoted(cell) + " ist keine Zahl; " + taken + " genommen";
}

std::string TableEmptyCellText(const std::string& taken)
{
    return "leer; " + taken + " genommen";
}

std::string TableCorrectedText(const std::string& cell, const std::string& value, const std::string& message)
{
    std::string text = Quoted(cell) + " wurde zu " + value;
    if (!message.empty())
        text += ": " + message;
    return text;
}

std::string TableNoModeText(const std::string& cell)
{
    return Quoted(cell) + " ist keine Betriebsart (1, 2, 3 oder ihr Name); 1 genommen";
}

std::string TableNameCutText(const std::string& name)
{
    return Quoted(name) + " auf 8 Zeichen gek\xFCrzt";
}

std::string TableMissingColumnText(const std::string& column)
{
    return "Spalte " + Quoted(column) + " fehlt: alle Datens\xE4tze erhalten dort den Standardwert";
}

std::string TableUnknownColumnText(const std::string& head)
{
    return "unbekannte Spalte " + Quoted(head) + ", nicht gelesen";
}

std::string TableShortText(int records)
{
    // Zero and one record get their own wording. For 3 records, the text names records 4 to 255 as
    // taking the defaults.
    if (records == 0)
        return "keine Datens\xE4tze: alle erhalten die Standardwerte";
    if (records == 1)
        return "nur 1 Datensatz: die Datens\xE4tze 2 bis 255 erhalten die Standardwerte";
    return "nur " + std::to_string(records) + " Datens\xE4tze: die Datens\xE4tze " + std::to_string(records + 1)
        + " bis 255 erhalten die Standardwerte";
}

std::string TableReplacedCharsText(int count)
{
    return std::to_string(count) + " Zeichen gibt es in Windows-1252 nicht: durch ? ersetzt";
}

std::string TableNoteLine(int row, const std::string& column, const std::string& text)
{
    // A row of 0 or less gives the bare text with no position prefix. An empty column leaves out
    // the column part.
    if (row <= 0)
        return text;
    std::string line = "Zeile " + std::to_string(row);
    if (!column.empty())
        line += ", Spalte " + column;
    return line + ": " + text;
}

std::string TableMoreNotesText(std::size_t more)
{
    return "... und " + std::to_string(more) + " weitere";
}

} // namespace tvx

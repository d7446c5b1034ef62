// The vehicle file the management window shows: its name, whether the
// table changed since it was read or saved, and what each answer to "save
// the changes?" leads to. The window asks and shows; the rules are here.
#pragma once

#include "export_table_reader.h"
#include "vehicle_record.h"

#include <filesystem>
#include <vector>

namespace tvx {

// The name a table that was never saved carries.
constexpr const char* NewVehicleFileName = "neue Datei.tfz";

// The answer to the save question; Cancel also for Esc and the close box.
enum class SaveReply { Yes, No, Cancel };

// What an action that discards the table (New, Open, Download, closing the
// window) does next.
enum class DiscardStep {
    Go, // nothing to lose, or the user gave the changes up
    SaveAsFirst, // the changes go to a file the user names; without a saved file the action stops
    Stay, // the action is abandoned
};

// No question when nothing changed; otherwise what the reply leads to.
DiscardStep StepAfter(SaveReply reply);

class VehicleDocument {
public:
    // The records 1..255 of table are the document (the table outlives it).
    explicit VehicleDocument(RecordTable& table);

    const std::filesystem::path& FileName() const { return fileName_; }
    // Changed when the history stands away from the step the file was read
    // or written at, or an action marked it without a step.
    bool Changed() const { return !atSavedStep_ || marked_; }
    // The window's history tells where it stands: back at the saved step
    // the flag clears by itself (unless an action marked it meanwhile).
    void SetAtSavedStep(bool atSavedStep) { atSavedStep_ = atSavedStep; }
    // An action that counts as a change but is no step of the history: Copy
    // changes only the clipboard, an editor or a take-over may leave every
    // record as it was. Only New, Open and Save clear the mark.
    void MarkChanged() { marked_ = true; }
    // Cleared, the records as they stand count as the saved ones.
    void SetChanged(bool changed);
    // The question comes before a discard only when there is something to lose.
    bool AsksBeforeDiscard() const { return Changed(); }

    // Default records under the new file's name, unchanged. New, Open and
    // Save leave the document at its saved step: the window starts a fresh
    // history (New, Open) or marks its present step as the saved one (Save).
    void New();
    // A failed Open changes nothing: taking the chosen name would let the
    // next Save write the old table over a file the user never saw.
    bool Open(const std::filesystem::path& file);
    // An export table, as a spreadsheet saved it back, becomes a new file
    // that is not saved yet (its name is the new file's, the table counts as
    // changed), so that no Save replaces a file unasked. notes: what was
    // corrected or could not be read. False, and nothing changed, when the
    // file cannot be read.
    bool OpenTable(const std::filesystem::path& file, std::vector<TableNote>& notes);
    // Writes to the current name; the changes count as saved only if it worked.
    bool Save();
    // Takes the chosen name even when the writing then fails, so that the
    // next Save tries the same file.
    bool SaveAs(const std::filesystem::path& file);

private:
    void Saved();

    RecordTable& table_;
    std::filesystem::path fileName_ = NewVehicleFileName;
    bool atSavedStep_ = true;
    bool marked_ = false;
};

} // namespace tvx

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
    bool Changed() const { return changed_; }
    // Any edit of the records (a record operation, the editor, a download).
    void MarkChanged() { changed_ = true; }
    void SetChanged(bool changed) { changed_ = changed; }
    // The question comes before a discard only when there is something to lose.
    bool AsksBeforeDiscard() const { return changed_; }

    // Default records under the new file's name, unchanged.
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
    RecordTable& table_;
    std::filesystem::path fileName_ = NewVehicleFileName;
    bool changed_ = false;
};

} // namespace tvx

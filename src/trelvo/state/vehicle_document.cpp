/*
 * Keeps the open vehicle file's name and whether it changed, on top of the shared record table.
 * New, Open, OpenTable, Save and SaveAs all end in Saved(), which puts the document back at its
 * saved step and drops any mark. OpenTable then marks the table again so it counts as changed.
 */
#include "vehicle_document.h"

#include "record_table_edits.h"
#include "vehicle_files.h"

namespace tvx {

// Yes leads to Save As and No discards. Cancel, and any value outside the three cases, falls
// through to Stay.
DiscardStep StepAfter(SaveReply reply)
{
    switch (reply) {
    case SaveReply::Yes:
        return DiscardStep::SaveAsFirst;
    case SaveReply::No:
        return DiscardStep::Go;
    case SaveReply::Cancel:
        break;
    }
    return DiscardStep::Stay;
}

VehicleDocument::VehicleDocument(RecordTable& table)
    : table_(table)
{
}

void VehicleDocument::New()
{
    fileName_ = NewVehicleFileName;
    ClearFileRecords(table_);
    Saved();
}

bool VehicleDocument::Open(const std::filesystem::path& file)
{
    if (!ReadVehicleFile(file, table_, FirstFileRecord))
        return false;
    fileName_ = file;
    Saved();
    return true;
}

bool VehicleDocument::OpenTable(const std::filesystem::path& file, std::vector<TableNote>& notes)
{
    ExportTableRead read;
    if (!ReadExportTable(file, read))
        return false;
    // Record FirstFileRecord takes index 0 of read.Records, the next record index 1, and so on,
    // for RecordCount records.
    for (int n = FirstFileRecord; n < FirstFileRecord + RecordCount; ++n)
        FileRecord(table_, n) = read.Records[static_cast<std::size_t>(n - FirstFileRecord)];
    notes = std::move(read.Notes);
    fileName_ = NewVehicleFileName;
    // A new file that was never saved: changed until it is, whatever the
    // history says.
    Saved();
    MarkChanged();
    return true;
}

bool VehicleDocument::Save()
{
    // On failure the flags are left alone, so the table still counts as changed.
    if (!WriteVehicleFile(fileName_, table_))
        return false;
    Saved();
    return true;
}

void VehicleDocument::SetChanged(bool changed)
{
    if (changed)
        MarkChanged();
    else
        Saved();
}

void VehicleDocument::Saved()
{
    atSavedStep_ = true;
    marked_ = false;
}

bool VehicleDocument::SaveAs(const std::filesystem::path& file)
{
    fileName_ = file;
    return Save();
}

} // namespace tvx

// One step of the open file's history: which of the records 1..255 an action
// changed, what they held before and after, and which record was current
// before and after, so that the step can be taken back and done again. The
// window's undo stack holds the steps; what a step restores is decided here.
#pragma once

#include "vehicle_record.h"

#include <array>
#include <vector>

namespace tvx {

// Records 1..255 of the table as they stand: what a step is measured from.
using FileRecords = std::array<VehicleRecord, RecordCount>;
FileRecords CopyFileRecords(const RecordTable& table);

class RecordTableStep {
public:
    // The step from before (and currentBefore) to the file records table
    // holds now (and currentAfter). The clipboard and the records past the
    // file are no part of it: taking back a Cut gives the row back but
    // leaves what was copied since.
    RecordTableStep(const FileRecords& before, int currentBefore, const RecordTable& table, int currentAfter);

    // No record of the file changed (Copy, a take-over of equal records).
    bool Empty() const { return changes_.empty(); }
    int ChangedRecords() const { return static_cast<int>(changes_.size()); }

    // Puts the changed records back as they were before (after) the step
    // and returns the record that was current then.
    int Undo(RecordTable& table) const;
    int Redo(RecordTable& table) const;

private:
    struct Change {
        int Number;
        VehicleRecord Before;
        VehicleRecord After;
    };
    std::vector<Change> changes_;
    int currentBefore_;
    int currentAfter_;
};

} // namespace tvx

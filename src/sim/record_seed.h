// Seeding a simulated throttle's records from a vehicle file, so that a
// throttle can start with named vehicles (the demo, tests of a download).
#pragma once

#include "char_tables.h"
#include "throttle_model.h"

#include <array>
#include <optional>
#include <string>

namespace tvx {

using SimRecords = std::array<SimRecord, SimRecordCount>;

// The 255 records of a vehicle file's bytes as the throttle stores them:
// names through win_tab, voltages in tenths of a volt, frequencies and times
// as whole numbers (nearest, a half away from zero). The simulator does this
// itself instead of using the programs' transfer code, so the two check each
// other. Nothing is capped: a value that does not fit a byte is an error
// naming the record and the field.
std::optional<SimRecords> SeedRecordsFromVehicleFile(
    const std::string& bytes, const CharTables& tables, std::string& error);

} // namespace tvx

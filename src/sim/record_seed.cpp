/*
 * Builds the simulator's record array from a vehicle file's bytes. Each of the SimRecordCount
 * records gets its encoded name copied to the start, followed by eight scaled byte values. The
 * first value that does not fit a byte stops the whole seeding with an error.
 */
#include "record_seed.h"

#include "vehicle_files.h"

#include <cmath>
#include <memory>

namespace tvx {

namespace {

// Nearest whole number of value * scale when it fits a byte.
std::optional<std::uint8_t> ToByte(float value, double scale)
{
    // std::round takes halves away from zero: a voltage of 12.34 at scale 10 gives 123.4 and so
    // 123, while 25.6 gives 256 and fails.
    const double scaled = std::round(static_cast<double>(value) * scale);
    // A small negative value such as -0.4 rounds to -0.0, which compares equal to 0.0 and is
    // stored as 0.
    if (!(scaled >= 0.0 && scaled <= 255.0)) // also false for NaN
        return std::nullopt;
    return static_cast<std::uint8_t>(scaled);
}

} // namespace

std::optional<SimRecords> SeedRecordsFromVehicleFile(
    const std::string& bytes, const CharTables& tables, std::string& error)
{
    auto table = std::make_unique<RecordTable>();
    ParseVehicleFile(bytes, *table, FirstFileRecord);
    SimRecords records {};
    for (int n = 1; n <= SimRecordCount; ++n) {
        const VehicleRecord& source = FileRecord(*table, n);
        // Record n counts from 1 and lands at index n - 1.
        SimRecord& target = records[static_cast<std::size_t>(n - 1)];
        const ThrottleName codes = EncodeVehicleName(source.Name, tables);
        std::copy(codes.begin(), codes.end(), target.begin());
        const struct {
            const char* field;
            float value;
            double scale;
        } values[] = {
            { "Mode", static_cast<float>(source.Mode), 1.0 },
            { "Umax", source.Umax, 10.0 },
            { "Umin", source.Umin, 10.0 },
            { "Uimp", source.Uimp, 10.0 },
            { "FrqA", source.FrqA, 1.0 },
            { "FrqB", source.FrqB, 1.0 },
            { "Tbes", source.Tbes, 1.0 },
            { "Tbre", source.Tbre, 1.0 },
        };
        for (std::size_t i = 0; i < 8; ++i) {
            const auto byte = ToByte(values[i].value, values[i].scale);
            if (!byte) {
                error = "record " + std::to_string(n) + ": " + values[i].field + " does not fit a byte";
                return std::nullopt;
            }
            // Value i goes to byte 8 + i, so Mode is byte 8 and Tbre byte 15, written over
            // whatever the name copy left there.
            target[8 + i] = *byte;
        }
    }
    return records;
}

} // namespace tvx

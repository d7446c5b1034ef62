// A vehicle file from any bytes: no crash, and once written the table
// survives a second write and read byte for byte.
#include "vehicle_files.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto table = std::make_unique<tvx::RecordTable>();
    tvx::ParseVehicleFile(std::string(reinterpret_cast<const char*>(data), size), *table, 1);
    const std::string written = tvx::FormatVehicleFile(*table);
    auto again = std::make_unique<tvx::RecordTable>();
    tvx::ParseVehicleFile(written, *again, 1);
    if (tvx::FormatVehicleFile(*again) != written)
        std::abort();
    tvx::FormatExportFile(*table);
    for (int n = 1; n <= tvx::RecordCount; ++n)
        tvx::RowTexts((*table)[n]);
    return 0;
}

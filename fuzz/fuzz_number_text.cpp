// Editor texts from any bytes: ParseNumber and ApplyEditLimits never crash and
// always leave the record within its limits.
#include "number_text.h"
#include "vehicle_record.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const float value = tvx::ParseNumber(text);
    tvx::FormatFixed(value, 1);
    tvx::FormatFixed(value, 0);

    // Split the input into the nine editor texts at NUL bytes.
    std::string parts[9];
    std::size_t field = 0;
    for (char c : text) {
        if (c == '\0' && field < 8)
            ++field;
        else
            parts[field].push_back(c);
    }
    tvx::VehicleRecord record = tvx::DefaultRecord();
    record.FrqA = value; // the previous value a zero frequency falls back to
    const tvx::EditTexts texts { parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7],
        parts[8] };
    tvx::ApplyEditLimits(texts, record, nullptr);
    const bool inLimits = record.Name.size() <= 8 && record.Umax >= 2 && record.Umax <= 16 && record.Umin >= 0
        && record.Umin <= record.Umax && record.Uimp >= 0 && record.Uimp <= 16 && record.FrqA >= 16
        && record.FrqA <= 100 && record.FrqB >= record.FrqA && record.FrqB <= 100 && record.Tbes >= 0
        && record.Tbes <= 240 && record.Tbre >= 0 && record.Tbre <= 240;
    if (!inLimits)
        std::abort();
    return 0;
}

// The 512 exchanges of an Upload as they go on the line, without a window,
// a record table or a file: the bare link the benchmarks compare against.
#pragma once

#include "control_status.h"
#include "link_frame.h"

#include <cstdint>

namespace tvx::bench {

template <typename Exchange> void UploadExchanges(Exchange&& exchange)
{
    exchange(StatusQueryRequest());
    for (int n = 1; n <= 255; ++n) {
        exchange(LinkFrame { WriteVehicleName, static_cast<std::uint8_t>(n), 11, 12, 13, 14, 0, 0, 0, 0, 0 });
        exchange(LinkFrame { WriteVehicleData, static_cast<std::uint8_t>(n), 1, 120, 0, 60, 50, 50, 0, 0, 0 });
    }
    exchange(SelectVehicleRequest(1));
}

} // namespace tvx::bench

// Collects the bytes a port receives into 11-byte request frames, dropping a
// partial frame after a gap, as a throttle resynchronises after noise.
#pragma once

#include "link_frame.h"
#include "sim_clock.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tvx {

constexpr SimNanos PartialFrameGap = 20 * NanosPerMilli;

struct ArrivedFrame {
    LinkFrame Frame {};
    SimNanos FirstByte = 0; // when its first byte came in
};

class FrameAssembler {
public:
    // Bytes that came in at `now`; completed frames are appended to `out`.
    void Feed(const std::uint8_t* data, std::size_t size, SimNanos now, std::vector<ArrivedFrame>& out);
    // Drops a partial frame whose last byte is 20 ms old or older.
    void Expire(SimNanos now);
    // When the partial frame would be dropped, if there is one.
    std::optional<SimNanos> ExpiryTime() const;
    void Reset() { filled_ = 0; }

private:
    LinkFrame partial_ {};
    std::size_t filled_ = 0;
    SimNanos firstByte_ = 0;
    SimNanos lastByte_ = 0;
};

} // namespace tvx

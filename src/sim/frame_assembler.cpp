/*
 * Builds frames byte by byte, stamping each complete frame with its first byte's arrival, and
 * drops a partial frame after a quiet gap.
 */
#include "frame_assembler.h"

namespace tvx {

void FrameAssembler::Feed(const std::uint8_t* data, std::size_t size, SimNanos now, std::vector<ArrivedFrame>& out)
{
    // Expiring first means fresh bytes after a gap start a new frame rather than completing a
    // stale one.
    Expire(now);
    for (std::size_t i = 0; i < size; ++i) {
        if (filled_ == 0)
            firstByte_ = now;
        partial_[filled_++] = data[i];
        if (filled_ == partial_.size()) {
            out.push_back({ partial_, firstByte_ });
            filled_ = 0;
        }
    }
    if (size > 0)
        lastByte_ = now;
}

void FrameAssembler::Expire(SimNanos now)
{
    if (filled_ > 0 && now - lastByte_ >= PartialFrameGap)
        filled_ = 0;
}

std::optional<SimNanos> FrameAssembler::ExpiryTime() const
{
    if (filled_ == 0)
        return std::nullopt;
    return lastByte_ + PartialFrameGap;
}

} // namespace tvx

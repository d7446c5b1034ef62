/*
 * Computes and checks the XOR checksum kept in a frame's last byte, and builds sealed frames from
 * lists of whole numbers through FrameBuilder.
 */
#include "link_frame.h"

namespace tvx {

std::uint8_t FrameChecksum(const LinkFrame& frame)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < FrameSize - 1; ++i)
        sum = static_cast<std::uint8_t>(sum ^ frame[i]);
    return sum;
}

void SealFrame(LinkFrame& frame)
{
    frame[FrameSize - 1] = FrameChecksum(frame);
}

bool ChecksumMatches(const LinkFrame& frame)
{
    return frame[FrameSize - 1] == FrameChecksum(frame);
}

LinkFrame SealedFrame(std::initializer_list<long> bytes)
{
    const long* next = bytes.begin();
    // An empty list gives command byte 0. Items past the tenth land on indices that Byte ignores,
    // so {5, 300} yields bytes 5, 44, then zeros.
    FrameBuilder frame(next == bytes.end() ? 0 : *next++);
    for (int i = 1; next != bytes.end(); ++i)
        frame.Byte(i, *next++);
    return frame.Frame();
}

} // namespace tvx

// The 11-byte request/reply frame of the TVX serial protocol and its result codes.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace tvx {

constexpr int FrameSize = 11;

// Byte 0 command (request) or acknowledgement (reply), bytes 1..9 fields,
// byte 10 the XOR of bytes 0..9.
using LinkFrame = std::array<std::uint8_t, FrameSize>;

enum class LinkResult : int {
    Ok = 0,
    PortError = 1,
    NoReply = 2,
    Rejected = 3,
    BadChecksum = 4,
};

enum CommandCode : std::uint8_t {
    ControlStatus = 1,
    WriteVehicleName = 2,
    WriteVehicleData = 3,
    ReadVehicleName = 4,
    ReadVehicleData = 5,
};

// XOR of bytes 0..9.
std::uint8_t FrameChecksum(const LinkFrame& frame);

// Stores the checksum in byte 10. Requests get it from FrameBuilder; the
// exchange stores it once more, so a frame made by hand goes out sealed too.
void SealFrame(LinkFrame& frame);

bool ChecksumMatches(const LinkFrame& frame);

// Senders compute whole numbers and send their low 8 bits (e.g. 300 -> 44).
constexpr std::uint8_t LowByte(long value)
{
    return static_cast<std::uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
}

// Every request is made here: byte 0 and the fields go in as whole numbers
// (their low 8 bits), and Frame() is the one way out, with the checksum.
class FrameBuilder {
public:
    explicit FrameBuilder(long code) { frame_[0] = LowByte(code); }
    // Byte 1..9; other indices are not fields and change nothing.
    FrameBuilder& Byte(int index, long value)
    {
        if (index >= 1 && index < FrameSize - 1)
            frame_[static_cast<std::size_t>(index)] = LowByte(value);
        return *this;
    }
    LinkFrame Frame() const
    {
        LinkFrame sealed = frame_;
        SealFrame(sealed);
        return sealed;
    }

private:
    LinkFrame frame_ {};
};

// A frame from up to ten whole numbers (their low 8 bits), checksum filled in.
LinkFrame SealedFrame(std::initializer_list<long> bytes);

} // namespace tvx

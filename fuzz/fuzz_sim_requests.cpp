// The simulated throttle fed any byte stream: framing and every command
// handle it without crashing, and every reply carries a valid checksum.
#include "frame_assembler.h"
#include "throttle_model.h"
#include "throttle_spec.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::string error;
    const char* const specs[] = { "COM1:5:0:1.74", "COM1:3:6:1.50", "COM1:31:2:0.0" };
    const auto config = tvx::ParseThrottleSpec(specs[data[0] % 3], error);
    if (!config)
        std::abort();
    tvx::SimNanos now = 0;
    tvx::ThrottleModel model(*config, now);
    tvx::FrameAssembler assembler;
    std::vector<tvx::ArrivedFrame> frames;
    for (std::size_t i = 1; i < size; i += 7) {
        const std::size_t chunk = std::min<std::size_t>(7, size - i);
        now += (data[i] % 4) * 10'000'000; // 0..30 ms between chunks
        assembler.Expire(now);
        assembler.Feed(data + i, chunk, now, frames);
    }
    for (const auto& arrived : frames) {
        if (!tvx::ThrottleModel::IsAnswerable(arrived.Frame))
            continue;
        if (!tvx::ChecksumMatches(model.Handle(arrived.Frame, now)))
            std::abort();
        now += 5'000'000;
    }
    return 0;
}

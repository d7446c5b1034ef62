/*
 * Feed gathers bytes into the pending line across calls, so a line may arrive in pieces, and moves
 * each LF-ended line, or the marker for an overlong one, into a list that TakeLines hands over and
 * empties.
 */
#include "line_splitter.h"

#include <utility>

namespace tvx {

LineSplitter::LineSplitter(std::size_t maxLineLength, std::optional<std::string> overlongMarker)
    : maxLineLength_(maxLineLength)
    , overlongMarker_(std::move(overlongMarker))
{
}

void LineSplitter::Feed(const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!overlong_)
                lines_.push_back(partial_);
            else if (overlongMarker_)
                lines_.push_back(*overlongMarker_);
            partial_.clear();
            overlong_ = false;
        } else if (!overlong_) {
            // With the limit 256, a 256-byte line is kept; its 257th byte drops it, and the rest
            // up to the LF is skipped.
            if (partial_.size() >= maxLineLength_) {
                partial_.clear();
                overlong_ = true;
            } else {
                partial_ += c;
            }
        }
    }
}

std::vector<std::string> LineSplitter::TakeLines()
{
    std::vector<std::string> lines;
    lines.swap(lines_);
    return lines;
}

} // namespace tvx

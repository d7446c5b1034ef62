/*
 * Builds the newline-ended channel messages and parses received lines back into ChannelMessage.
 * Words splits a line at blanks. ParseChannelLine then requires an exact word count and keyword.
 * For a Drives line, both numbers must also be plain decimals within range. Anything else stays
 * Unknown, so a stray or damaged line changes nothing for the caller.
 */
#include "throttle_channel.h"

#include "decimal.h"
#include "settings.h"

#include <optional>

namespace tvx {

namespace {

constexpr int MaxComPort = 9999;

// A plain decimal number of at most four digits; false for anything else.
bool ParseSmallNumber(std::string_view text, int& value)
{
    // On failure value is left as it was; only the returned flag tells the caller.
    const std::optional<std::uint64_t> read = ReadDecimal(text, 4);
    if (read)
        value = static_cast<int>(*read);
    return read.has_value();
}

std::vector<std::string_view> Words(std::string_view line)
{
    // A run of blanks separates words and leading or trailing blanks give no empty word, so "
    // drives 3  7 " yields "drives", "3", "7". A tab is part of a word.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = line.find(' ', i);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        words.push_back(line.substr(i, stop - i));
        i = stop;
    }
    return words;
}

} // namespace

std::string DrivesLine(int throttleIndex, int comPort)
{
    // Index 3 and port 7 give "drives 3 7\n".
    return "drives " + std::to_string(throttleIndex) + ' ' + std::to_string(comPort) + '\n';
}

std::string EndLine(bool stopAnswered)
{
    return stopAnswered ? "end stopped\n" : "end unanswered\n";
}

std::string AliveLine()
{
    return "alive\n";
}

std::string StoppingLine()
{
    return "stopping\n";
}

std::string StopRequestLine()
{
    return "stop\n";
}

ChannelMessage ParseChannelLine(std::string_view line)
{
    // A line split at LF from CR LF text still carries its CR; dropping it lets both line ends
    // match.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    ChannelMessage message;
    const std::vector<std::string_view> words = Words(line);
    if (words.size() == 1 && words[0] == "stop") {
        message.What = ChannelMessage::Kind::Stop;
    } else if (words.size() == 1 && words[0] == "alive") {
        message.What = ChannelMessage::Kind::Alive;
    } else if (words.size() == 1 && words[0] == "stopping") {
        message.What = ChannelMessage::Kind::Stopping;
    } else if (words.size() == 2 && words[0] == "end") {
        // Any other second word after "end" leaves the message Unknown.
        if (words[1] == "stopped")
            message.What = ChannelMessage::Kind::EndStopped;
        else if (words[1] == "unanswered")
            message.What = ChannelMessage::Kind::EndUnanswered;
    } else if (words.size() == 3 && words[0] == "drives") {
        int index = 0;
        int com = 0;
        // The index must be below DeviceCount, so "drives 17 3" is Unknown, while "drives 16 3" is
        // accepted. The fields are only set once both numbers pass.
        if (ParseSmallNumber(words[1], index) && index < DeviceCount && ParseSmallNumber(words[2], com)
            && com <= MaxComPort) {
            message.What = ChannelMessage::Kind::Drives;
            message.ThrottleIndex = index;
            message.ComPort = com;
        }
    }
    return message;
}

} // namespace tvx

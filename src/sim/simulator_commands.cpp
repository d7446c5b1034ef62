// The control channel's commands.
#include "simulator.h"

#include "record_seed.h"
#include "text_file.h"

#include <algorithm>
#include <sstream>

namespace tvx {

namespace {

// Splits off up to `count` words separated by blanks; the rest of the line
// (which may hold blanks, as a file name or a vehicle name can) comes last.
std::vector<std::string> SplitWords(const std::string& line, std::size_t count)
{
    // Each pass skips the blanks before a word and cuts the word at the next blank. Only ' '
    // separates words, so a tab stays inside a word. For "set COM3 record 5 Big Loco" with count
    // 2, the words are "set" and "COM3", and the loop stops at pos 8.
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (words.size() < count) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            return words;
        const std::size_t end = line.find(' ', pos);
        words.push_back(line.substr(pos, end - pos));
        pos = end;
        // A line that ends right after a word has no rest, so the result then holds fewer than
        // count + 1 entries.
        if (end == std::string::npos)
            return words;
    }
    // The rest starts at its first non-blank and keeps its inner and trailing blanks, as "record 5
    // Big Loco" in the example above.
    pos = line.find_first_not_of(' ', pos);
    if (pos != std::string::npos)
        words.push_back(line.substr(pos));
    return words;
}

// "v1,..,v8" with each value 0..255.
bool ParseValues(const std::string& text, std::uint8_t (&values)[8])
{
    std::istringstream in(text);
    std::string item;
    int count = 0;
    // getline yields no empty last item, so "1,2,3,4,5,6,7,8," would still count 8 items; the test
    // on text.back() below refuses it.
    while (std::getline(in, item, ',')) {
        const auto value = ParseBoundedInt(item, 0, 255);
        // A ninth item fails before it is stored, which keeps writes inside values. On failure
        // values may already hold some items, so callers use it only when the result is true.
        if (!value || count == 8)
            return false;
        values[count++] = static_cast<std::uint8_t>(*value);
    }
    // count is tested first, so an empty text returns false before back() is reached.
    return count == 8 && text.back() != ',';
}

} // namespace

// Splits the line into verb, port and rest, finds the verb in the table and calls its handler.
// Every answer is "ok" or starts with "error".
std::string Simulator::HandleCommand(const std::string& line)
{
    // NeedsPort makes the dispatcher demand a second word before the handler runs, so those
    // handlers may read words[1] unchecked.
    struct ControlCommand {
        const char* Verb;
        bool NeedsPort;
        std::string (Simulator::*Run)(const CommandWords& words);
    };
    static const ControlCommand Commands[] = {
        { "fault", false, &Simulator::FaultCommand },
        { "clear", true, &Simulator::ClearCommand },
        { "unplug", true, &Simulator::UnplugCommand },
        { "replug", true, &Simulator::ReplugCommand },
        { "set", true, &Simulator::SetCommand },
        { "dump", true, &Simulator::DumpCommand },
    };

    if (line == ControlChannel::TooLongMarker)
        return "error line too long";
    // Verb, port, and the rest of the line.
    const CommandWords words = SplitWords(line, 2);
    if (words.empty())
        return "error empty command";
    const std::string& verb = words[0];
    const auto command = std::find_if(
        std::begin(Commands), std::end(Commands), [&verb](const ControlCommand& c) { return verb == c.Verb; });
    // Example: "dump" alone answers "error dump needs a port", "bogus" alone answers "error bogus
    // needs a port", and "bogus COM1" answers "error unknown command bogus".
    const bool known = command != std::end(Commands);
    // Also an unknown verb without a port is told that it needs one.
    if ((!known || command->NeedsPort) && words.size() < 2)
        return "error " + verb + " needs a port";
    if (!known)
        return "error unknown command " + verb;
    // Handlers with NeedsPort get two or three words here; fault may get one.
    return (this->*command->Run)(words);
}

std::string Simulator::FaultCommand(const CommandWords& words)
{
    std::string error;
    // With any other word count the parser is not called, error stays empty and the usage text is
    // given. "fault COM3:unplug x" has three words and is refused.
    const auto spec = (words.size() == 2) ? ParseFaultSpec(words[1], error) : std::nullopt;
    if (!spec)
        return "error " + (error.empty() ? std::string("usage: fault COMn:kind[@code:k]") : error);
    return ApplyFault(*spec);
}

// Shared by clear, unplug and replug, which take exactly a verb and a port; anything after the
// port is a usage error. On success answer is left as it was.
Simulator::Port* Simulator::OnlyPortOf(const CommandWords& words, std::string& answer)
{
    if (words.size() != 2) {
        answer = "error usage: " + words[0] + " COMn";
        return nullptr;
    }
    Port* port = FindPort(words[1]);
    if (!port)
        answer = "error no throttle on " + words[1];
    return port;
}

std::string Simulator::ClearCommand(const CommandWords& words)
{
    std::string answer;
    Port* port = OnlyPortOf(words, answer);
    if (!port)
        return answer;
    port->Faults.Clear();
    return "ok";
}

std::string Simulator::UnplugCommand(const CommandWords& words)
{
    std::string answer;
    Port* port = OnlyPortOf(words, answer);
    if (!port)
        return answer;
    Unplug(*port);
    return "ok";
}

std::string Simulator::ReplugCommand(const CommandWords& words)
{
    std::string answer;
    Port* port = OnlyPortOf(words, answer);
    if (!port)
        return answer;
    std::string error;
    if (!Replug(*port, error))
        return "error " + error;
    return "ok";
}

// words[1] exists by the NeedsPort check. The rest is split into a keyword and its argument: "set
// COM3 message 7" gives "message" and "7".
std::string Simulator::SetCommand(const CommandWords& words)
{
    Port* port = FindPort(words[1]);
    if (!port)
        return "error no throttle on " + words[1];
    const CommandWords args = words.size() == 3 ? SplitWords(words[2], 1) : CommandWords {};
    if (args.size() == 2 && args[0] == "message") {
        const auto message = ParseBoundedInt(args[1], 0, 255);
        if (!message)
            return "error message must be 0 to 255";
        port->Model.SetDeviceMessage(*message);
        return "ok";
    }
    if (!args.empty() && args[0] == "record") {
        // The argument is split once more into a number and the rest, so a name may hold blanks:
        // "record 5 Big Loco" gives "5" and "Big Loco".
        const CommandWords recordArgs = args.size() == 2 ? SplitWords(args[1], 1) : CommandWords {};
        if (recordArgs.size() == 2)
            return SetRecord(*port, recordArgs[0], recordArgs[1]);
    }
    return "error usage: set COMn message K | set COMn record N NAME|v1,..,v8";
}

std::string Simulator::DumpCommand(const CommandWords& words)
{
    // The port is checked before the word count, so "dump COM9" with no throttle on COM9 reports
    // the missing throttle, not the usage. The file name is the whole rest of the line and may
    // hold blanks.
    Port* port = FindPort(words[1]);
    if (!port)
        return "error no throttle on " + words[1];
    if (words.size() != 3)
        return "error usage: dump COMn FILE";
    // Saved as the programs save their files: only a plain file, never
    // blocking on a named pipe, links followed as the kernel would.
    std::ostringstream out;
    // The dump is taken at the current monotonic time, so the actual value written has moved on to
    // that moment.
    port->Model.WriteDump(out, MonotonicNanos());
    if (!WriteFileAtomically(words[2], out.str()))
        return "error cannot write " + words[2];
    return "ok";
}

std::string Simulator::ApplyFault(const FaultSpec& spec)
{
    Port* port = FindPort(ComPortName(spec.ComNumber));
    if (!port)
        return "error no throttle on " + ComPortName(spec.ComNumber);
    // A fault for which Always() holds and whose kind is Unplug or Replug is carried out at once.
    // Every other fault is added to the port's fault list.
    if (spec.Always() && spec.Kind == FaultKind::Unplug) {
        Unplug(*port);
    } else if (spec.Always() && spec.Kind == FaultKind::Replug) {
        std::string error;
        if (!Replug(*port, error))
            return "error " + error;
    } else {
        port->Faults.Add(spec);
    }
    return "ok";
}

std::string Simulator::SetRecord(Port& port, const std::string& numberText, const std::string& what)
{
    // Record numbers follow ThrottleModel::Record, 1 to SimRecordCount.
    const auto n = ParseBoundedInt(numberText, 1, SimRecordCount);
    if (!n)
        return "error record number must be 1 to 255";
    SimRecord& record = port.Model.Record(*n);
    std::uint8_t values[8];
    // Eight numbers are tried first, so text that parses as "v1,..,v8" is always data, never a
    // name. It fills bytes 8 to 15 (Mode to Tbre) and leaves the name untouched.
    if (ParseValues(what, values)) {
        std::copy(std::begin(values), std::end(values), record.begin() + 8);
        return "ok";
    }
    // The length is checked before the tables are loaded, so an overlong name is refused even
    // where no tables can be found.
    if (what.size() > VehicleNameLength)
        return "error name longer than 8 characters";
    std::string error;
    const CharTables* tables = Tables(error);
    if (!tables)
        return "error " + error;
    const ThrottleName codes = EncodeVehicleName(what, *tables);
    // The name's codes go to the start of the record, where the 8 name codes lie.
    std::copy(codes.begin(), codes.end(), record.begin());
    return "ok";
}

const CharTables* Simulator::Tables(std::string& error)
{
    // The tables are loaded on the first call only. Later calls reuse them and repeat just the
    // check below.
    if (!charTables_) {
        charTables_ = std::make_unique<CharTables>();
        LoadCharTables(assetDir_, *charTables_);
    }
    // A missing table reads as all 0.
    const auto& table = charTables_->win_tab;
    if (std::all_of(table.begin(), table.end(), [](int code) { return code == 0; })) {
        error = "character tables not found in " + assetDir_;
        return nullptr;
    }
    return charTables_.get();
}

bool Simulator::LoadSeed(const RecordSeed& seed, std::string& error)
{
    Port* port = FindPort(ComPortName(seed.ComNumber));
    std::string bytes;
    // A COM number with no throttle on it is reported with the same text as an unreadable file.
    if (!port || !ReadFileBytes(seed.Path, bytes)) {
        error = "cannot read records file " + seed.Path;
        return false;
    }
    const CharTables* tables = Tables(error);
    if (!tables)
        return false;
    const auto records = SeedRecordsFromVehicleFile(bytes, *tables, error);
    if (!records) {
        error = seed.Path + ": " + error;
        return false;
    }
    // All 255 records are replaced; record n comes from entry n - 1 of the seed result.
    for (int n = 1; n <= SimRecordCount; ++n)
        port->Model.Record(n) = (*records)[static_cast<std::size_t>(n - 1)];
    return true;
}

} // namespace tvx

#include "vehicle_record.h"

#include "model_tables.h"
#include "number_text.h"

namespace tvx {

namespace {

constexpr float MaxVoltage = 16.0f;
constexpr float MinMaxVoltage = 2.0f;
constexpr float MaxFrequency = 100.0f;
constexpr float MinFrequency = 16.0f;
constexpr float MaxTime = 240.0f;

std::string Fixed(float value, int decimals)
{
    return FormatFixed(static_cast<double>(value), decimals);
}

} // namespace

VehicleRecord DefaultRecord()
{
    VehicleRecord record;
    record.Name = EmptyRecordName;
    record.Mode = 1;
    record.Umax = 12.0f;
    record.Umin = 0.0f;
    record.Uimp = 6.0f;
    record.FrqA = 50.0f;
    record.FrqB = 50.0f;
    record.Tbes = 0.0f;
    record.Tbre = 0.0f;
    return record;
}

void SetRecordDefaults(VehicleRecord& record)
{
    record = DefaultRecord();
}

void SetRecordDefaults(RecordTable& table, int recordNumber)
{
    if (recordNumber >= 0 && recordNumber < RecordTableSize)
        table[static_cast<std::size_t>(recordNumber)] = DefaultRecord();
}

bool IsEmptyRecord(const VehicleRecord& record)
{
    return record.Name == EmptyRecordName;
}

void ApplyEditLimits(
    const EditTexts& texts, VehicleRecord& workingCopy, const std::function<void(const std::string& message)>& warn)
{
    auto report = [&warn](const char* message) {
        if (warn)
            warn(message);
    };

    workingCopy.Name = texts.Name.substr(0, 8);

    float umax = ParseTypedNumber(texts.Umax);
    if (umax > MaxVoltage) {
        umax = MaxVoltage;
        report("Die Maximal-Spannung wurde korrigiert!");
    } else if (umax < MinMaxVoltage) {
        umax = MinMaxVoltage;
        report("Die Maximal-Spannung wurde korrigiert!");
    }
    workingCopy.Umax = umax;

    float umin = ParseTypedNumber(texts.Umin);
    if (umin > umax) {
        umin = umax;
        report("Die Anfahr-Spannung wurde korrigiert!");
    } else if (umin < 0.0f) {
        umin = 0.0f;
        report("Die Anfahr-Spannung wurde korrigiert!");
    }
    workingCopy.Umin = umin;

    float uimp = ParseTypedNumber(texts.Uimp);
    if (uimp > MaxVoltage) {
        uimp = MaxVoltage;
        report("Die Impuls-Spannung wurde korrigiert!");
    } else if (uimp < 0.0f) {
        uimp = 0.0f;
        report("Die Impuls-Spannung wurde korrigiert!");
    }
    workingCopy.Uimp = uimp;

    // An empty or zero frequency keeps the value the record already had.
    float frqA = ParseTypedNumber(texts.FrqA);
    if (frqA == 0.0f)
        frqA = workingCopy.FrqA;
    if (frqA > MaxFrequency) {
        frqA = MaxFrequency;
        report("Impuls-Frequenz A wurde korrigiert!");
    } else if (!(frqA >= MinFrequency)) {
        frqA = MinFrequency;
        report("Impuls-Frequenz A wurde korrigiert!");
    }
    workingCopy.FrqA = frqA;

    float frqB = ParseTypedNumber(texts.FrqB);
    if (frqB == 0.0f)
        frqB = workingCopy.FrqB;
    if (frqB > MaxFrequency) {
        frqB = MaxFrequency;
        report("Impuls-Frequenz B wurde korrigiert!");
    } else if (!(frqB >= frqA)) {
        frqB = frqA;
        report("Impuls-Frequenz B wurde korrigiert!");
    }
    workingCopy.FrqB = frqB;

    float tbes = ParseTypedNumber(texts.Tbes);
    if (tbes > MaxTime) {
        tbes = MaxTime;
        report("Die Beschleunigungs-Zeit wurde korrigiert!");
    } else if (tbes < 0.0f) {
        tbes = 0.0f;
        report("Die Beschleunigungs-Zeit wurde korrigiert!");
    }
    workingCopy.Tbes = tbes;

    float tbre = ParseTypedNumber(texts.Tbre);
    if (tbre > MaxTime) {
        tbre = MaxTime;
        report("Die Brems-Zeit wurde korrigiert!");
    } else if (tbre < 0.0f) {
        tbre = 0.0f;
        report("Die Brems-Zeit wurde korrigiert!");
    }
    workingCopy.Tbre = tbre;

    if (texts.Text)
        workingCopy.Text = *texts.Text;
}

std::array<std::string, 10> RowTexts(const VehicleRecord& record)
{
    static const std::string Dashes = "-----";
    const bool showsImpulse = record.Mode == 3;
    const bool showsFrequencies = record.Mode != 1;
    return {
        record.Name,
        VoltageModeNames(record.Mode),
        Fixed(record.Umax, 1) + "V",
        Fixed(record.Umin, 1) + "V",
        showsImpulse ? Fixed(record.Uimp, 1) + "V" : Dashes,
        showsFrequencies ? Fixed(record.FrqA, 0) + "Hz" : Dashes,
        showsFrequencies ? Fixed(record.FrqB, 0) + "Hz" : Dashes,
        Fixed(record.Tbes, 0) + "s",
        Fixed(record.Tbre, 0) + "s",
        record.Text,
    };
}

std::string ClipboardSummary(const VehicleRecord& clipboard)
{
    const std::array<std::string, 10> row = RowTexts(clipboard);
    std::string out = "   Zwischenablage:   ";
    for (std::size_t i = 0; i < 9; ++i) {
        out += row[i];
        out += " / ";
    }
    out += row[9];
    return out;
}

} // namespace tvx

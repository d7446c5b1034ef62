/*
 * Holds the record defaults and the editor's correction of typed texts into a record, driven by
 * the EditLimits table. ApplyEditLimitsByColumn walks that table in order, parsing each text,
 * clamping it between a lower and an upper Limit and reporting each correction. A Limit that names
 * a field reads it from the working copy being corrected, so the table's order decides which value
 * it sees. RowTexts formats a record for display, and ClipboardSummary joins those texts.
 */
#include "vehicle_record.h"

#include "core_texts.h"
#include "model_tables.h"
#include "number_text.h"

namespace tvx {

namespace {

constexpr float MaxVoltage = 16.0f;
constexpr float MinMaxVoltage = 2.0f;
constexpr float MaxFrequency = 100.0f;
constexpr float MinFrequency = 16.0f;
constexpr float MaxTime = 240.0f;

// A limit of a field: a fixed value, or a field corrected before it.
struct Limit {
    float Value = 0.0f;
    float VehicleRecord::*Field = nullptr;

    // Field wins over Value when set: { 0.0f, &VehicleRecord::Umax } caps Umin at whatever Umax
    // holds at that moment.
    float Of(const VehicleRecord& record) const { return Field ? record.*Field : Value; }
};

// How the editor corrects one field, and what it says when it does.
struct FieldLimits {
    std::string EditTexts::*Text;
    float VehicleRecord::*Field;
    Limit Lower;
    Limit Upper;
    // An empty or zero frequency keeps the value the record already had.
    bool ZeroKeepsValue;
    const char* Message;
    const char* Column;
};

// In the order the editor corrects and reports them: a limit taken from
// another field sees that field already corrected.
const FieldLimits EditLimits[] = {
    { &EditTexts::Umax, &VehicleRecord::Umax, { MinMaxVoltage }, { MaxVoltage }, false, UmaxCorrectedText, "Umax" },
    { &EditTexts::Umin, &VehicleRecord::Umin, { 0.0f }, { 0.0f, &VehicleRecord::Umax }, false, UminCorrectedText,
        "Umin" },
    { &EditTexts::Uimp, &VehicleRecord::Uimp, { 0.0f }, { MaxVoltage }, false, UimpCorrectedText, "Uimp" },
    { &EditTexts::FrqA, &VehicleRecord::FrqA, { MinFrequency }, { MaxFrequency }, true, FrqACorrectedText, "FrqA" },
    { &EditTexts::FrqB, &VehicleRecord::FrqB, { 0.0f, &VehicleRecord::FrqA }, { MaxFrequency }, true, FrqBCorrectedText,
        "FrqB" },
    { &EditTexts::Tbes, &VehicleRecord::Tbes, { 0.0f }, { MaxTime }, false, TbesCorrectedText, "Tbes" },
    { &EditTexts::Tbre, &VehicleRecord::Tbre, { 0.0f }, { MaxTime }, false, TbreCorrectedText, "Tbre" },
};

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

void SetRecordDefaults(RecordTable& table, int recordNumber)
{
    // Any index 0..556 is accepted, so this also resets the clipboard or the working copy.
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
    ApplyEditLimitsByColumn(texts, workingCopy, [&warn](const char* /*column*/, const std::string& message) {
        if (warn)
            warn(message);
    });
}

void ApplyEditLimitsByColumn(const EditTexts& texts, VehicleRecord& workingCopy,
    const std::function<void(const char* column, const std::string& message)>& warn)
{
    // Names are cut to 8 bytes, the length of EmptyRecordName.
    workingCopy.Name = texts.Name.substr(0, 8);
    for (const FieldLimits& limits : EditLimits) {
        float value = ParseTypedNumber(texts.*limits.Text);
        // FrqA typed as "0" keeps the record's current frequency; a non-frequency field typed "0"
        // becomes 0 and is checked against its lower limit.
        if (limits.ZeroKeepsValue && value == 0.0f)
            value = workingCopy.*limits.Field;
        const float upper = limits.Upper.Of(workingCopy);
        const float lower = limits.Lower.Of(workingCopy);
        bool corrected = true;
        // Example: Umax "20" becomes 16 with a warning; Umin "18" then meets the corrected Umax as
        // its upper limit and is cut to 16; FrqA "60" stays, and FrqB "30" is raised to its lower
        // limit, FrqA's 60, with a warning.
        if (value > upper)
            value = upper;
        else if (!(value >= lower)) // a kept value might not be a number
            value = lower;
        else
            corrected = false;
        // Each correction calls warn once, in the table's order.
        if (corrected && warn)
            warn(limits.Column, limits.Message);
        workingCopy.*limits.Field = value;
    }
    if (texts.Text)
        workingCopy.Text = *texts.Text;
}

std::array<std::string, 10> RowTexts(const VehicleRecord& record)
{
    static const std::string Dashes = "-----";
    // Only mode 3 shows Uimp; every mode except 1, including invalid ones, shows both frequencies;
    // hidden fields read "-----".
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
    std::string out = ClipboardCaption;
    // The caption, then the first nine texts each followed by " / ", then the free text without a
    // trailing separator.
    for (std::size_t i = 0; i < 9; ++i) {
        out += row[i];
        out += " / ";
    }
    out += row[9];
    return out;
}

} // namespace tvx

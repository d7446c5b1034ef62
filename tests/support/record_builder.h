// Vehicle records for the tests: a builder that names only what a case
// sets (the rest as a fresh record has it, or as a given base), and a
// printer, so that a record is checked in one EXPECT_EQ and a failure shows
// every field: Record("BR 01").Mode(3).Volts(12, 3, 0).Build().
#pragma once

#include "vehicle_record.h"

#include <ostream>
#include <string>
#include <utility>

namespace tvx {

class Record {
public:
    explicit Record(std::string name, VehicleRecord base = DefaultRecord())
        : r_(std::move(base))
    {
        r_.Name = std::move(name);
    }
    Record& Mode(int mode)
    {
        r_.Mode = mode;
        return *this;
    }
    Record& Volts(float umax, float umin, float uimp)
    {
        r_.Umax = umax;
        r_.Umin = umin;
        r_.Uimp = uimp;
        return *this;
    }
    Record& Hertz(float frqA, float frqB)
    {
        r_.FrqA = frqA;
        r_.FrqB = frqB;
        return *this;
    }
    Record& Seconds(float tbes, float tbre)
    {
        r_.Tbes = tbes;
        r_.Tbre = tbre;
        return *this;
    }
    Record& Text(std::string text)
    {
        r_.Text = std::move(text);
        return *this;
    }
    VehicleRecord Build() const { return r_; }

private:
    VehicleRecord r_;
};

// { "Name", mode, Umax Umin Uimp V, FrqA FrqB Hz, Tbes Tbre s, "Text" }
inline void PrintTo(const VehicleRecord& r, std::ostream* os)
{
    *os << "{ \"" << r.Name << "\", mode " << r.Mode << ", " << r.Umax << ' ' << r.Umin << ' ' << r.Uimp << " V, "
        << r.FrqA << ' ' << r.FrqB << " Hz, " << r.Tbes << ' ' << r.Tbre << " s, \"" << r.Text << "\" }";
}

} // namespace tvx

// What the drive window shows: the plain state the throttle session
// computes and the window only renders.
#pragma once

#include "core_texts.h"

#include <string>

namespace tvx {

enum class StatusPicture { StatAus, StatCom, StatOk, StatTmax, StatStop, StatStopS, StatImax, PfeilL, PfeilR, PfeilLR };

// "Stat_aus.bmp" ...
const char* PictureFile(StatusPicture picture);

// Texts are Windows-1252, like everything the core holds.
struct DriveView {
    int ActualBar = 0; // 0..255
    int SetPointBar = 0; // 0..255
    int Slider = 0; // 0..255
    std::string ActualText = NoVoltageText;
    std::string SetPointText = NoVoltageText;
    StatusPicture Picture = StatusPicture::StatAus;
    std::string StatusText;
    // The status picture's tooltip: empty, or the permission hint.
    std::string StatusTip;
    std::string ModelLabel = " ";
    // Empty until the first accepted status reply.
    std::string LeftTip;
    std::string RightTip;
    int VehicleRow = 0; // current vehicle number - 1

    bool operator==(const DriveView& o) const
    {
        return ActualBar == o.ActualBar && SetPointBar == o.SetPointBar && Slider == o.Slider
            && ActualText == o.ActualText && SetPointText == o.SetPointText && Picture == o.Picture
            && StatusText == o.StatusText && StatusTip == o.StatusTip && ModelLabel == o.ModelLabel
            && LeftTip == o.LeftTip && RightTip == o.RightTip && VehicleRow == o.VehicleRow;
    }
};

} // namespace tvx

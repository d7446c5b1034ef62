/*
 * Maps each status picture to the name of its bitmap file. Every enumerator has a case, so the
 * empty string after the switch is reached only by a value outside the enumeration.
 */
#include "drive_view.h"

namespace tvx {

const char* PictureFile(StatusPicture picture)
{
    switch (picture) {
    case StatusPicture::StatAus:
        return "Stat_aus.bmp";
    case StatusPicture::StatCom:
        return "Stat_com.bmp";
    case StatusPicture::StatOk:
        return "Stat_ok.bmp";
    case StatusPicture::StatTmax:
        return "Stat_tmax.bmp";
    case StatusPicture::StatStop:
        return "Stat_stop.bmp";
    case StatusPicture::StatStopS:
        return "Stat_stopS.bmp";
    case StatusPicture::StatImax:
        return "Stat_imax.bmp";
    case StatusPicture::PfeilL:
        return "Pfeil_L.bmp";
    case StatusPicture::PfeilR:
        return "Pfeil_R.bmp";
    case StatusPicture::PfeilLR:
        return "Pfeil_LR.bmp";
    }
    return "";
}

} // namespace tvx

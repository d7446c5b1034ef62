/*
 * Maps each picture file name to a recipe: the painter declared in picture_painters.h and the
 * colour its canvas is cleared to before painting. RecipeFor builds the map on its first call and
 * looks names up byte for byte, so its keys must match PictureList's spelling exactly, umlauts
 * included. Every entry uses Colors::Face except prnlogo.bmp, which uses Colors::Paper. A name
 * without an entry yields nullptr, and callers have to handle that case.
 */
#include "picture_recipes.h"

#include "paint_kit.h"
#include "picture_painters.h"

#include <map>

namespace tvx::pictures {

// Unknown names give nullptr rather than an error. For example, "Datei_oeffnen.bmp", spelt without
// the umlaut, finds nothing because the key is "Datei_öffnen.bmp".
const PictureRecipe* RecipeFor(const std::string& name)
{
    // std::map's initializer-list constructor ignores repeated keys, so if a name were listed
    // twice only its first recipe would be kept. Keys sort by byte order, which makes a lookup
    // logarithmic in the number of entries.
    static const std::map<std::string, PictureRecipe> recipes = {
        { "Datei_neu.bmp", { PaintFileNew, Colors::Face } },
        { "Datei_öffnen.bmp", { PaintFileOpen, Colors::Face } },
        { "Datei_speichern.bmp", { PaintFileSave, Colors::Face } },
        { "Datei_speichern_unter.bmp", { PaintFileSaveAs, Colors::Face } },
        { "Exportieren.bmp", { PaintExport, Colors::Face } },
        { "Datei_drucken.bmp", { PaintPrintUsed, Colors::Face } },
        { "Datei_drucken_alle.bmp", { PaintPrintAll, Colors::Face } },
        { "Datei_beenden.bmp", { PaintExit, Colors::Face } },
        { "bearbeiten.bmp", { PaintEdit, Colors::Face } },
        { "kopieren.bmp", { PaintCopy, Colors::Face } },
        { "einfügen.bmp", { PaintPaste, Colors::Face } },
        { "DSausschneiden.bmp", { PaintCutRecord, Colors::Face } },
        { "DSeinfügen.bmp", { PaintInsertRecord, Colors::Face } },
        { "arrow_U.bmp", { PaintMoveUp, Colors::Face } },
        { "arrow_D.bmp", { PaintMoveDown, Colors::Face } },
        { "Bibliothek.bmp", { PaintLibrary, Colors::Face } },
        { "loeschen.bmp", { PaintResetDefaults, Colors::Face } },
        { "uebernehmen.bmp", { PaintTakeOver, Colors::Face } },
        { "abbrechen.bmp", { PaintCancel, Colors::Face } },
        { "upload.bmp", { PaintUpload, Colors::Face } },
        { "download.bmp", { PaintDownload, Colors::Face } },
        { "download_name.bmp", { PaintDownloadNames, Colors::Face } },
        { "suchen.bmp", { PaintSearch, Colors::Face } },
        { "TVXkontrollieren.bmp", { PaintCheckThrottles, Colors::Face } },
        { "Hilfe.bmp", { PaintHelp, Colors::Face } },
        { "Internet.bmp", { PaintInternet, Colors::Face } },
        { "WinSchliessen.bmp", { PaintCloseAllThrottles, Colors::Face } },
        { "BuLeft.bmp", { PaintDriveLeft, Colors::Face } },
        { "BuStop.bmp", { PaintDriveStop, Colors::Face } },
        { "BuRight.bmp", { PaintDriveRight, Colors::Face } },
        { "Stat_ok.bmp", { PaintStatusOk, Colors::Face } },
        { "Stat_aus.bmp", { PaintStatusOff, Colors::Face } },
        { "Stat_com.bmp", { PaintStatusComError, Colors::Face } },
        { "Stat_imax.bmp", { PaintStatusCurrentLimit, Colors::Face } },
        { "Stat_tmax.bmp", { PaintStatusOverTemperature, Colors::Face } },
        { "Stat_stop.bmp", { PaintStatusEmergencyStop, Colors::Face } },
        { "Stat_stopS.bmp", { PaintStatusSynchroStop, Colors::Face } },
        { "Pfeil_L.bmp", { PaintStatusLeft, Colors::Face } },
        { "Pfeil_R.bmp", { PaintStatusRight, Colors::Face } },
        { "Pfeil_LR.bmp", { PaintStatusToggle, Colors::Face } },
        { "Win16.bmp", { PaintTreeWindow, Colors::Face } },
        { "Combo16.bmp", { PaintTreeDropDown, Colors::Face } },
        { "Zahl16.bmp", { PaintTreeNumberField, Colors::Face } },
        { "Left16.bmp", { PaintTreeLeft, Colors::Face } },
        { "Stop16.bmp", { PaintTreeStop, Colors::Face } },
        { "Right16.bmp", { PaintTreeRight, Colors::Face } },
        { "Schieber16.bmp", { PaintTreeSlider, Colors::Face } },
        { "Info16.bmp", { PaintTreeInfo, Colors::Face } },
        { "Datei_beenden16.bmp", { PaintTreeExit, Colors::Face } },
        { "MenuEinstellen.bmp", { PaintMenuConnect, Colors::Face } },
        { "MenuVerwalten.bmp", { PaintMenuManage, Colors::Face } },
        { "MenuFahren.bmp", { PaintMenuDrive, Colors::Face } },
        { "line294x2.bmp", { PaintSeparator, Colors::Face } },
        { "logo.bmp", { PaintLogo, Colors::Face } },
        // Printed on white paper.
        { "prnlogo.bmp", { PaintPrintLogo, Colors::Paper } },
        { "TVX_Bild.bmp", { PaintThrottlePicture, Colors::Face } },
    };
    // find is used because operator[] is unavailable on a const map and would insert a default
    // recipe anyway.
    const auto it = recipes.find(name);
    // The pointer refers into the static map, which is never changed after it is built, so the
    // pointer stays valid for the rest of the program.
    return it == recipes.end() ? nullptr : &it->second;
}

} // namespace tvx::pictures

/*
 * Keeps one table of every picture file name with the pixel size it is drawn at, grouped by the
 * window that shows it. PictureList builds the vector once, on its first call, and then hands out
 * the same const reference, so every caller reads one shared copy. The tests compare each
 * committed BMP's header against these sizes and reject any .bmp in the asset folder that is not
 * listed here. Names are matched byte for byte, so spellings such as "Datei_öffnen.bmp" must stay
 * in UTF-8 exactly as written.
 */
#include "picture_list.h"

namespace tvx {

namespace {

// Sizes follow the controls: 25 x 25 picture buttons, 85 x 25 menu buttons,
// 50 x 30 drive buttons, 50 x 25 status picture, 16 x 16 help-tree pictures.
constexpr int Button = 25;
// Help-tree pictures are square. Button and Tree are each used for both the width and the height
// of their entries.
constexpr int Tree = 16;

} // namespace

// The list's order only groups pictures by window; lookups elsewhere go by name, not by position.
const std::vector<PictureSpec>& PictureList()
{
    // A function-local static is initialised once, even with concurrent first calls. prnlogo.bmp's
    // 850 x 70 matches the 4250 x 350 print box at a factor of 5 on both axes (4250 / 850 = 350 /
    // 70 = 5), so scaling keeps its proportions.
    static const std::vector<PictureSpec> list = {
        // Start window
        { "MenuEinstellen.bmp", 85, 25 },
        { "MenuVerwalten.bmp", 85, 25 },
        { "MenuFahren.bmp", 85, 25 },
        { "line294x2.bmp", 294, 5 },
        { "logo.bmp", 135, 25 },
        { "TVX_Bild.bmp", 180, 90 },
        { "Hilfe.bmp", Button, Button },
        { "Internet.bmp", Button, Button },
        { "WinSchliessen.bmp", Button, Button },
        // Connect window
        { "suchen.bmp", Button, Button },
        { "TVXkontrollieren.bmp", Button, Button },
        { "bearbeiten.bmp", Button, Button },
        // Management window
        { "Datei_neu.bmp", Button, Button },
        { "Datei_öffnen.bmp", Button, Button },
        { "Datei_speichern.bmp", Button, Button },
        { "Datei_speichern_unter.bmp", Button, Button },
        { "Exportieren.bmp", Button, Button },
        { "Datei_drucken_alle.bmp", Button, Button },
        { "Datei_drucken.bmp", Button, Button },
        { "download.bmp", Button, Button },
        { "upload.bmp", Button, Button },
        { "arrow_D.bmp", Button, Button },
        { "arrow_U.bmp", Button, Button },
        { "kopieren.bmp", Button, Button },
        { "einfügen.bmp", Button, Button },
        { "DSausschneiden.bmp", Button, Button },
        { "DSeinfügen.bmp", Button, Button },
        { "Bibliothek.bmp", Button, Button },
        // Help, library and editor windows
        { "Datei_beenden.bmp", Button, Button },
        { "loeschen.bmp", Button, Button },
        { "abbrechen.bmp", Button, Button },
        { "uebernehmen.bmp", Button, Button },
        // Printout header, drawn scaled into a box of 4250 x 350 units
        { "prnlogo.bmp", 850, 70 },
        // Drive window
        { "download_name.bmp", Button, Button },
        { "BuLeft.bmp", 50, 30 },
        { "BuStop.bmp", 50, 30 },
        { "BuRight.bmp", 50, 30 },
        { "Stat_ok.bmp", 50, 25 },
        { "Stat_aus.bmp", 50, 25 },
        { "Stat_com.bmp", 50, 25 },
        { "Stat_imax.bmp", 50, 25 },
        { "Stat_tmax.bmp", 50, 25 },
        { "Stat_stop.bmp", 50, 25 },
        { "Stat_stopS.bmp", 50, 25 },
        { "Pfeil_L.bmp", 50, 25 },
        { "Pfeil_R.bmp", 50, 25 },
        { "Pfeil_LR.bmp", 50, 25 },
        // Help tree
        { "Win16.bmp", Tree, Tree },
        { "Combo16.bmp", Tree, Tree },
        { "Zahl16.bmp", Tree, Tree },
        { "Left16.bmp", Tree, Tree },
        { "Stop16.bmp", Tree, Tree },
        { "Right16.bmp", Tree, Tree },
        { "Schieber16.bmp", Tree, Tree },
        { "Info16.bmp", Tree, Tree },
        { "Datei_beenden16.bmp", Tree, Tree },
    };
    // The reference points to the static vector, so it stays valid after the call returns.
    return list;
}

} // namespace tvx

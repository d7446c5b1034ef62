// The catalogue's texts that the window tests compare through the catalogue
// functions, pinned here once, character for character.
#include "messages.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Each case pairs what a catalogue function returns with the literal it must equal. A failing
// EXPECT_EQ prints both strings, so a changed umlaut, exclamation mark or line break shows up in
// the output.
TEST(MessageTexts, TrelvoTextsStayAsTheyAre)
{
    // Shown holds the catalogue's result and Expected the pinned literal. FileExportedText takes
    // the path as an argument, so its case also pins where the path sits between the two line
    // breaks.
    const struct {
        QString Shown;
        QString Expected;
    } cases[] = {
        { SaveChangesQuestionText(),
            QStringLiteral("Die aktuelle Datei wurde verändert.\nSollen die Änderungen gespeichert werden?") },
        { FileNotOpenedText(), QStringLiteral("Datei konnte nicht geöffnet werden!") },
        { FileNotSavedText(), QStringLiteral("Datei konnte nicht gespeichert werden!") },
        { FileNotExportedText(), QStringLiteral("Datei konnte nicht exportiert werden!") },
        { FileExportedText(QStringLiteral("/a/b.csv")), QStringLiteral("Die Datei\n/a/b.csv\nwurde exportiert!") },
        { RecordsNotPrintedText(), QStringLiteral("Die Datensätze wurden nicht gedruckt!") },
        { NamesFileNotSavedText(), QStringLiteral("Tfz-Namen-Datei konnte nicht gespeichert werden!") },
        { SettingsWriteFailedText(), QStringLiteral("Trelvo.ini konnte nicht erstellt werden!") },
        { SettingsReadFailedText(), QStringLiteral("Trelvo.ini konnte nicht geladen werden!") },
        { ThrottleStartFailedText(), QStringLiteral("Trelvi konnte nicht gestartet werden!") },
    };
    // EXPECT_EQ records a failure without leaving the loop, so every remaining text is still
    // compared after one mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(c.Shown, c.Expected);
}

} // namespace
} // namespace tvx

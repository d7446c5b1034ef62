/*
 * Tests the vehicle editor dialog. Each test fills record 7 of a RecordTable, opens the editor
 * through OpenEditor with a configured EditorHost and ScriptedDialogs, and acts on it inside
 * WhileEditorOpen. The host callbacks count change marks and after-closing calls, and record
 * whether the host window was enabled again by the time the after-closing call ran, while OpenFlag
 * tracks whether the editor is open. The helpers find controls by object name and drive them with
 * QTest mouse and key events, so input travels the same signal paths as a user's. The checks cover
 * layout, mode-dependent fields, corrections on take-over, long texts, and that cancel and the
 * close box leave the record untouched.
 */
#include "named_controls.h"
#include "record_builder.h"
#include "scripted_dialogs.h"
#include "ui_test_helpers.h"
#include "vehicle_editor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tvx {
namespace {

using test::ByName;
using test::WhileEditorOpen;

// Returns null when no line edit has that name; Type asserts on that case.
QLineEdit* Field(VehicleEditor& e, const char* name)
{
    return ByName<QLineEdit>(&e, name);
}

QComboBox* ModeList(VehicleEditor& e)
{
    return ByName<QComboBox>(&e, "modeList");
}

void Click(VehicleEditor& e, const char* name)
{
    // ASSERT_NE in a void helper only returns from the helper, so the streamed name shows which
    // button was missing.
    auto* button = ByName<QPushButton>(&e, name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void Type(QLineEdit* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    // selectAll before typing makes the keys replace the whole old text instead of being inserted
    // at the cursor.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Chooses a mode list position with the keyboard, as a user would.
void ChooseMode(VehicleEditor& e, int position)
{
    QComboBox* list = ModeList(e);
    ASSERT_NE(list, nullptr);
    list->setFocus();
    // Steps one entry per key press until the index matches. For example, from position 0 to 2
    // takes two Down presses, each changing the current index as a user's key would.
    while (list->currentIndex() < position)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > position)
        QTest::keyClick(list, Qt::Key_Up);
}

VehicleRecord Sample(int mode)
{
    // The values are chosen to be rounded on display: 12.34 shows as 12.3 and 49.6 as 50, which
    // later tests check.
    return Record("V200")
        .Mode(mode)
        .Volts(12.34f, 1.5f, 7.0f)
        .Hertz(49.6f, 60.0f)
        .Seconds(3.0f, 4.0f)
        .Text("Br\xfc"
              "cke") // Windows-1252 "Brücke"
        .Build();
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = std::make_unique<RecordTable>();
        // Record 7 is the entry the editor works on, and Record() reads the same entry.
        host.RecordNumber = 7;
        host.ReferencePos = QPoint(120, 80);
        hostWindow.resize(300, 200);
        hostWindow.show();
        // The host window is listed for disabling. Tests expect it disabled while the editor is
        // open and already enabled again when AfterClosing runs.
        host.DisabledWindows.emplace_back(&hostWindow);
        host.MarkChanged = [this] { ++marks; };
        host.AfterClosing = [this] {
            ++afterClosing;
            // Captures the host window's state at the very moment the after-closing callback runs.
            hostEnabledAfterClosing = hostWindow.isEnabled();
        };
        host.OpenFlag = &openFlag;
    }

    VehicleRecord& Record() { return (*table)[7]; }

    bool Run(const std::function<void(VehicleEditor&)>& action)
    {
        // The second lambda opens the editor, and WhileEditorOpen runs the action against the
        // editor it opened.
        return WhileEditorOpen(action, [this] { OpenEditor(*table, host, dialogs); });
    }

    std::unique_ptr<RecordTable> table;
    EditorHost host;
    QWidget hostWindow;
    ScriptedDialogs dialogs;
    bool openFlag = false;
    int marks = 0;
    int afterClosing = 0;
    bool hostEnabledAfterClosing = false;
};

TEST_F(EditorTest, ControlsSitWhereTheyBelongWithTheirTooltips)
{
    Record() = Sample(3);
    Run([](VehicleEditor& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Tfz-Daten bearbeiten"));
        EXPECT_EQ(e.size(), QSize(195, 300));
        EXPECT_EQ(e.minimumSize(), e.maximumSize()) << "not resizable";
        // The expected position is the host's ReferencePos (120, 80) moved by (50, 70).
        EXPECT_EQ(e.pos(), QPoint(170, 150));

        // Each entry gives the object name, the tooltip, the geometry and, for buttons, the icon
        // file.
        const test::ExpectedControl controls[] = {
            { "helpButton", "Hilfe", { 160, 10, 25, 25 }, "Hilfe.bmp" },
            { "nameField", "Name des Fahrzeugs", { 50, 40, 100, 20 } },
            { "modeList", "Art der Ausgangsspannung", { 50, 60, 100, 20 } },
            { "umaxField", "Maximal-Spannung in Volt", { 50, 80, 82, 20 } },
            { "uminField", "Anfahr-Spannung in Volt", { 50, 100, 82, 20 } },
            { "uimpField", "Impuls-Spannung in Volt", { 50, 120, 82, 20 } },
            { "frqAField", "Impuls-Frequenz A in Hertz", { 50, 140, 82, 20 } },
            { "frqBField", "Impuls-Frequenz B in Hertz", { 50, 160, 82, 20 } },
            { "tbesField", "Beschleunigungszeit in Sekunden", { 50, 180, 82, 20 } },
            { "tbreField", "Bremszeit in Sekunden", { 50, 200, 82, 20 } },
            { "textField", "Text zur freien Verfügung", { 10, 230, 175, 20 } },
            { "defaultsButton", "Daten auf Standardwerte setzen", { 90, 265, 25, 25 }, "loeschen.bmp" },
            { "cancelButton", "Abbrechen", { 125, 265, 25, 25 }, "abbrechen.bmp" },
            { "takeOverButton", "Daten übernehmen", { 160, 265, 25, 25 }, "uebernehmen.bmp" },
        };
        test::ExpectControls(&e, controls);
        test::ExpectNamedControls(&e);

        // Labels: text -> geometry; field names down the left, units on the right.
        const struct {
            const char* Text;
            QRect Geometry;
        } labels[] = {
            { "Name", { 10, 42, 40, 20 } },
            { "Mode", { 10, 62, 40, 20 } },
            { "Umax", { 10, 82, 40, 20 } },
            { "Tbre", { 10, 202, 40, 20 } },
            { "Hz", { 136, 142, 40, 20 } },
            { "s", { 136, 182, 40, 20 } },
        };
        const auto all = e.findChildren<QLabel*>();
        // A label passes if any child label has both the text and the geometry, whatever order the
        // children come in.
        for (const auto& l : labels) {
            bool found = false;
            for (QLabel* label : all)
                found = found || (label->text() == QString::fromLatin1(l.Text) && label->geometry() == l.Geometry);
            EXPECT_TRUE(found) << l.Text;
        }
        auto* number = e.findChild<QLabel*>(QStringLiteral("recordNumber"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->geometry(), QRect(10, 15, 100, 20));
        EXPECT_TRUE(number->font().bold());
        EXPECT_EQ(number->font().pointSize(), 8);
        // Mode n sits at list position n-1, so mode 3 is TVXspezial at index 2.
        EXPECT_EQ(ModeList(e)->count(), 3);
        EXPECT_EQ(ModeList(e)->itemText(2), QStringLiteral("TVXspezial"));
    });
}

// The help button shows only where the host has a help window (Trelvo's
// does, Trelvi has none).
TEST_F(EditorTest, HelpButtonOnlyWithTheHostsHelp)
{
    Record() = Sample(1);
    Run([](VehicleEditor& e) {
        auto* help = test::ByName<QPushButton>(&e, "helpButton");
        ASSERT_NE(help, nullptr);
        // With host.Help unset, the button exists but stays hidden.
        EXPECT_FALSE(help->isVisible());
        e.close();
    });
    int helps = 0;
    host.Help = [&] { ++helps; };
    Run([](VehicleEditor& e) {
        auto* help = test::ByName<QPushButton>(&e, "helpButton");
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        QTest::mouseClick(help, Qt::LeftButton);
        e.close();
    });
    // The single click reached the host's help callback exactly once.
    EXPECT_EQ(helps, 1);
}

TEST_F(EditorTest, ShowsTheRecordAndEnablesFieldsByMode)
{
    struct Case {
        int Mode;
        bool Uimp, Frequencies;
        const char* ModeText;
    };
    // Mode 1 disables the pulse voltage and both frequencies, mode 2 enables the frequencies, and
    // mode 3 enables the pulse voltage too.
    for (const Case c : { Case { 1, false, false, "Gleichsp." }, Case { 2, false, true, "Impulse" },
             Case { 3, true, true, "TVXspezial" } }) {
        SCOPED_TRACE(c.Mode);
        Record() = Sample(c.Mode);
        Run([&](VehicleEditor& e) {
            EXPECT_TRUE(openFlag);
            EXPECT_FALSE(hostWindow.isEnabled());
            EXPECT_EQ(e.findChild<QLabel*>(QStringLiteral("recordNumber"))->text(), QStringLiteral("Tfz Nr. 7"));
            EXPECT_EQ(Field(e, "nameField")->text(), QStringLiteral("V200"));
            EXPECT_EQ(ModeList(e)->currentText(), QString::fromLatin1(c.ModeText));
            EXPECT_EQ(Field(e, "umaxField")->text(), QStringLiteral("12.3"));
            EXPECT_EQ(Field(e, "uminField")->text(), QStringLiteral("1.5"));
            // The record's 49.6 is shown without decimals, so the field reads 50.
            EXPECT_EQ(Field(e, "frqAField")->text(), QStringLiteral("50"));
            EXPECT_EQ(Field(e, "textField")->text(), QString::fromUtf8("Brücke"));
            EXPECT_EQ(Field(e, "uimpField")->isEnabled(), c.Uimp);
            EXPECT_EQ(Field(e, "frqAField")->isEnabled(), c.Frequencies);
            EXPECT_EQ(Field(e, "frqBField")->isEnabled(), c.Frequencies);
            EXPECT_TRUE(Field(e, "uminField")->isEnabled());
            EXPECT_TRUE(Field(e, "textField")->isEnabled());
        });
        EXPECT_FALSE(openFlag);
        EXPECT_EQ(afterClosing, 1);
        EXPECT_TRUE(hostEnabledAfterClosing) << "host enabled before the after-closing steps";
        // The fixture lives across all loop passes, so the counter is reset for the next mode.
        afterClosing = 0;
    }
}

TEST_F(EditorTest, ModeChoiceDropsTypedValuesAndSwitchesFields)
{
    Record() = Sample(1);
    const VehicleRecord before = Record();
    Run([&](VehicleEditor& e) {
        Type(Field(e, "umaxField"), QStringLiteral("9.5"));
        // Position 2 is TVXspezial (mode 3). Choosing it refills Umax with the record's 12.3,
        // dropping the typed 9.5.
        ChooseMode(e, 2);
        EXPECT_EQ(Field(e, "umaxField")->text(), QStringLiteral("12.3"));
        EXPECT_TRUE(Field(e, "uimpField")->isEnabled());
        EXPECT_TRUE(Field(e, "frqAField")->isEnabled());
        Click(e, "cancelButton");
    });
    EXPECT_EQ(Record(), before) << "the mode lives in the working copy until taken over";
    EXPECT_EQ(marks, 0);
}

TEST_F(EditorTest, DefaultsThenCancelOrTakeOver)
{
    Record() = Sample(2);
    const VehicleRecord before = Record();
    EXPECT_TRUE(Run([&](VehicleEditor& e) {
        Click(e, "defaultsButton");
        // The defaults show the name "--------" and list position 0, the mode without frequencies.
        EXPECT_EQ(Field(e, "nameField")->text(), QStringLiteral("--------"));
        EXPECT_EQ(ModeList(e)->currentIndex(), 0);
        EXPECT_FALSE(Field(e, "frqAField")->isEnabled());
        Click(e, "cancelButton");
    }));
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(marks, 0);

    EXPECT_TRUE(Run([&](VehicleEditor& e) {
        Click(e, "defaultsButton");
        Click(e, "takeOverButton");
    }));
    // Taken-over defaults equal DefaultRecord, count as an empty record and produce no message.
    EXPECT_EQ(Record(), DefaultRecord());
    EXPECT_TRUE(IsEmptyRecord(Record()));
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(EditorTest, TakeOverShowsCorrectionsInOrderWhileTheEditorStaysOpen)
{
    Record() = Sample(2);
    std::vector<bool> editorOpenDuringMessage;
    // OnShow runs for every shown dialog and notes whether the editor window still exists at that
    // moment.
    dialogs.OnShow
        = [&](const ShownDialog&) { editorOpenDuringMessage.push_back(test::OpenEditorWindow() != nullptr); };
    EXPECT_TRUE(Run([&](VehicleEditor& e) {
        // 20 is corrected to 16 and 300 to 240, each with a message. The ten-character name is cut
        // to eight characters without one.
        Type(Field(e, "umaxField"), QStringLiteral("20"));
        Type(Field(e, "tbesField"), QStringLiteral("300"));
        Type(Field(e, "nameField"), QStringLiteral("Glaskasten"));
        Click(e, "takeOverButton");
    }));
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung!"));
    EXPECT_EQ(dialogs.Shown[0].Text, QStringLiteral("Die Maximal-Spannung wurde korrigiert!"));
    EXPECT_EQ(dialogs.Shown[1].Title, QStringLiteral("Warnung!"));
    EXPECT_EQ(dialogs.Shown[1].Text, QStringLiteral("Die Beschleunigungs-Zeit wurde korrigiert!"));
    EXPECT_EQ(editorOpenDuringMessage, (std::vector<bool> { true, true }));
    EXPECT_EQ(Record().Umax, 16.0f);
    EXPECT_EQ(Record().Tbes, 240.0f);
    EXPECT_EQ(Record().Name, "Glaskast");
    EXPECT_EQ(Record().Mode, 2);
    // One take-over gives exactly one change mark, even when values were corrected.
    EXPECT_EQ(marks, 1);
}

TEST_F(EditorTest, TakeOverWithoutChangeMarksAndStoresShownValues)
{
    Record() = Sample(3);
    EXPECT_TRUE(Run([&](VehicleEditor& e) { Click(e, "takeOverButton"); }));
    // Taking over unchanged data still marks the file as changed.
    EXPECT_EQ(marks, 1);
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_EQ(Record().Umax, 12.3f) << "the field showed 12.3";
    EXPECT_EQ(Record().FrqA, 50.0f) << "the field showed 50";
    EXPECT_EQ(Record().Text, Sample(3).Text) << "Windows-1252 text survives the round trip";
}

TEST_F(EditorTest, LongTextsFromAFileComeBackWhole)
{
    Record() = Sample(3);
    // The editor must hand back the record's text whole even though a line edit would cut it at
    // 32767 characters.
    Record().Text = std::string(70000, 't') + "\xe4"; // beyond Qt's default limit of 32767
    const VehicleRecord before = Record();
    EXPECT_TRUE(Run([&](VehicleEditor& e) { Click(e, "takeOverButton"); }));
    EXPECT_EQ(Record().Text, before.Text);
}

TEST_F(EditorTest, HugeTextsShowTheirStartAndStayWholeUnlessEdited)
{
    Record() = Sample(3);
    // A 1 MiB name and a 5 MiB text: each field shows only the first 256 characters.
    Record().Name = std::string(1u << 20, 'N');
    Record().Text = std::string(5u << 20, 't');
    EXPECT_TRUE(Run([&](VehicleEditor& e) {
        EXPECT_EQ(Field(e, "nameField")->text(), QString(256, QLatin1Char('N')));
        EXPECT_EQ(Field(e, "textField")->text(), QString(256, QLatin1Char('t')));
        Click(e, "takeOverButton");
    }));
    EXPECT_EQ(Record().Name, "NNNNNNNN") << "a throttle holds 8 characters";
    EXPECT_EQ(Record().Text.size(), 5u << 20) << "the free text untouched stays whole";

    EXPECT_TRUE(Run([&](VehicleEditor& e) {
        // Once the field is edited, its typed content replaces the whole stored text.
        Type(Field(e, "textField"), QStringLiteral("neu"));
        Click(e, "takeOverButton");
    }));
    EXPECT_EQ(Record().Text, "neu");
}

TEST_F(EditorTest, CloseBoxKeepsTheRecord)
{
    Record() = Sample(2);
    const VehicleRecord before = Record();
    EXPECT_TRUE(Run([&](VehicleEditor& e) {
        Type(Field(e, "nameField"), QStringLiteral("Neu"));
        // The close box keeps the record as it was, gives no mark, and still runs the
        // after-closing steps once.
        e.close(); // what the close box does
    }));
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(afterClosing, 1);
}

// The editor is the only window that takes input: another window of the
// program that becomes active (the help window) hands the activation back.
TEST_F(EditorTest, TakesTheActivationBackFromAnotherWindow)
{
    // Counts the activations of the other window.
    struct ActivationCounter : QObject {
        int Count = 0;
        // Counts WindowActivate events and returns false, so every event still reaches the window.
        bool eventFilter(QObject*, QEvent* event) override
        {
            Count += event->type() == QEvent::WindowActivate ? 1 : 0;
            return false;
        }
    } counter;
    Record() = Sample(1);
    QWidget other;
    other.resize(200, 100);
    other.installEventFilter(&counter);
    other.show();
    bool editorActiveAgain = false;
    EXPECT_TRUE(Run([&](VehicleEditor& e) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        // Reset once the editor is active, so only the activation triggered below is counted.
        counter.Count = 0;
        other.activateWindow();
        // Polls for up to 2000 ms until the other window has been activated and the editor is the
        // active window again.
        editorActiveAgain
            = QTest::qWaitFor([&] { return counter.Count > 0 && QApplication::activeWindow() == &e; }, 2000);
        Click(e, "cancelButton");
    }));
    EXPECT_EQ(counter.Count, 1) << "the other window was active in between";
    EXPECT_TRUE(editorActiveAgain);
}

TEST_F(EditorTest, FreeTextNotEditableStaysAsItWas)
{
    // With TextEditable false the text field is disabled, and take-over keeps the stored text.
    host.TextEditable = false;
    Record() = Sample(1);
    EXPECT_TRUE(Run([&](VehicleEditor& e) {
        EXPECT_FALSE(Field(e, "textField")->isEnabled());
        Click(e, "takeOverButton");
    }));
    EXPECT_EQ(Record().Text, Sample(1).Text);
}

} // namespace
} // namespace tvx

// A management window on a fresh state, driven through its widgets.
#pragma once

#include "assets.h"
#include "char_tables.h"
#include "encoding.h"
#include "env_guard.h"
#include "management_window.h"
#include "record_list.h"
#include "scripted_dialogs.h"
#include "sim_process.h"
#include "test_dir.h"
#include "trelvo_state.h"
#include "ui_test_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test {

class ManagementTest : public ::testing::Test {
protected:
    void SetUp() override { state = std::make_unique<TrelvoState>(); }
    void TearDown() override { delete window.data(); }

    ManagementWindow& OpenWindow()
    {
        delete window.data();
        window = new ManagementWindow(*state, dialogs);
        QObject::connect(window.data(), &ManagementWindow::Closed, [this] { ++closedSignals; });
        window->show();
        return *window;
    }

    RecordList* List() { return qobject_cast<RecordList*>(window->List()); }

    // Records 1..255 named "Lok1".."Lok255", so every shift shows.
    void NameRecords()
    {
        for (int n = 1; n <= RecordCount; ++n)
            state->Records[static_cast<std::size_t>(n)].Name = "Lok" + std::to_string(n);
        window->Refresh();
    }

    std::vector<VehicleRecord> Snapshot() const
    {
        return std::vector<VehicleRecord>(state->Records.begin(), state->Records.begin() + RecordCount + 1);
    }
    VehicleRecord& Rec(int n) { return state->Records[static_cast<std::size_t>(n)]; }

    void Press(const char* name)
    {
        auto* button = ByName<QPushButton>(window.data(), name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QPoint RowPoint(int number)
    {
        QTreeWidgetItem* item = List()->topLevelItem(number - 1);
        List()->scrollToItem(item);
        return List()->visualItemRect(item).center();
    }
    void ClickRow(int number, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, RowPoint(number));
    }
    // Ctrl and a click on the selected row leaves no row selected.
    void DeselectAll()
    {
        const int selected = List()->SelectedNumber();
        if (selected > 0)
            ClickRow(selected, Qt::ControlModifier);
    }

    QString Cell(int number, int column) { return List()->topLevelItem(number - 1)->text(column); }
    // The one field of the status bar.
    QString Summary() const
    {
        auto* bar = window->findChild<QStatusBar*>();
        auto* label = bar ? bar->findChild<QLabel*>() : nullptr;
        return label ? label->text() : QString();
    }

    std::unique_ptr<TrelvoState> state;
    ScriptedDialogs dialogs;
    QPointer<ManagementWindow> window;
    int closedSignals = 0;
};

// The management window for the throttle with address 5 on COM3, in a
// working folder of its own, with the simulator to answer for it.
class ManagementOnSimTest : public ManagementTest {
protected:
    void SetUp() override
    {
        ManagementTest::SetUp();
        LoadCharTables(ToPath(AssetDir()), state->Tables);
        state->WorkDir = work.Path();
        state->SelectedDevice = 5;
        state->DeviceTable[5].ComPort = 3;
    }
    void TearDown() override
    {
        ManagementTest::TearDown();
        sim.Stop();
        env.Restore();
    }

    // Starts the simulator and makes its ports the only ones the window sees.
    bool StartSim(const QStringList& throttles = { QStringLiteral("COM3:5:0:1.50") }, const QStringList& extra = {})
    {
        if (!sim.Start(throttles, extra))
            return false;
        env.Set("TRELVO_PORT_DIR", sim.PortDir().toStdString());
        env.Set("TRELVO_NO_SYSTEM_PORTS", "1");
        return true;
    }

    // "Daten an TVX übertragen" with Yes to its question, which must name the
    // selected throttle; the question is then taken off dialogs.Shown, so
    // that what follows sees only what the Upload itself shows. Returns how
    // many changed records the question named, or -1 when the Upload ended
    // before it asked (its Yes is then taken back).
    int PressUpload()
    {
        const std::size_t before = dialogs.Shown.size();
        dialogs.Answers.push_back(Answer::Yes);
        Press("uploadButton");
        const DeviceEntry& device = state->DeviceTable[static_cast<std::size_t>(state->SelectedDevice)];
        for (auto shown = dialogs.Shown.begin() + static_cast<std::ptrdiff_t>(before); shown != dialogs.Shown.end();
             ++shown) {
            if (shown->Kind != QStringLiteral("yesno"))
                continue;
            for (int changed = 0; changed <= RecordCount; ++changed) {
                if (shown->Text
                    == UploadQuestionText(ShownText(device.Name), state->SelectedDevice, device.ComPort, changed,
                        QStringLiteral("Sicherungen"))) {
                    dialogs.Shown.erase(shown);
                    return changed;
                }
            }
        }
        // Answers are used front first: ours, the last, is there while unused.
        if (!dialogs.Answers.empty())
            dialogs.Answers.pop_back();
        return -1;
    }

    SimProcess sim;
    TestDir work;
    EnvGuard env;
};

inline const QString SavePromptText = SaveChangesQuestionText();

} // namespace tvx::test

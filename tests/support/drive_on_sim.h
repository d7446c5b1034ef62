// Trelvi's drive window inside the test process, on the simulator's ports,
// built as the trelvi program builds it (an offscreen process takes no input).
// For test programs that link the on-screen throttle's library.
#pragma once

#include "assets.h"
#include "char_tables.h"
#include "drive_window.h"
#include "encoding.h"
#include "env_guard.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "settings.h"
#include "sim_process.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace tvx::test {

// One entry of "Trelvo.ini": index, name, COM port number.
using IniEntry = std::tuple<int, std::string, int>;

// "Trelvo.ini" in dir with the given entries set; the others empty.
inline void WriteIni(const std::filesystem::path& dir, const std::vector<IniEntry>& entries)
{
    StoredDeviceTable table {};
    for (const auto& [index, name, com] : entries) {
        table[static_cast<std::size_t>(index)].Name = name;
        table[static_cast<std::size_t>(index)].ComPort = com;
    }
    ASSERT_TRUE(WriteSettings(dir / SettingsFileName, table));
}

// Starts the trelvi program offscreen in the simulator's folder, seeing only
// its ports; true when the process started.
inline bool StartTrelviProcess(QProcess& trelvi, const SimProcess& sim, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRELVO_PORT_DIR"), sim.PortDir());
    env.insert(QStringLiteral("TRELVO_NO_SYSTEM_PORTS"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    trelvi.setProcessEnvironment(env);
    trelvi.setWorkingDirectory(sim.WorkDir());
    trelvi.setProcessChannelMode(QProcess::ForwardedChannels);
    trelvi.start(QStringLiteral(TVX_BIN_DIR "/trelvi"), args);
    return trelvi.waitForStarted(5000);
}

class DriveOnSimTest : public ::testing::Test {
protected:
    // Starts the simulator and opens the drive window of throttle index,
    // with "Trelvo.ini" holding ini.
    void Start(const QStringList& throttles, const QStringList& faults, const std::vector<IniEntry>& ini, int index)
    {
        ASSERT_TRUE(sim.Start(throttles, faults));
        env.Set("TRELVO_PORT_DIR", sim.PortDir().toStdString());
        env.Set("TRELVO_NO_SYSTEM_PORTS", "1");
        WriteIni(ToPath(sim.WorkDir()), ini);
        session = std::make_unique<ThrottleSession>(port, ToPath(sim.WorkDir()));
        ASSERT_TRUE(session->ReadSettings());
        LoadCharTables(ToPath(AssetDir()), session->Tables());
        session->SetThrottleIndex(index);
        session->ReadNames();
        session->OpenPort();
        window = std::make_unique<DriveWindow>(*session, dialogs);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        session.reset();
        env.Restore();
    }
    template <typename T = QWidget> T* Named(const char* name)
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    SimProcess sim;
    EnvGuard env;
    QtSerialPort port;
    std::unique_ptr<ThrottleSession> session;
    ScriptedDialogs dialogs;
    std::unique_ptr<DriveWindow> window;
};

} // namespace tvx::test

// Trelvo's home window: opens the connect and management windows in its
// place, starts and closes the on-screen throttles, and ends the program.
#pragma once

#include "help_window.h"
#include "throttle_control.h"
#include "throttle_launcher.h"
#include "trelvo_state.h"

#include <QPoint>
#include <QWidget>

#include <optional>

namespace tvx {

class Dialogs;

// The supplier text under the logo: the supplier's name and web address as
// the build sets them, each on its own line; empty when none is set.
QString SupplierText();

class StartWindow final : public QWidget {
    Q_OBJECT
public:
    StartWindow(TrelvoState& state, Dialogs& dialogs, QWidget* parent = nullptr);
    // The state's Esc hook leads here; it goes with the window.
    ~StartWindow() override;

    ThrottleLauncher& Launcher() { return launcher_; }
    ThrottleProcesses& Throttles() { return throttles_; }
    HelpDesk& Help() { return help_; }

    // Shows the window at StartWindowPos, keeping its size and its
    // minimised state.
    void ShowAtStartPos();
    // SIGTERM, SIGINT or SIGHUP: every train stops first, then the windows
    // close as their close boxes would (a changed file is asked about), and
    // the program ends with the start window.
    void QuitFromOutside();

signals:
    // A "Hilfe" button of this window or of a window opened from it (connect,
    // management, editor); opens the help window.
    void HelpRequested();
    // The window was closed and every throttle closed: the program ends.
    void Finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void OpenConnectWindow();
    void OpenManagementWindow();
    void OpenInternetPage();
    // Hides this window in favour of a sub-window that opens at StartWindowPos.
    void LeaveForSubWindow();

    TrelvoState& state_;
    Dialogs& dialogs_;
    // Client area relative to the outer frame, as the window manager framed
    // this window when it was last shown; empty before the first show.
    std::optional<QPoint> frameOffset_;
    ThrottleLauncher launcher_;
    // The Trelvi processes of this run, owned here.
    ThrottleProcesses throttles_;
    HelpDesk help_;
};

} // namespace tvx

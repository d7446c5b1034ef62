// The drive window of the on-screen throttle: renders the session's view
// and forwards input to it. The 50 ms poll timer lives here.
#pragma once

#include "drive_view.h"
#include "throttle_session.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QSlider;
class QStatusBar;

namespace tvx {

class Dialogs;
class PictureButton;

class DriveWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 200;
    static constexpr int ClientHeight = 220;

    DriveWindow(ThrottleSession& session, Dialogs& dialogs);

    // Starts the poll timer.
    void StartPolling();
    // Closes the window as the close box does; while a names load or an
    // edit runs, the window closes when it is done.
    void RequestClose();
    // Trelvo asked for what Esc does: the train stops, the window stays.
    void RemoteStop();

    // Runs at each tick of the poll timer, before the poll.
    std::function<void()> OnTick;

    // Tests give the pointer position; by default it is the mouse's.
    void SetPointerSource(std::function<PointerPos()> source) { pointerSource_ = std::move(source); }

    // One timer tick, for tests that do not want to wait.
    void PollNow();

    // Fills the selectors from the device table and the names.
    void RefillThrottles();
    void RefillVehicles();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The constructor's steps, in the order the controls stand top to bottom.
    void BuildSelectors();
    void BuildInfoRow();
    void BuildMeters();
    void BuildDriveControls();
    void BuildStatusBar();
    void ConnectControls();
    void BindKeys();
    // The poll timer's tick: waiting input first, then the poll.
    void Tick();
    PointerPos Pointer() const;
    void Render();
    void SwitchThrottle(int row);
    void LoadNames();
    void Edit();
    // Opens the editor on vehicle n; true when the user took changes over.
    bool RunEditor(int n);
    // A throttle switch, a names load or an edit: the timer stands while it
    // runs, and a close asked for meanwhile follows it.
    class Work;
    void ShowNamesWriteFailure();

    ThrottleSession& session_;
    Dialogs& dialogs_;
    QTimer timer_;
    std::function<PointerPos()> pointerSource_;
    std::optional<DriveView> shown_;
    // Where the window's event flow stands. A tick hands waiting input on
    // before it polls, and that input may start a piece of work, so Work
    // comes back to the state it began in.
    enum class Flow {
        Polling, // ticks poll; input acts at once
        FlushingInput, // a tick hands on the waiting input; a nested tick does nothing
        Working, // a switch, names load or edit runs; the timer stands
        WorkingThenClosing, // as Working, and the window closes when it ends
    };
    Flow flow_ = Flow::Polling;
    bool Busy() const { return flow_ == Flow::Working || flow_ == Flow::WorkingThenClosing; }

    QComboBox* throttles_ = nullptr;
    QComboBox* vehicles_ = nullptr;
    QLabel* modelLabel_ = nullptr;
    PictureButton* namesButton_ = nullptr;
    PictureButton* editButton_ = nullptr;
    QLabel* statusPicture_ = nullptr;
    QLabel* actualText_ = nullptr;
    QLabel* setPointText_ = nullptr;
    QProgressBar* actualBar_ = nullptr;
    QProgressBar* setPointBar_ = nullptr;
    QSlider* slider_ = nullptr;
    PictureButton* left_ = nullptr;
    PictureButton* right_ = nullptr;
    PictureButton* stopButton_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusField_ = nullptr;
};

} // namespace tvx

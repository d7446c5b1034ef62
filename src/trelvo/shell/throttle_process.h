// One Trelvi process started by Trelvo, with its end of the line channel:
// Trelvo hears which throttle the process drives and how it ended, and can
// ask it for a stop, for a polite end (as its close box) or kill it.
#pragma once

#include "throttle_channel.h"
#include "throttle_registry.h"

#include <QObject>
#include <QProcess>

namespace tvx {

class ThrottleProcess final : public QObject {
    Q_OBJECT
public:
    // deviceIndex and comPort: the throttle the process is started for.
    ThrottleProcess(int deviceIndex, int comPort);
    ~ThrottleProcess() override;

    // Starts the program with its arguments in workDir and waits only for
    // the start itself; false when it did not start.
    bool Start(const QString& program, const QStringList& arguments, const QString& workDir);

    QProcess& Process() { return process_; }
    bool IsRunning() const { return process_.state() != QProcess::NotRunning; }
    int DeviceIndex() const { return deviceIndex_; }
    const ThrottleWatch& Watch() const { return watch_; }
    ThrottleWatch& Watch() { return watch_; }

    // Asks the window to do what its Esc key does; false when the process
    // does not run.
    bool RequestStop();
    // Asks the window to close as its close box does (it stops its train
    // first): SIGTERM on Linux, a close message on Windows.
    void RequestEnd();
    // Ends the process at once and waits until it has gone.
    void Kill();
    // From now on whoever ends the process looks after its throttle: its end
    // no longer raises EndedOnItsOwn.
    void Disarm() { armed_ = false; }

signals:
    // The process ended while armed: killed, crashed, or closed by the user.
    // Its watch says what its throttle is owed.
    void EndedOnItsOwn(ThrottleProcess* process);

private:
    // Takes whatever the process has written so far.
    void ReadChannel();
    void OnFinished();
    // The run folder's entry, so that a later Trelvo can end the process
    // should this one crash; kept as long as the process runs.
    void Record();

    std::filesystem::path registryFolder_;
    RegisteredThrottle entry_;
    QProcess process_;
    int deviceIndex_;
    ThrottleWatch watch_;
    LineSplitter splitter_;
    bool armed_ = true;
};

} // namespace tvx

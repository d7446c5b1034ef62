#include "throttle_process.h"

#include "throttle_registry_platform.h"

namespace tvx {

namespace {

constexpr int StartTimeoutMs = 5000;
constexpr int KillWaitMs = 5000;
// A stop request is a few bytes; this only bounds a process that reads nothing.
constexpr int StopWriteWaitMs = 20;

} // namespace

ThrottleProcess::ThrottleProcess(int deviceIndex, int comPort)
    : deviceIndex_(deviceIndex)
    , watch_(deviceIndex, comPort)
{
    // Standard output is the channel; what Trelvi says on its error output
    // goes to Trelvo's console as before.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &ThrottleProcess::ReadChannel);
    connect(&process_, &QProcess::finished, this, &ThrottleProcess::OnFinished);
}

ThrottleProcess::~ThrottleProcess()
{
    // Never leave a process nobody can reach any more.
    armed_ = false;
    if (IsRunning())
        Kill();
}

bool ThrottleProcess::Start(const QString& program, const QStringList& arguments, const QString& workDir)
{
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setWorkingDirectory(workDir);
    process_.start();
    if (!process_.waitForStarted(StartTimeoutMs))
        return false;
    entry_ = OwnedRecord();
    entry_.Pid = static_cast<long>(process_.processId());
    entry_.DeviceIndex = deviceIndex_;
    entry_.ComPort = watch_.DrivenComPort();
    AddDrivenPort(entry_.Driven, { deviceIndex_, watch_.DrivenComPort() });
    entry_.WorkDir = RegistryWorkDir(workDir.toStdString()).string();
    if (ProcessStartTime(entry_.Pid, entry_.Started) && entry_.OwnerStarted != 0) {
        registryFolder_ = ThrottleRegistryFolder();
        Record();
    }
    return true;
}

void ThrottleProcess::Record()
{
    if (!registryFolder_.empty() && IsRunning())
        RegisterThrottle(registryFolder_, entry_);
}

bool ThrottleProcess::RequestStop()
{
    if (!IsRunning())
        return false;
    const std::string line = StopRequestLine();
    process_.write(line.data(), static_cast<qint64>(line.size()));
    // Out at once, not only when the event loop comes round again.
    process_.waitForBytesWritten(StopWriteWaitMs);
    return true;
}

void ThrottleProcess::RequestEnd()
{
    if (IsRunning())
        process_.terminate();
}

void ThrottleProcess::Kill()
{
    if (!IsRunning())
        return;
    process_.kill();
    // Its end reads the last lines (OnFinished).
    process_.waitForFinished(KillWaitMs);
}

void ThrottleProcess::ReadChannel()
{
    const QByteArray bytes = process_.readAllStandardOutput();
    splitter_.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (const std::string& line : splitter_.TakeLines())
        watch_.Take(ParseChannelLine(line));
    const std::size_t known = entry_.Driven.size();
    AddDrivenPort(entry_.Driven, { watch_.DrivenIndex(), watch_.DrivenComPort() });
    if (entry_.Driven.size() != known)
        Record();
}

void ThrottleProcess::OnFinished()
{
    // The last lines may still wait in the pipe.
    ReadChannel();
    UnregisterThrottle(registryFolder_, entry_.Pid);
    registryFolder_.clear();
    if (armed_) {
        armed_ = false;
        emit EndedOnItsOwn(this);
    }
}

} // namespace tvx

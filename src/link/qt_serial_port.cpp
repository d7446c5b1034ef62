#include "qt_serial_port.h"

#include "control_status.h"
#include "port_lock.h"
#include "port_resolver.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif
#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace tvx {

namespace {

// The device behind a port that did not open, when the reason is that this
// user may not read and write it, with the group that may (read from the
// device node: "dialout" on Debian, "uucp" or "tty" elsewhere, none for a
// root-only node). Checked on the file itself: Qt reports a port held by
// another program with the same error code.
PortDenial DeniedDeviceOf(const QString& path)
{
    PortDenial denial;
#ifdef Q_OS_UNIX
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty())
        return denial;
    const QByteArray native = QFile::encodeName(device);
    if (::access(native.constData(), R_OK | W_OK) == 0 || (errno != EACCES && errno != EPERM))
        return denial;
    denial.Device = device.toStdString();
    struct stat node { };
    if (::stat(native.constData(), &node) == 0 && node.st_gid != 0 && (node.st_mode & S_IRGRP)
        && (node.st_mode & S_IWGRP)) {
        std::vector<char> buffer(16384);
        group entry {};
        group* found = nullptr;
        if (::getgrgid_r(node.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            denial.Group = found->gr_name;
        else
            denial.Group = std::to_string(node.st_gid); // a group without a name: its number
    }
#else
    Q_UNUSED(path);
#endif
    return denial;
}

// The open ports and the thread that opened each. Never destroyed, so that
// the exit hook finds it whatever exit() has torn down.
std::mutex& OpenPortsMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::pair<QtSerialPort*, std::thread::id>>& OpenPorts()
{
    static auto* ports = new std::vector<std::pair<QtSerialPort*, std::thread::id>>;
    return *ports;
}

void ForgetOpenPort(QtSerialPort* port)
{
    std::lock_guard<std::mutex> lock(OpenPortsMutex());
    auto& ports = OpenPorts();
    for (auto it = ports.begin(); it != ports.end();) {
        it = it->first == port ? ports.erase(it) : it + 1;
    }
}

} // namespace

void SendImmediateStopOnOpenPorts()
{
    std::vector<QtSerialPort*> mine;
    {
        std::lock_guard<std::mutex> lock(OpenPortsMutex());
        for (const auto& [port, thread] : OpenPorts()) {
            if (thread == std::this_thread::get_id())
                mine.push_back(port);
        }
    }
    const LinkFrame stop = ImmediateStopRequest();
    for (QtSerialPort* port : mine)
        port->Write(stop.data(), FrameSize);
}

bool RequestLowLatency(PortHandle handle)
{
#ifdef Q_OS_LINUX
    serial_struct serial {};
    const int fd = handle;
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return false; // no serial driver behind it (a pseudo-terminal)
    if (serial.flags & ASYNC_LOW_LATENCY)
        return true;
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
#else
    Q_UNUSED(handle);
    return false;
#endif
}

PortErrorEffect EffectOf(QSerialPort::SerialPortError error)
{
    PortErrorEffect effect;
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        // A vanished device (a pulled USB adapter, a closed pseudo-terminal).
        effect.LineError = true;
        effect.DeviceGone = true;
        break;
    case QSerialPort::WriteError:
    case QSerialPort::UnknownError:
        effect.LineError = true;
        break;
    default:
        // Timeouts, open and settings errors are no line errors: a missing
        // reply is left to the exchange's own limit (NoReply).
        break;
    }
    return effect;
}

QtSerialPort::QtSerialPort(LowLatencyRequest lowLatency)
    : lowLatency_(std::move(lowLatency))
{
}
QtSerialPort::~QtSerialPort()
{
    Close();
}

bool QtSerialPort::Open(const std::string& name)
{
    Close();
    busy_ = false;
    denied_ = {};
    stuckLock_.clear();
    const QString path = ResolvePortPath(QString::fromStdString(name));
    if (path.isEmpty())
        return false;
    // Qt takes over some locks of programs that still run; those keep the
    // port. A lock it cannot take over keeps it too, and is named.
    const std::string lock = PortLockPath(path.toStdString(), PortLockFolders());
    switch (CheckPortLock(lock)) {
    case PortLockState::Free:
        break;
    case PortLockState::Stuck:
        stuckLock_ = lock;
        busy_ = true;
        return false;
    case PortLockState::Live:
        busy_ = true;
        return false;
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(path);
    // QSerialPort takes a lock file while the port is open, so a second
    // opener (another process, also as root) fails.
    if (!port->open(QIODevice::ReadWrite)) {
        denied_ = DeniedDeviceOf(path);
        if (!denied_.Device.empty())
            denied_.Unassigned = IsUnassignedSystemPort(QString::fromStdString(name));
        return false;
    }
    if (!port->setBaudRate(QSerialPort::Baud57600) || !port->setDataBits(QSerialPort::Data8)
        || !port->setParity(QSerialPort::NoParity) || !port->setStopBits(QSerialPort::OneStop)
        || !port->setFlowControl(QSerialPort::NoFlowControl)) {
        port->close();
        return false;
    }
    // The driver queue size (20 bytes) is a Windows port setting; POSIX
    // drivers size their own, and the link never reads more than is waiting.
    port->setReadBufferSize(0);
    // Each reply is 11 bytes; an adapter that held them back for its latency
    // timer would stretch every exchange. A port that cannot do it (a
    // pseudo-terminal) works as it is.
    if (lowLatency_)
        lowLatency_(port->handle());
    port->clearError();
    // error() keeps only the latest error, and a zero-timeout wait records a
    // timeout over it; so every line error is noted as it happens.
    lineError_ = false;
    gone_ = false;
    QObject::connect(port.get(), &QSerialPort::errorOccurred, port.get(), [this](QSerialPort::SerialPortError e) {
        const PortErrorEffect effect = EffectOf(e);
        lineError_ = lineError_ || effect.LineError;
        gone_ = gone_ || effect.DeviceGone;
    });
    port_ = std::move(port);
    const std::lock_guard<std::mutex> hold(OpenPortsMutex());
    OpenPorts().emplace_back(this, std::this_thread::get_id());
    return true;
}

bool QtSerialPort::IsOpen() const
{
    return port_ && port_->isOpen();
}

void QtSerialPort::Close()
{
    ForgetOpenPort(this);
    if (port_) {
        port_->close();
        port_.reset();
    }
}

void QtSerialPort::DropIfGone()
{
    // A vanished device (unplugged adapter, closed pseudo-terminal) reports a
    // resource or read error; the handle is useless from then on, so release
    // it and let the next exchange reopen the port.
    if (port_ && gone_)
        Close();
}

int QtSerialPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    // QSerialPort only moves bytes into its buffer inside a wait or the event loop.
    port_->waitForReadyRead(0);
    DropIfGone();
    return IsOpen() ? static_cast<int>(port_->bytesAvailable()) : 0;
}

int QtSerialPort::Read(std::uint8_t* buffer, int maxBytes)
{
    if (!IsOpen())
        return 0;
    return static_cast<int>(port_->read(reinterpret_cast<char*>(buffer), maxBytes));
}

bool QtSerialPort::Write(const std::uint8_t* data, int count)
{
    if (!IsOpen())
        return false;
    const qint64 written = port_->write(reinterpret_cast<const char*>(data), count);
    if (written != count)
        return false;
    // Push the bytes to the driver now; the reply wait must not depend on an
    // event loop. flush() writes without blocking and is enough for 11 bytes.
    port_->flush();
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(200))
            return false;
    }
    return true;
}

void QtSerialPort::DiscardInput()
{
    if (!IsOpen())
        return;
    // Drops what the driver holds as well as what Qt has buffered.
    port_->clear(QSerialPort::Input);
    port_->readAll();
}

bool QtSerialPort::TakeLineError()
{
    if (!IsOpen())
        return true;
    const bool bad = lineError_ || EffectOf(port_->error()).LineError;
    lineError_ = false;
    port_->clearError();
    return bad;
}

void QtSerialPort::WaitForData(int timeoutMs)
{
    if (!IsOpen()) {
        QThread::msleep(static_cast<unsigned long>(timeoutMs));
        return;
    }
    port_->waitForReadyRead(timeoutMs);
    DropIfGone();
}

} // namespace tvx

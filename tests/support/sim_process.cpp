#include "sim_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace tvx {

SimProcess::SimProcess() = default;

SimProcess::~SimProcess()
{
    Stop();
}

QString SimProcess::PortDir() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("ports"));
}

QString SimProcess::LogPath() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("sim.log"));
}

bool SimProcess::Start(const QStringList& throttles, const QStringList& extraArgs)
{
    Stop();
    QDir(dir_.path()).mkpath(QStringLiteral("ports"));
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args;
    args << QStringLiteral("--port-dir") << PortDir() << QStringLiteral("--log") << LogPath()
         << QStringLiteral("--control") << QStringLiteral("-") << extraArgs << throttles;
    process_->start(QStringLiteral(TVX_BIN_DIR "/tvxsim"), args);
    if (!process_->waitForStarted(5000))
        return false;
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (!out.contains("ready\n") && !deadline.hasExpired()) {
        if (!process_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        out += process_->readAllStandardOutput();
    }
    return out.contains("ready\n");
}

void SimProcess::Stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
    process_.reset();
}

bool SimProcess::Control(const QString& line)
{
    if (!process_ || process_->state() != QProcess::Running)
        return false;
    // The simulator answers each control line with "ok" or "error ..." on stdout.
    process_->readAllStandardOutput();
    process_->write((line + QLatin1Char('\n')).toUtf8());
    process_->waitForBytesWritten(2000);
    QByteArray out;
    QDeadlineTimer deadline(5000);
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (!process_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        out += process_->readAllStandardOutput();
    }
    return out.startsWith("ok");
}

QStringList SimProcess::LogLines() const
{
    QFile f(LogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.isEmpty())
            lines << QString::fromLatin1(l);
    return lines;
}

QStringList SimProcess::Requests(const QString& port) const
{
    QStringList result;
    for (const QString& l : LogLines()) {
        const QStringList parts = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() >= 14 && parts[1] == port && parts[2] == QLatin1String("req"))
            result << parts.mid(3).join(QLatin1Char(' '));
    }
    return result;
}

QStringList SimProcess::RequestsWithCode(const QString& port, const char* code) const
{
    QStringList result;
    for (const QString& r : Requests(port))
        if (r.startsWith(QLatin1String(code)))
            result << r;
    return result;
}

QString LogHex(LinkFrame frame)
{
    SealFrame(frame);
    QStringList bytes;
    for (std::uint8_t b : frame)
        bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char(' '));
}

} // namespace tvx

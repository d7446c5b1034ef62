/*
 * Wraps SimRunner in Qt types for the widget tests and, unlike SimRunner's default, sends the
 * simulator's error output to the test's own. Start stops any earlier run, then passes the extra
 * arguments ahead of the throttle specs. Control drops stale output so that the line read back is
 * the answer to this command. The log readers reread the whole log file on every call and filter
 * its lines by port and direction.
 */
#include "sim_process.h"

#include <QFile>

#include <string>
#include <vector>

namespace tvx {

SimProcess::SimProcess()
{
    runner_.ForwardErrors = true;
}

SimProcess::~SimProcess() = default;

QString SimProcess::WorkDir() const
{
    return QString::fromStdString(runner_.Dir());
}

QString SimProcess::PortDir() const
{
    return QString::fromStdString(runner_.PortDir());
}

QString SimProcess::LogPath() const
{
    return QString::fromStdString(runner_.LogPath());
}

bool SimProcess::Start(const QStringList& throttles, const QStringList& extraArgs)
{
    Stop();
    std::vector<std::string> args;
    for (const QString& a : extraArgs + throttles)
        args.push_back(a.toStdString());
    return runner_.Start(args);
}

void SimProcess::Stop()
{
    runner_.Stop();
}

bool SimProcess::Control(const QString& line)
{
    // The simulator answers each control line with "ok" or "error ..." on stdout.
    runner_.DiscardOutput();
    const std::string answer = runner_.Control(line.toStdString());
    // Only an answer beginning with "ok" counts as success; a failed write or a timeout gives an
    // empty answer and so false.
    return answer.rfind("ok", 0) == 0;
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
        // A request line has at least 14 fields: time, port, "req" and the 11 frame bytes. "5 COM1
        // req 01 00 … 01" gives "01 00 … 01".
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
    // The frame arrives by value, so sealing changes only this copy.
    SealFrame(frame);
    QStringList bytes;
    for (std::uint8_t b : frame)
        bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char(' '));
}

} // namespace tvx

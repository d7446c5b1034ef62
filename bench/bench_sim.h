// tvxsim for the benchmarks that run Trelvi processes: started with a row of
// throttles, and its traffic log read as it grows, to time what the programs
// put on the line.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace tvx::bench {

class LogReader {
public:
    explicit LogReader(const QString& path)
        : file_(path)
    {
    }
    // New complete lines since the last call.
    QList<QByteArray> NewLines()
    {
        if (!file_.isOpen() && !file_.open(QIODevice::ReadOnly))
            return {};
        rest_ += file_.readAll();
        const qsizetype end = rest_.lastIndexOf('\n');
        if (end < 0)
            return {};
        QList<QByteArray> lines = rest_.left(end).split('\n');
        rest_ = rest_.mid(end + 1);
        return lines;
    }

private:
    QFile file_;
    QByteArray rest_;
};

// "<microseconds> COMn req|rep XX .." with the frame's bytes as hex.
struct LogLine {
    qint64 Micros = 0;
    int Port = 0;
    bool Request = false;
    QByteArray Hex;
};

inline bool Parse(const QByteArray& line, LogLine& out)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 3 || !parts[1].startsWith("COM"))
        return false;
    out.Micros = parts[0].toLongLong();
    out.Port = parts[1].mid(3).toInt();
    out.Request = parts[2] == "req";
    out.Hex = parts.mid(3).join(' ');
    return true;
}

// tvxsim with `throttles` throttles on COM1 onwards (addresses from 0, models
// 12 V, 14 V and AC in turn) and one more, a 12 V throttle at address 0, on
// COM<extraPort>; its ports in dir/ports, its log in dir/sim.log. The
// programs started afterwards see only these ports. False (with a line on
// stderr) when it did not start.
inline bool StartSimulator(QProcess& sim, const QString& dir, int throttles, int extraPort, bool baud = false)
{
    const QString portDir = QDir(dir).filePath(QStringLiteral("ports"));
    QStringList args { QStringLiteral("--port-dir"), portDir, QStringLiteral("--log"),
        QDir(dir).filePath(QStringLiteral("sim.log")) };
    if (baud)
        args << QStringLiteral("--baud");
    const int models[] = { 0, 4, 6 };
    for (int i = 0; i < throttles; ++i)
        args << QStringLiteral("COM%1:%2:%3:1.74").arg(i + 1).arg(i).arg(models[i % 3]);
    args << QStringLiteral("COM%1:0:0:1.74").arg(extraPort);
    sim.start(QStringLiteral(TVX_BIN_DIR "/tvxsim"), args);
    if (!sim.waitForReadyRead(10000) || !sim.readAllStandardOutput().startsWith("ready")) {
        std::fprintf(stderr, "tvxsim did not start\n");
        return false;
    }
    qputenv("TRELVO_PORT_DIR", portDir.toUtf8());
    qputenv("TRELVO_NO_SYSTEM_PORTS", "1");
    return true;
}

} // namespace tvx::bench

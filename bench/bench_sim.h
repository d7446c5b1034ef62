// tvxsim for the benchmarks, started by the tests' starter (SimRunner): a
// row of throttles, and its traffic log read as it grows, to time what the
// programs put on the line.
#pragma once

#include "sim_runner.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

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

// Starts tvxsim through the tests' starter with exactly these arguments
// after its own port folder (no log, no control channel unless asked: both
// cost time on the line), and points the programs started afterwards at its
// ports only. False (with a line on stderr) when it did not start.
inline bool StartSim(SimRunner& sim, std::vector<std::string> args)
{
    args.insert(args.begin(), { "--port-dir", sim.PortDir() });
    sim.ForwardErrors = true;
    if (!sim.Start(args, false)) {
        std::fprintf(stderr, "tvxsim did not start\n");
        return false;
    }
    qputenv("TRELVO_PORT_DIR", QByteArray::fromStdString(sim.PortDir()));
    qputenv("TRELVO_NO_SYSTEM_PORTS", "1");
    return true;
}

// tvxsim with `throttles` throttles on COM1 onwards (addresses from 0, models
// 12 V, 14 V and AC in turn) and one more, a 12 V throttle at address 0, on
// COM<extraPort>, with its log (sim.LogPath()).
inline bool StartSimulator(SimRunner& sim, int throttles, int extraPort, bool baud = false)
{
    std::vector<std::string> args { "--log", sim.LogPath() };
    if (baud)
        args.emplace_back("--baud");
    const int models[] = { 0, 4, 6 };
    for (int i = 0; i < throttles; ++i)
        args.push_back(
            "COM" + std::to_string(i + 1) + ":" + std::to_string(i) + ":" + std::to_string(models[i % 3]) + ":1.74");
    args.push_back("COM" + std::to_string(extraPort) + ":0:0:1.74");
    return StartSim(sim, args);
}

} // namespace tvx::bench

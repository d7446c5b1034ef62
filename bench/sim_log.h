// The simulator's traffic log, read as it grows: for benchmarks that time
// what the programs put on the line.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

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

} // namespace tvx::bench

#include "port_resolver.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace tvx {

int PortNumberFromName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]*)$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int n = match.captured(1).toInt(&ok);
    return ok ? n : 0;
}

namespace {

QStringList ScanSystemSerialPorts()
{
    QStringList ordered;
    QDir byPath(QStringLiteral("/dev/serial/by-path"));
    QStringList links = byPath.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& link : links) {
        const QString target = QFileInfo(byPath.filePath(link)).canonicalFilePath();
        if (!target.isEmpty() && !ordered.contains(target))
            ordered << target;
    }
    QStringList builtIn;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        const QString path = QFileInfo(info.systemLocation()).canonicalFilePath();
        if (!path.isEmpty() && !ordered.contains(path) && !builtIn.contains(path))
            builtIn << path;
    }
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(
        builtIn.begin(), builtIn.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return ordered + builtIn;
}

} // namespace

QStringList SystemSerialPorts()
{
    // Enumerating takes milliseconds; a search asks for up to 99 ports in a
    // row, so the list is kept for a moment instead of scanned each time.
    static QStringList cached;
    static QElapsedTimer age;
    if (!age.isValid() || age.elapsed() > 2000) {
        cached = ScanSystemSerialPorts();
        age.start();
    }
    return cached;
}

namespace {

// $TRELVO_PORT_DIR, else "ports" in the working directory.
QString PortFolder()
{
    const QString dir = qEnvironmentVariable("TRELVO_PORT_DIR");
    return dir.isEmpty() ? QStringLiteral("ports") : dir;
}

} // namespace

bool IsUnassignedSystemPort(const QString& name)
{
#ifdef Q_OS_WIN
    Q_UNUSED(name);
    return false;
#else
    const QDir dir(PortFolder());
    const QFileInfo entry(dir.filePath(name));
    if (entry.exists() || entry.isSymLink())
        return false;
    const QStringList entries
        = dir.entryList({ QStringLiteral("COM*") }, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.begin(), entries.end(), [](const QString& e) { return PortNumberFromName(e) > 0; });
#endif
}

QString ResolvePortPath(const QString& name)
{
    const int n = PortNumberFromName(name);
    if (n <= 0)
        return {};
#ifdef Q_OS_WIN
    return name;
#else
    const QString dir = PortFolder();
    const QFileInfo entry(QDir(dir).filePath(name));
    if (entry.exists()) {
        // Open the device itself, so that the lock taken on opening is the
        // same whichever link leads to it.
        const QString target = entry.canonicalFilePath();
        return target.isEmpty() ? entry.absoluteFilePath() : target;
    }
    if (QFileInfo(QDir(dir).filePath(name)).isSymLink())
        return {}; // a dangling link: the device is gone
    // Tests and the demo set TRELVO_NO_SYSTEM_PORTS so that only the folder counts.
    if (qEnvironmentVariableIntValue("TRELVO_NO_SYSTEM_PORTS") != 0)
        return {};
    const QStringList ports = SystemSerialPorts();
    if (n <= ports.size())
        return ports.at(n - 1);
    return {};
#endif
}

} // namespace tvx

/*
 * Finds the Trelvi program once, when a launcher is made, and passes each start to the watcher.
 * The device index and window slot go as decimal text arguments, and the working folder is made
 * absolute.
 */
#include "throttle_launcher.h"

#include "encoding.h"
#include "throttle_watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tvx {

namespace {

#ifdef Q_OS_WIN
const QString TrelviFileName = QStringLiteral("Trelvi.exe");
#else
const QString TrelviFileName = QStringLiteral("trelvi");
#endif

} // namespace

QString FindTrelviProgram()
{
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(TrelviFileName));
    // A directory or a non-executable file of that name beside Trelvo is passed over, so the
    // search path is tried instead.
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(TrelviFileName);
    return onPath.isEmpty() ? TrelviFileName : onPath;
}

ThrottleLauncher::ThrottleLauncher()
    : program_(FindTrelviProgram())
{
}

const ThrottleHandle* ThrottleLauncher::Start(ThrottleWatcher& watcher, int deviceIndex, int comPort, ScreenPoint slot,
    const std::filesystem::path& workDir, const std::array<int, DeviceCount>& devicePorts) const
{
    const QStringList arguments { QString::number(deviceIndex), QString::number(slot.X), QString::number(slot.Y) };
    // A relative workDir is resolved against Trelvo's current directory here, so the child gets a
    // full path.
    return watcher.Start(
        program_, arguments, QDir(FromPath(workDir)).absolutePath(), deviceIndex, comPort, devicePorts);
}

} // namespace tvx

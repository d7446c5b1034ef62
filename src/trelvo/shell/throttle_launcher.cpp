#include "throttle_launcher.h"

#include "encoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tvx {

namespace {

#ifdef Q_OS_WIN
const QString TrelviFileName = QStringLiteral("Trelvi.exe");
#else
const QString TrelviFileName = QStringLiteral("trelvi");
#endif

constexpr int StartTimeoutMs = 5000;

} // namespace

QString FindTrelviProgram()
{
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(TrelviFileName));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(TrelviFileName);
    return onPath.isEmpty() ? TrelviFileName : onPath;
}

ThrottleLauncher::ThrottleLauncher() : program_(FindTrelviProgram()) {}

std::shared_ptr<QProcess> ThrottleLauncher::Start(int deviceIndex, ScreenPoint slot,
                                                  const std::filesystem::path& workDir) const
{
    auto process = std::make_shared<QProcess>();
    process->setProgram(program_);
    process->setArguments({QString::number(deviceIndex), QString::number(slot.X), QString::number(slot.Y)});
    process->setWorkingDirectory(QDir(FromPath(workDir)).absolutePath());
    // Trelvi talks to nobody through pipes; letting it inherit the console
    // keeps a full pipe from ever blocking it.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(StartTimeoutMs))
        return nullptr;
    return process;
}

} // namespace tvx

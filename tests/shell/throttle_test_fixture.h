// A Trelvo state in a temporary working directory whose throttle program is
// the recorder, with helpers to read what the recorder saw.
#pragma once

#include "encoding.h"
#include "env_guard.h"
#include "scripted_dialogs.h"
#include "throttle_control.h"
#include "throttle_launcher.h"
#include "throttle_slots.h"
#include "throttle_watcher.h"
#include "trelvo_state.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tvx {

class ThrottleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("work"));
        state_ = std::make_unique<TrelvoState>();
        state_->WorkDir = ToPath(WorkPath());
        state_->ThrottleWindowSlots = ThrottleWindowSlotsForWidth(1280);
        throttles_ = std::make_unique<ThrottleProcesses>(*state_);
        launcher_.SetProgram(QStringLiteral(TRELVI_RECORDER));
        env_.Set("TRELVI_RECORDER_LOG", RecorderLog().toStdString());
        env_.Set("TRELVO_NO_SYSTEM_PORTS", "1");
        // The run folder of the test's own, not the user's.
        env_.Set("TRELVO_RUN_DIR", QDir(dir_.path()).filePath(QStringLiteral("run")).toStdString());
    }

    void TearDown() override
    {
        // Never leave a recorder behind, whatever the test did: the
        // processes' watcher kills what still runs as it goes.
        throttles_.reset();
        state_.reset();
        env_.Restore();
    }

    QString WorkPath() const { return QDir(dir_.path()).filePath(QStringLiteral("work")); }
    QString RecorderLog() const { return QDir(dir_.path()).filePath(QStringLiteral("recorder.log")); }

    // "cwd|index x y" lines, waiting until at least count have been written.
    QStringList RecorderLines(int count) const
    {
        QStringList lines;
        QDeadlineTimer deadline(10000);
        for (;;) {
            QFile f(RecorderLog());
            lines.clear();
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.size() >= count || deadline.hasExpired())
                return lines;
            QThread::msleep(10);
        }
    }

    // The argument part of each recorder line.
    QStringList RecordedArguments(int count) const
    {
        QStringList args;
        for (const QString& line : RecorderLines(count))
            args << line.section(QLatin1Char('|'), 1);
        return args;
    }

    QTemporaryDir dir_;
    EnvGuard env_;
    std::unique_ptr<TrelvoState> state_;
    std::unique_ptr<ThrottleProcesses> throttles_;
    ThrottleLauncher launcher_;
    ScriptedDialogs dialogs_;
};

} // namespace tvx

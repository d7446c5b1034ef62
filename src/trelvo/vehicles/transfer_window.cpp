/*
 * Runs a throttle transfer from the window side. TransferProgressWindow passes the transfer's
 * reports on to its ProgressWindow base: the title, the label, the record value and the reply
 * wait. A downloaded name goes to the table-changed callback. TransferWithWindows may first ask
 * the user, and for an Upload it sets up a backup file. It then disables the host windows and runs
 * the transfer inside a block that holds the stop key, the progress window and the serial port.
 * Once that block has ended, it reports the outcome and enables the windows again.
 */
#include "transfer_window.h"

#include "dialogs.h"
#include "encoding.h"
#include "modal_guard.h"
#include "stop_key.h"
#include "system_serial_port.h"
#include "transfer_start.h"
#include "trelvo_state.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>

#include <optional>

namespace tvx {

TransferProgressWindow::TransferProgressWindow(
    QWidget* parent, const QPoint& hostPos, std::function<void()> tableChanged)
    : ProgressWindow(parent, QStringLiteral("transferProgressWindow"), QStringLiteral("transferBar"),
        QStringLiteral("transferLabel"))
    , tableChanged_(std::move(tableChanged))
{
    // Keeps the window above the windows disabled during the transfer, since the transfer holds
    // the window thread.
    RaiseOnEveryPaint();
    move(hostPos + QPoint(140, 180));
}

namespace {

const QString BackupTitle = QStringLiteral("Tfz-Daten des TVX werden gesichert");
const QString UploadTitle = QStringLiteral("Tfz-Daten werden an TVX übertragen");

} // namespace

void TransferProgressWindow::Begin(TransferKind kind)
{
    if (kind == TransferKind::Download)
        setWindowTitle(QStringLiteral("Tfz-Daten werden von TVX geladen"));
    else
        setWindowTitle(backingUp_ ? BackupTitle : UploadTitle);
    show();
    Paint();
}

void TransferProgressWindow::PhaseBegins(TransferPhase phase)
{
    // Set even while hidden, because Begin reads it to choose between the backup title and the
    // Upload title.
    backingUp_ = phase == TransferPhase::Backup;
    if (!isVisible())
        return;
    setWindowTitle(backingUp_ ? BackupTitle : UploadTitle);
    Paint();
}

void TransferProgressWindow::Identified(const std::string& label)
{
    Label()->setText(ShownText(label));
    Paint();
}

void TransferProgressWindow::AtRecord(int n)
{
    NoteValue(n);
}

void TransferProgressWindow::AwaitingReply()
{
    ProgressWindow::AwaitingReply();
}

void TransferProgressWindow::TableChanged()
{
    if (tableChanged_)
        tableChanged_();
}

void TransferProgressWindow::End()
{
    hide();
}

void TransferProgressWindow::closeEvent(QCloseEvent* event)
{
    // Closing is refused, so End's hide is the only way the window goes away.
    event->ignore();
}

namespace {

BackupStamp Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return { now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute() };
}

// Where the Upload's backup goes. False when there is nowhere to keep it:
// nothing is read or written. Without a port the Upload fails at once, and
// says so.
bool PrepareUpload(TransferJob& job, const TrelvoState& state, Dialogs& dialogs, QWidget* parent)
{
    // With no port there is no backup file and no ConfirmWrite, and the Upload is left to fail
    // inside the transfer.
    if (job.ComPort <= 0)
        return true;
    const DeviceEntry& device = state.DeviceTable[static_cast<std::size_t>(job.SelectedDevice)];
    job.BackupFile = NewBackupFile(state.WorkDir, Now(), job.SelectedDevice, device.Name);
    // An empty name means no backup file can be placed. The message names the backup folder under
    // the working folder, and the Upload never starts.
    if (job.BackupFile.empty()) {
        dialogs.Message(parent, ErrorTitle, BackupFolderFailedText(FromPath(state.WorkDir / BackupFolderName)));
        return false;
    }
    return true;
}

} // namespace

void TransferWithWindows(TransferKind kind, TrelvoState& state, Dialogs& dialogs, const TransferHost& host)
{
    // Anything but Yes abandons the transfer before any window is disabled.
    if (AsksBeforeTransfer(kind, state.Tables)
        && dialogs.AskYesNo(host.Window, WarningTitle, UnreadCharTableText()) != Answer::Yes)
        return;
    TransferJob job = TransferJobFor(kind, state);
    if (kind == TransferKind::Upload && !PrepareUpload(job, state, dialogs, host.Window))
        return;

    // The host windows stay disabled until Release below, including while the outcome message is
    // shown.
    ModalGuard modal(host.DisabledWindows);

    TransferResult result;
    {
        // Esc stops every train while the transfer runs.
        std::optional<StopKeyDuringWork> stopKey(std::in_place, state.StopEveryTrain);
        // Built inside this block so that the window, the port and the stop key are gone before
        // any outcome message. With no host window it stands 140, 180 from the origin.
        TransferProgressWindow window(host.Window, host.Window ? host.Window->pos() : QPoint(), host.MarkChanged);
        if (!job.BackupFile.empty()) {
            // The Upload's one question, once what the throttle holds is read.
            // It needs the user's keys and clicks, and the progress window
            // would rise over it at its next picture.
            job.ConfirmWrite = [&](int changedRecords) {
                const DeviceEntry& device = state.DeviceTable[static_cast<std::size_t>(job.SelectedDevice)];
                window.hide();
                // The stop key is dropped for the question and set up again afterwards, so keys
                // typed in the dialog reach the dialog.
                stopKey.reset();
                const Answer answer = dialogs.AskYesNo(host.Window, WarningTitle,
                    UploadQuestionText(ShownText(device.Name), job.SelectedDevice, job.ComPort, changedRecords,
                        QString::fromLatin1(BackupFolderName)));
                stopKey.emplace(state.StopEveryTrain);
                // On anything but Yes the progress window stays hidden and the transfer is told
                // not to write.
                if (answer != Answer::Yes)
                    return false;
                window.show();
                return true;
            };
        }
        SystemSerialPort port;
        DeviceLink link(port, TrelvoPollIntervalMs);
        result = RunTransfer(job, link, state.Records, state.Tables, window);
    }

    QWidget* parent = host.Window;
    switch (result.Outcome) {
    case TransferOutcome::PortUnavailable:
        dialogs.Message(parent, ErrorTitle, PortUnavailableText(kind, result.DeniedDevice, result.StuckLock));
        break;
    case TransferOutcome::Aborted:
        dialogs.Message(parent, ErrorTitle, TransferAbortedText());
        break;
    case TransferOutcome::BackupReadFailed:
        dialogs.Message(parent, ErrorTitle, BackupReadFailedText());
        break;
    case TransferOutcome::BackupNotSaved:
        dialogs.Message(parent, ErrorTitle, BackupNotSavedText(FromPath(job.BackupFile)));
        break;
    // No message, since the user already chose not to go on.
    case TransferOutcome::Cancelled:
        break;
    case TransferOutcome::Done:
        // The transfer itself went through; only the names file failed, so this is a warning
        // rather than an error.
        if (!result.NamesFileWritten)
            dialogs.Message(parent, WarningTitle, NamesFileNotSavedText());
        break;
    }

    // Clicks made during the transfer reach the still disabled windows and
    // are dropped there, so none of them starts an action afterwards.
    QCoreApplication::processEvents();
    modal.Release();
    // host.Window may be null; then nothing is activated.
    if (host.Window)
        host.Window->activateWindow();
}

} // namespace tvx

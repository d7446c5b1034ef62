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
#include <QLabel>

namespace tvx {

TransferProgressWindow::TransferProgressWindow(
    QWidget* parent, const QPoint& hostPos, std::function<void()> tableChanged)
    : ProgressWindow(parent, QStringLiteral("transferProgressWindow"), QStringLiteral("transferBar"),
        QStringLiteral("transferLabel"))
    , tableChanged_(std::move(tableChanged))
{
    RaiseOnEveryPaint();
    move(hostPos + QPoint(140, 180));
}

void TransferProgressWindow::Begin(TransferKind kind)
{
    setWindowTitle(kind == TransferKind::Download ? QStringLiteral("Tfz-Daten werden von TVX geladen")
                                                  : QStringLiteral("Tfz-Daten werden an TVX übertragen"));
    show();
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
    event->ignore();
}

void TransferWithWindows(TransferKind kind, TrelvoState& state, Dialogs& dialogs, const TransferHost& host)
{
    if (AsksBeforeTransfer(kind, state.Tables)
        && dialogs.AskYesNo(host.Window, WarningTitle, UnreadCharTableText()) != Answer::Yes)
        return;

    ModalGuard modal(host.DisabledWindows);

    const TransferJob job = TransferJobFor(kind, state);

    TransferResult result;
    {
        // Esc stops every train while the transfer runs.
        const StopKeyDuringWork stopKey(state.StopEveryTrain);
        TransferProgressWindow window(host.Window, host.Window ? host.Window->pos() : QPoint(), host.MarkChanged);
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
    case TransferOutcome::Done:
        if (!result.NamesFileWritten)
            dialogs.Message(parent, WarningTitle, NamesFileNotSavedText());
        break;
    }

    // Clicks made during the transfer reach the still disabled windows and
    // are dropped there, so none of them starts an action afterwards.
    QCoreApplication::processEvents();
    modal.Release();
    if (host.Window)
        host.Window->activateWindow();
}

} // namespace tvx

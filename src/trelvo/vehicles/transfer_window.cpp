#include "transfer_window.h"

#include "dialogs.h"
#include "encoding.h"
#include "stop_key.h"
#include "system_serial_port.h"
#include "transfer_start.h"
#include "trelvo_state.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

namespace tvx {

namespace {

// The transfer class that reports to the host as well as to the window.
class HostProgress final : public TransferProgress {
public:
    HostProgress(TransferProgressWindow& window, const TransferHost& host)
        : window_(window)
        , host_(host)
    {
    }
    void Begin(TransferKind kind) override { window_.Begin(kind); }
    void Identified(const std::string& label) override { window_.Identified(label); }
    void AtRecord(int n) override { window_.AtRecord(n); }
    void AwaitingReply() override { window_.AwaitingReply(); }
    void TableChanged() override
    {
        if (host_.MarkChanged)
            host_.MarkChanged();
    }
    void End() override { window_.End(); }

private:
    TransferProgressWindow& window_;
    const TransferHost& host_;
};

void SetEnabled(const std::vector<QPointer<QWidget>>& windows, bool enabled)
{
    for (const QPointer<QWidget>& w : windows) {
        if (w)
            w->setEnabled(enabled);
    }
}

} // namespace

TransferProgressWindow::TransferProgressWindow(QWidget* parent, const QPoint& hostPos)
    : ProgressWindow(parent, QStringLiteral("TransferProgressWindow"), QStringLiteral("TransferBar"),
        QStringLiteral("TransferLabel"))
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

    SetEnabled(host.DisabledWindows, false);

    const TransferJob job = TransferJobFor(kind, state);

    TransferResult result;
    {
        // Esc stops every train while the transfer runs.
        const StopKeyDuringWork stopKey(state.StopEveryTrain);
        TransferProgressWindow window(host.Window, host.Window ? host.Window->pos() : QPoint());
        HostProgress progress(window, host);
        SystemSerialPort port;
        DeviceLink link(port, TrelvoPollIntervalMs);
        result = RunTransfer(job, link, state.Records, state.Tables, progress);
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
    SetEnabled(host.DisabledWindows, true);
    if (host.Window)
        host.Window->activateWindow();
}

} // namespace tvx

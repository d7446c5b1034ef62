#include "transfer_window.h"

#include "dialogs.h"
#include "encoding.h"
#include "qt_serial_port.h"
#include "trelvo_state.h"
#include "vehicle_files.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>

namespace tvx {

namespace {

// Repainting after every record would cost more than the line itself;
// about 30 pictures a second look just as smooth. All drawing, the bar's
// own included, happens while a reply is on its way, never between a reply
// and the next request, so it costs the transfer no time.
constexpr qint64 PaintIntervalMs = 30;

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

QString DownloadPortText()
{
    return QStringLiteral("Übertragung an TVX nicht möglich!\nIst ein Bildschirm-Fahrregler mit gleicher Adresse "
                          "geöffnet?\nKontrollieren Sie die Trelvo-Einstellungen.");
}

QString UploadPortText()
{
    return QStringLiteral("Übertragung an TVX nicht möglich!\nKontrollieren Sie die Trelvo-Einstellungen.");
}

QString PortUnavailableText(TransferKind kind, const std::string& deniedDevice)
{
    QString text = kind == TransferKind::Download ? DownloadPortText() : UploadPortText();
    if (!deniedDevice.empty())
        text += QLatin1Char('\n') + FromWin1252(PortPermissionHint({ deniedDevice }));
    return text;
}

TransferProgressWindow::TransferProgressWindow(QWidget* parent, const QPoint& hostPos)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TransferProgressWindow"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(220, 65);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("TransferBar"));
    bar_->setGeometry(10, 10, 200, 20);
    bar_->setRange(1, 255);
    bar_->setValue(1);
    bar_->setTextVisible(false);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("TransferLabel"));
    label_->setGeometry(10, 35, 200, 25);
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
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
    label_->setText(ShownText(label));
    Paint();
}

void TransferProgressWindow::AtRecord(int n)
{
    // Only noted: the bar repaints itself at once when its value moves a
    // chunk, and here the line would stand still for it.
    record_ = n;
    if (n == RecordCount)
        lastRecordShown_ = false;
}

void TransferProgressWindow::AwaitingReply()
{
    if (bar_->value() != record_)
        bar_->setValue(record_);
    if (!lastRecordShown_ || !sincePaint_.isValid() || sincePaint_.elapsed() >= PaintIntervalMs) {
        lastRecordShown_ = true;
        Paint();
    }
}

void TransferProgressWindow::End()
{
    hide();
}

void TransferProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TransferProgressWindow::Paint()
{
    // The offscreen platform has no stacking order (and says so on each call).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    // Window-system events (expose, paint) only: the user's clicks wait and
    // are dropped on the disabled windows afterwards.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sincePaint_.start();
}

QString UnreadCharTableText()
{
    return QString::fromUtf8("Die Zeichentabelle '%1' konnte nicht gelesen werden.\n"
                             "Alle Tfz-Namen würden als leer übertragen und die Namen im Fahrregler gelöscht.\n"
                             "Trotzdem übertragen?")
        .arg(QString::fromLatin1(WinTabFileName));
}

void TransferWithWindows(TransferKind kind, TrelvoState& state, Dialogs& dialogs, const TransferHost& host)
{
    // Without the table every name goes out as code 0: only on the user's Yes.
    if (kind == TransferKind::Upload && !state.Tables.WinTabRead
        && dialogs.AskYesNo(host.Window, WarningTitle, UnreadCharTableText()) != Answer::Yes)
        return;

    SetEnabled(host.DisabledWindows, false);

    TransferJob job;
    job.Kind = kind;
    job.SelectedDevice = state.SelectedDevice;
    if (state.SelectedDevice >= 0 && state.SelectedDevice < DeviceCount)
        job.ComPort = state.DeviceTable[static_cast<std::size_t>(state.SelectedDevice)].ComPort;
    job.NamesFile = NamesFilePath(state.WorkDir, state.SelectedDevice);

    TransferResult result;
    {
        TransferProgressWindow window(host.Window, host.Window ? host.Window->pos() : QPoint());
        HostProgress progress(window, host);
        QtSerialPort port;
        DeviceLink link(port, TrelvoPollIntervalMs);
        result = RunTransfer(job, link, state.Records, state.Tables, progress);
    }

    QWidget* parent = host.Window;
    switch (result.Outcome) {
    case TransferOutcome::PortUnavailable:
        dialogs.Message(parent, ErrorTitle, PortUnavailableText(kind, result.DeniedDevice));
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

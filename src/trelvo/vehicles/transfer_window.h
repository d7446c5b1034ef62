// The window side of Download and Upload: the progress window, and the
// disabling, messages and re-enabling around the transfer itself.
#pragma once

#include "record_transfer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace tvx {

class Dialogs;
struct TrelvoState;

// "Tfz-Daten werden von TVX geladen" / "... an TVX übertragen": a small tool
// window with the record bar and the throttle's model label. It stays
// painted while the transfer blocks the window thread.
class TransferProgressWindow final : public QWidget, public TransferProgress {
    Q_OBJECT
public:
    // Placed 140 right of and 180 below hostPos.
    TransferProgressWindow(QWidget* parent, const QPoint& hostPos);

    void Begin(TransferKind kind) override;
    void Identified(const std::string& label) override;
    void AtRecord(int n) override;
    void AwaitingReply() override;
    void End() override;

    QProgressBar* Bar() const { return bar_; }
    QLabel* Label() const { return label_; }

protected:
    // The window goes when the transfer ends, not before: some window
    // managers give every window a close button.
    void closeEvent(QCloseEvent* event) override;

private:
    // Paints what changed and lets the window system in, without user input.
    void Paint();

    QProgressBar* bar_ = nullptr;
    QLabel* label_ = nullptr;
    QElapsedTimer sincePaint_;
    int record_ = 1; // the record the bar is to show
    bool lastRecordShown_ = true; // the full bar is drawn even between two regular paints
};

struct TransferHost {
    // Gives the progress window's position and is activated afterwards.
    QWidget* Window = nullptr;
    // Disabled during the transfer (the management and the library window).
    std::vector<QPointer<QWidget>> DisabledWindows;
    // A downloaded name marks the file table as changed.
    std::function<void()> MarkChanged;
};

QString DownloadPortText();
QString UploadPortText();
// The question before an Upload when the PC-to-throttle character table is unread.
QString UnreadCharTableText();
// The message for a port that did not open; a port this user may not open
// adds the permission hint as a further line.
QString PortUnavailableText(TransferKind kind, const std::string& deniedDevice);

// Download or Upload with the selected throttle, with its messages.
void TransferWithWindows(TransferKind kind, TrelvoState& state, Dialogs& dialogs, const TransferHost& host);

} // namespace tvx

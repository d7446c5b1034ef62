// The window side of Download and Upload: the progress window, and the
// disabling, messages and re-enabling around the transfer itself.
#pragma once

#include "progress_window.h"
#include "record_transfer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace tvx {

class Dialogs;
struct TrelvoState;

// "Tfz-Daten werden von TVX geladen" / "... an TVX übertragen": the progress
// window with the record bar and the throttle's model label, raised over the
// disabled windows at each picture. It stays painted while the transfer
// blocks the window thread. It is what the transfer reports to, all of it:
// a downloaded name goes on to tableChanged.
class TransferProgressWindow final : public ProgressWindow, public TransferProgress {
    Q_OBJECT
public:
    // Placed 140 right of and 180 below hostPos.
    TransferProgressWindow(QWidget* parent, const QPoint& hostPos, std::function<void()> tableChanged = {});

    void Begin(TransferKind kind) override;
    // "Tfz-Daten des TVX werden gesichert", then the Upload's own title.
    void PhaseBegins(TransferPhase phase) override;
    void Identified(const std::string& label) override;
    void AtRecord(int n) override;
    void AwaitingReply() override;
    void TableChanged() override;
    void End() override;

protected:
    // The window goes when the transfer ends, not before: some window
    // managers give every window a close button.
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> tableChanged_;
    bool backingUp_ = false;
};

struct TransferHost {
    // Gives the progress window's position and is activated afterwards.
    QWidget* Window = nullptr;
    // Disabled during the transfer (the management and the library window).
    std::vector<QPointer<QWidget>> DisabledWindows;
    // A downloaded name marks the file table as changed.
    std::function<void()> MarkChanged;
};

// Download or Upload with the selected throttle, with its messages. An
// Upload reads what the throttle holds first, then asks, naming the throttle
// and how many of its records change, and keeps what it read in a new file
// in the working folder's backup folder before it writes.
void TransferWithWindows(TransferKind kind, TrelvoState& state, Dialogs& dialogs, const TransferHost& host);

} // namespace tvx

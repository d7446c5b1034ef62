// The vehicle data editor "Tfz-Daten bearbeiten": edits one record of a
// record table through the working copy. Both programs open it; the host
// settles what is disabled, what is marked and what happens afterwards.
#pragma once

#include "open_mark.h"
#include "vehicle_record.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tvx {

class Dialogs;

struct EditorHost {
    int RecordNumber = 1;
    // The editor's outer top left corner lies 50 right of and 70 below it.
    QPoint ReferencePos;
    // Disabled while the editor is open, enabled again before AfterClosing.
    std::vector<QPointer<QWidget>> DisabledWindows;
    bool TextEditable = true;
    // A program without a help window hides the help button; it shows only
    // where HelpButton and Help are both set. Help opens the host's help
    // window, which stays usable while the editor is open since the
    // editor's loop serves every window it does not disable.
    bool HelpButton = true;
    // Each may be empty.
    std::function<void()> Help;
    std::function<void()> MarkChanged;
    std::function<void()> AfterClosing;
    // Set while the editor exists (the help window chooses its topic by it);
    // the editor's lifetime sets and clears it.
    bool* OpenFlag = nullptr;
};

// Opens the editor for record host.RecordNumber and returns when it closes.
void OpenEditor(RecordTable& table, const EditorHost& host, Dialogs& dialogs);

class VehicleEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* WindowTitle = "Tfz-Daten bearbeiten";

    VehicleEditor(RecordTable& table, const EditorHost& host, Dialogs& dialogs);

    // Fills every control from the working copy and sets which are enabled;
    // typed entries not yet taken over are replaced.
    void ShowWorkingCopy();

signals:
    void Finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    VehicleRecord& WorkingCopy() { return tvx::WorkingCopy(table_); }
    void ChooseMode(int position);
    void SetDefaults();
    void TakeOver();
    void ReactivateLater();

    RecordTable& table_;
    const EditorHost& host_;
    OpenMark open_;
    Dialogs& dialogs_;

    QLineEdit* name_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLineEdit* umax_ = nullptr;
    QLineEdit* umin_ = nullptr;
    QLineEdit* uimp_ = nullptr;
    QLineEdit* frqA_ = nullptr;
    QLineEdit* frqB_ = nullptr;
    QLineEdit* tbes_ = nullptr;
    QLineEdit* tbre_ = nullptr;
    QLineEdit* text_ = nullptr;
    bool reactivatePending_ = false;
};

} // namespace tvx

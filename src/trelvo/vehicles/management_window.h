// "Fahrzeuge verwalten": the open vehicle file as a list of 255 records, the
// file actions, the record operations with the one-record clipboard, and the
// editor. It replaces the start window while it is open.
#pragma once

#include "open_mark.h"
#include "record_order.h"
#include "record_transfer.h"
#include "vehicle_document.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QStatusBar;
class QTreeWidget;
class QUndoStack;

namespace tvx {

class Dialogs;
class PictureButton;
class RecordList;
struct TrelvoState;

class ManagementWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 675;
    static constexpr int MinClientHeight = 320;
    static constexpr int MaxClientHeight = 960;

    ManagementWindow(TrelvoState& state, Dialogs& dialogs, QWidget* parent = nullptr);
    ~ManagementWindow() override;

    // Rewrites all rows from records 1..255, selects the current record's row
    // and rewrites the clipboard summary.
    void Refresh();
    // Default records 0..255, current record 1, refresh.
    void Reset();

    // 0 = no row.
    int CurrentRecord() const { return currentRecord_; }
    void SetCurrentRecord(int record);
    QString CurrentFileName() const;
    QString LibraryFileName() const { return libraryFileName_; }
    void SetLibraryFileName(const QString& name) { libraryFileName_ = name; }
    bool Changed() const { return document_.Changed(); }
    // Cleared, the table as it stands counts as the saved one.
    void SetChanged(bool changed);

    // Runs change on the record table as one step of the history, named
    // what (the undo action shows it), and refreshes. change says whether
    // the action counts as a change at all; one that counts but leaves the
    // file's records as they were (Copy) marks the file without a step.
    void ChangeRecords(const QString& what, const std::function<bool()>& change);
    // The history of the file table: New, Open and a loaded file start it afresh.
    QUndoStack* History() const { return history_; }
    // Undo, redo, find and find next with their keys, for the library
    // window beside this one, so that its keys work there too.
    QList<QAction*> KeyActions() const;

    // Asks to save a changed table before an action discards it. False when
    // the action must be abandoned: Cancel, or Yes and then no saved file.
    bool ConfirmDiscard();

    // A library window beside this one: disabled with it, closed with it.
    void SetLibraryWindow(QWidget* window) { library_ = window; }

    QTreeWidget* List() const;

signals:
    void Closed();
    // The client height changed; the library window follows it.
    void ClientHeightChanged(int height);
    // Buttons whose actions live elsewhere.
    void HelpRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void UpdateTitle();
    void UpdateRow(int record);

    void New();
    void Open();
    void OpenTable(const QString& file);
    bool Save();
    // Says when the file was not written; true when it was.
    bool Saved(bool written);
    bool SaveAs();
    void Export();

    void Copy();
    void Paste();
    void Cut();
    void Insert();
    void MoveUp();
    void MoveDown();
    void RecordsChanged();

    void ListClicked();
    void EditCurrent();

    void CreateEditActions();
    // After an undo or redo: current is the record that was current then.
    void ShowStep(int current);
    void HistoryMoved();
    // Ctrl+Z (back) and Ctrl+Y: one step, said in the status bar.
    void WalkHistory(bool back);
    void ShowListMenu(const QPoint& pos);
    void Find();
    void FindNext();
    void Sort(RecordOrder order, const QString& what);
    void Note(const QString& text);

    void Download();
    void Upload();
    // True when the transfer marked the file table changed (a downloaded name).
    bool Transfer(TransferKind kind);
    void OpenLibraryWindow();

    TrelvoState& state_;
    OpenMark open_;
    Dialogs& dialogs_;
    VehicleDocument document_;
    QString libraryFileName_;
    int currentRecord_ = 1;
    QUndoStack* history_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* find_ = nullptr;
    QAction* findNext_ = nullptr;
    std::vector<QAction*> sortActions_;
    QString lastQuery_;

    QComboBox* devices_ = nullptr;
    RecordList* list_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* summary_ = nullptr;
    std::vector<PictureButton*> bottomButtons_;
    QPointer<QWidget> library_;
};

} // namespace tvx

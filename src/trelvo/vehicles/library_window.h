// "Bibliothek": a second vehicle file beside the management window, read
// into records 301..555, from which records are copied into the open file.
#pragma once

#include "open_mark.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tvx {

class Dialogs;
class ManagementWindow;
class RecordList;
struct TrelvoState;

class LibraryWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 675;
    static constexpr int MinClientHeight = 295;
    static constexpr int MaxClientHeight = 960;

    // Shows records 301..555 beside host; sets LibraryWindowOpen.
    LibraryWindow(TrelvoState& state, ManagementWindow& host, const QString& fileName);
    ~LibraryWindow() override;

    // The library record the next take-over starts with; 0 = no row.
    int LibraryCursor() const { return cursor_; }
    RecordList* List() const { return list_; }

    // "Datensätze aus Bibliothek in Datei übernehmen".
    void TakeOver();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void ListClicked();

    TrelvoState& state_;
    OpenMark open_;
    ManagementWindow& host_;
    int cursor_ = 1;
    RecordList* list_ = nullptr;
    QLineEdit* count_ = nullptr;
    QPushButton* takeOver_ = nullptr;
};

// The management window's "Tfz-Bibliothek öffnen": closes an open library
// window, asks for the file and opens the window on it. Null when the dialog
// was cancelled or the file could not be read.
LibraryWindow* OpenLibrary(TrelvoState& state, Dialogs& dialogs, ManagementWindow& host, QWidget* openLibrary);

} // namespace tvx

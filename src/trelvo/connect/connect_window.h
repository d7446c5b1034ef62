// "Fahrregler verbinden": searches the COM ports for throttles, checks the
// stored ports and names the devices. Opens in place of the start window.
#pragma once

#include "device_scan.h"
#include "open_mark.h"
#include "trelvo_state.h"

#include <QWidget>

#include <functional>

class QLabel;
class QStatusBar;
class QTreeWidget;

namespace tvx {

class Dialogs;

class ConnectWindow final : public QWidget {
    Q_OBJECT
public:
    // closeAllThrottles stops every on-screen throttle; the window that
    // opens this one hands it in, so this folder needs nothing from there.
    ConnectWindow(
        TrelvoState& state, Dialogs& dialogs, std::function<void()> closeAllThrottles, QWidget* parent = nullptr);

    // Shows the window at StartWindowPos, then closes every on-screen
    // throttle so that no Trelvi holds a port the window is about to use.
    void Open();

    void SearchDevices();
    void CheckDevices();
    void EditDeviceName();
    void RefreshDeviceList();

    QTreeWidget* DeviceList() const { return list_; }
    QString StatusBarText() const;

signals:
    void HelpRequested();
    // After the position has been stored in StartWindowPos.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void SelectionChanged();
    void ShowStatus(const QString& text);
    void SaveSettings();
    ScanObserver ProgressObserver();

    TrelvoState& state_;
    OpenMark open_;
    Dialogs& dialogs_;
    std::function<void()> closeAllThrottles_;
    QTreeWidget* list_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusField_ = nullptr;
    bool restoringSelection_ = false;
};

} // namespace tvx

// The report list of 255 vehicle records with the columns "Nr." to "Text";
// row n shows record n.
#pragma once

#include "vehicle_record.h"

#include <QTreeWidget>

namespace tvx {

class RecordList final : public QTreeWidget {
    Q_OBJECT
public:
    explicit RecordList(QWidget* parent);

    // Rewrites every cell but "Nr." of row number (1..255).
    void ShowRecord(int number, const VehicleRecord& record);
    // Number of the selected row, 0 when no row is selected.
    int SelectedNumber() const;
    // Selects row number and keeps it in view; 0 selects none.
    void SelectNumber(int number);

signals:
    // Sent after the list has handled the click, so the selection is final.
    void LeftClicked();
    void LeftDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace tvx

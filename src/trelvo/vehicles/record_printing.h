// The printout of the file table: "Tfz-Daten" pages with a header, column
// heads, one row per record (and one per free text) and a footer line.
#pragma once

#include "vehicle_record.h"

#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace tvx {

class Dialogs;

// Records 1..255 (all, or only those in use) through the print dialog.
// fileName is the management window's current file; its name part heads
// every page. Reports a cancelled dialog and a print that cannot be made.
void PrintRecords(
    const RecordTable& records, bool onlyInUse, const QString& fileName, Dialogs& dialogs, QWidget* parent);

// Draws the printout onto a printer or PDF writer, laid out on its printable
// area. False when drawing cannot start or a page cannot be added.
bool PrintRecordPages(QPagedPaintDevice& device, const RecordTable& records, bool onlyInUse, const QString& fileName);

} // namespace tvx

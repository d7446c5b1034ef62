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
// area: the pages the device's page ranges name (every page when they are
// empty), each with its own page number. False when drawing cannot start, a
// page cannot be added, or the ranges name no page the printout has.
bool PrintRecordPages(QPagedPaintDevice& device, const RecordTable& records, bool onlyInUse, const QString& fileName);

// The footer line: the program title, then each supplier part the build
// sets (name, postal address, web address), five blanks before each.
QString FooterText(const QString& supplierName, const QString& supplierAddress, const QString& supplierUrl);

} // namespace tvx

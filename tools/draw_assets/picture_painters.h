/*
 * Declares one painter per picture, all with the signature void(QPainter&, const QSize&). That
 * shared signature lets picture_recipes.cpp store them as PaintFunction pointers keyed by file
 * name. Each painter draws in the picture's own pixel coordinates onto a canvas already cleared to
 * its recipe's background colour. The painters shown ignore the size argument and use fixed
 * coordinates, so they depend on the canvas having exactly the size that PictureList gives.
 */
#pragma once

// One function per picture; each draws onto a canvas already filled with
// the picture's background and sized as the picture list says.

#include <QPainter>
#include <QSize>

namespace tvx::pictures {

// File operations (25 x 25)
void PaintFileNew(QPainter& p, const QSize& size);
void PaintFileOpen(QPainter& p, const QSize& size);
void PaintFileSave(QPainter& p, const QSize& size);
void PaintFileSaveAs(QPainter& p, const QSize& size);
void PaintExport(QPainter& p, const QSize& size);
// Mapped to "Datei_drucken.bmp"; PaintPrintAll below is mapped to "Datei_drucken_alle.bmp".
void PaintPrintUsed(QPainter& p, const QSize& size);
void PaintPrintAll(QPainter& p, const QSize& size);
// Mapped to the 25 x 25 "Datei_beenden.bmp"; the 16 x 16 "Datei_beenden16.bmp" uses PaintTreeExit
// instead.
void PaintExit(QPainter& p, const QSize& size);

// Record and editing operations (25 x 25)
void PaintEdit(QPainter& p, const QSize& size);
void PaintCopy(QPainter& p, const QSize& size);
void PaintPaste(QPainter& p, const QSize& size);
void PaintCutRecord(QPainter& p, const QSize& size);
void PaintInsertRecord(QPainter& p, const QSize& size);
void PaintMoveUp(QPainter& p, const QSize& size);
void PaintMoveDown(QPainter& p, const QSize& size);
void PaintLibrary(QPainter& p, const QSize& size);
// Mapped to "loeschen.bmp" and drawn as a circular arrow turning back to its start.
void PaintResetDefaults(QPainter& p, const QSize& size);
// Mapped to "uebernehmen.bmp"; PaintCancel is mapped to "abbrechen.bmp".
void PaintTakeOver(QPainter& p, const QSize& size);
void PaintCancel(QPainter& p, const QSize& size);

// Throttles, help and the outside world (25 x 25)
void PaintUpload(QPainter& p, const QSize& size);
void PaintDownload(QPainter& p, const QSize& size);
// Mapped to "download_name.bmp", which is listed under the drive window rather than with upload
// and download.
void PaintDownloadNames(QPainter& p, const QSize& size);
void PaintSearch(QPainter& p, const QSize& size);
void PaintCheckThrottles(QPainter& p, const QSize& size);
void PaintHelp(QPainter& p, const QSize& size);
void PaintInternet(QPainter& p, const QSize& size);
// Mapped to "WinSchliessen.bmp" on the start window.
void PaintCloseAllThrottles(QPainter& p, const QSize& size);

// Drive window: buttons (50 x 30) and status picture (50 x 25)
void PaintDriveLeft(QPainter& p, const QSize& size);
void PaintDriveStop(QPainter& p, const QSize& size);
void PaintDriveRight(QPainter& p, const QSize& size);
// The status pictures are 50 x 25, while the three drive buttons above them are 50 x 30.
void PaintStatusOk(QPainter& p, const QSize& size);
void PaintStatusOff(QPainter& p, const QSize& size);
void PaintStatusComError(QPainter& p, const QSize& size);
void PaintStatusCurrentLimit(QPainter& p, const QSize& size);
void PaintStatusOverTemperature(QPainter& p, const QSize& size);
void PaintStatusEmergencyStop(QPainter& p, const QSize& size);
void PaintStatusSynchroStop(QPainter& p, const QSize& size);
// PaintStatusLeft, PaintStatusRight and PaintStatusToggle are mapped to "Pfeil_L.bmp",
// "Pfeil_R.bmp" and "Pfeil_LR.bmp".
void PaintStatusLeft(QPainter& p, const QSize& size);
void PaintStatusRight(QPainter& p, const QSize& size);
void PaintStatusToggle(QPainter& p, const QSize& size);

// Help tree (16 x 16)
void PaintTreeWindow(QPainter& p, const QSize& size);
void PaintTreeDropDown(QPainter& p, const QSize& size);
void PaintTreeNumberField(QPainter& p, const QSize& size);
void PaintTreeLeft(QPainter& p, const QSize& size);
void PaintTreeStop(QPainter& p, const QSize& size);
void PaintTreeRight(QPainter& p, const QSize& size);
void PaintTreeSlider(QPainter& p, const QSize& size);
void PaintTreeInfo(QPainter& p, const QSize& size);
void PaintTreeExit(QPainter& p, const QSize& size);

// Start window and printout
void PaintMenuConnect(QPainter& p, const QSize& size);
void PaintMenuManage(QPainter& p, const QSize& size);
void PaintMenuDrive(QPainter& p, const QSize& size);
void PaintSeparator(QPainter& p, const QSize& size);
void PaintLogo(QPainter& p, const QSize& size);
// The only painter whose recipe clears to Colors::Paper instead of Colors::Face.
void PaintPrintLogo(QPainter& p, const QSize& size);
void PaintThrottlePicture(QPainter& p, const QSize& size);

} // namespace tvx::pictures

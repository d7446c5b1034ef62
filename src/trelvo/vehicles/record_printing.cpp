#include "record_printing.h"

#include "assets.h"
#include "atomic_replace.h"
#include "dialogs.h"
#include "encoding.h"
#include "fonts.h"
#include "print_layout.h"
#include "program_info.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <cmath>

namespace tvx {

namespace {

const QString DocumentName = QStringLiteral("Tfz-Daten");

// Font sizes are points at screen resolution: a size s is s x dpi / 72
// printer pixels high, whatever the printer's own resolution.
qreal ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QFont PrintFont(const PrintUnit& unit, int sizeUnits, bool bold)
{
    const int points = unit.Px(sizeUnits);
    QFont font = ArialFont(8, bold); // the pixel size replaces the 8 pt
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * ScreenDpi() / 72.0))));
    return font;
}

class PagePrinter {
public:
    PagePrinter(QPainter& painter, const PrintUnit& unit, const QString& fileName)
        : painter_(painter)
        , unit_(unit)
        , footerFont_(PrintFont(unit, PrintUnits::FooterFont, false))
        , rowFont_(PrintFont(unit, PrintUnits::RowFont, false))
        , headFont_(PrintFont(unit, PrintUnits::HeadFont, true))
        , titleFont_(PrintFont(unit, PrintUnits::TitleFont, false))
        , fileName_(QFileInfo(fileName).fileName())
        , footer_(FooterText(QString::fromUtf8(TRELVO_SUPPLIER_NAME), QString::fromUtf8(TRELVO_SUPPLIER_ADDRESS),
              QString::fromUtf8(TRELVO_SUPPLIER_URL)))
        , logo_(Picture(QStringLiteral("prnlogo.bmp")))
    {
        painter_.setPen(Qt::black);
        painter_.setBackground(Qt::white);
        painter_.setBackgroundMode(Qt::OpaqueMode);
    }

    void PrintPageHeader(int pageNumber)
    {
        if (!logo_.isNull())
            painter_.drawPixmap(QRect(X(5650), X(100), X(4250), X(350)), logo_);

        Text(titleFont_, X(1000), X(200), DocumentName);
        Text(rowFont_, X(1000), X(500), QStringLiteral("Datei:   ") + fileName_);
        const QDateTime now = QDateTime::currentDateTime();
        const QString stamp = now.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("     ")
            + now.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("     Seite ") + QString::number(pageNumber);
        RightText(rowFont_, X(9900), X(500), stamp);
        Bar(X(1000), X(750), X(8900), X(5));

        // The number, then every column but the free text, which has a line of its own.
        for (std::size_t c = 0; c < PrintUnits::ColumnX.size(); ++c) {
            const char* head = c == 0 ? NumberColumn : RecordColumns[c - 1];
            Text(headFont_, X(PrintUnits::ColumnX[c]), X(970), QString::fromLatin1(head));
        }
        Bar(X(1100), X(1250), X(8400), X(5));

        Bar(X(1000), unit_.FromBottom(400), X(8900), X(5));
        RightText(footerFont_, X(9900), unit_.FromBottom(300), footer_);
    }

    void PrintLine(const PrintLine& line, const VehicleRecord& record)
    {
        if (line.FreeText) {
            Text(rowFont_, X(PrintUnits::FreeTextX), line.Y, FromWin1252(record.Text));
            return;
        }
        Text(rowFont_, X(PrintUnits::ColumnX[0]), line.Y, QString::number(line.Record));
        const auto texts = RowTexts(record);
        for (std::size_t c = 0; c < 9; ++c)
            Text(rowFont_, X(PrintUnits::ColumnX[c + 1]), line.Y, FromWin1252(texts[c]));
    }

private:
    int X(int units) const { return unit_.Px(units); }

    // Text whose top left corner stands at x, y.
    void Text(const QFont& font, int x, int y, const QString& text)
    {
        if (text.isEmpty())
            return;
        painter_.setFont(font);
        painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), text);
    }

    void RightText(const QFont& font, int right, int y, const QString& text)
    {
        painter_.setFont(font);
        Text(font, right - painter_.fontMetrics().horizontalAdvance(text), y, text);
    }

    void Bar(int x, int y, int width, int height) { painter_.fillRect(x, y, width, height, Qt::black); }

    QPainter& painter_;
    const PrintUnit& unit_;
    QFont footerFont_, rowFont_, headFont_, titleFont_;
    QString fileName_;
    QString footer_;
    QPixmap logo_;
};

} // namespace

QString FooterText(const QString& supplierName, const QString& supplierAddress, const QString& supplierUrl)
{
    // A part the build leaves empty is left out with its gap, so nothing
    // made up and no stray blanks stand in the line.
    QString text = QString::fromLatin1(ProgramTitle);
    for (const QString& part : { supplierName, supplierAddress, supplierUrl }) {
        if (!part.isEmpty())
            text += QString(5, QLatin1Char(' ')) + part;
    }
    return text;
}

bool PrintRecordPages(QPagedPaintDevice& device, const RecordTable& records, bool onlyInUse, const QString& fileName)
{
    const PrintUnit unit(device.width(), device.height());
    const std::vector<PrintPage> pages = PaginateRecords(records, onlyInUse, unit.Width(), unit.Height());
    // The pages asked for in the print dialog; none asked for: all of them.
    const QPageRanges ranges = device.pageRanges();
    std::vector<int> wanted;
    for (int number = 1; number <= static_cast<int>(pages.size()); ++number) {
        if (ranges.isEmpty() || ranges.contains(number))
            wanted.push_back(number);
    }
    if (wanted.empty())
        return false;

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PagePrinter printer(painter, unit, fileName);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        const int number = wanted[i];
        printer.PrintPageHeader(number);
        for (const PrintLine& line : pages[static_cast<std::size_t>(number - 1)].Lines)
            printer.PrintLine(line, records[static_cast<std::size_t>(line.Record)]);
    }
    return painter.end();
}

namespace {

// A PDF file is saved like every other file: drawn into memory with the
// printer's page layout and resolution, then written by the safe save. Qt
// would write it straight to the chosen name, cutting the old file first and
// following any link, also another user's in a shared folder.
bool PrintToPrinterOrPdf(QPrinter& printer, const RecordTable& records, bool onlyInUse, const QString& fileName)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return PrintRecordPages(printer, records, onlyInUse, fileName);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setPageRanges(printer.pageRanges()); // the pages asked for in the dialog
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        if (!PrintRecordPages(writer, records, onlyInUse, fileName))
            return false;
    }
    return WriteFileAtomically(ToPath(printer.outputFileName()), pdf.data().toStdString());
}

} // namespace

void PrintRecords(
    const RecordTable& records, bool onlyInUse, const QString& fileName, Dialogs& dialogs, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(DocumentName);
    // Without a printer the dialog offers only a PDF file. It is proposed in
    // the working folder, beside Trelvo's other files; Qt would propose the
    // home folder whenever the working folder lies outside it.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(QDir::current().absoluteFilePath(DocumentName + QStringLiteral(".pdf")));
    if (!dialogs.Print(parent, printer) || !printer.isValid()) {
        dialogs.Message(parent, WarningTitle, RecordsNotPrintedText());
        return;
    }
    // A job that cannot be started or finished is reported too, so that a
    // failed print is never taken for a done one.
    if (!PrintToPrinterOrPdf(printer, records, onlyInUse, fileName))
        dialogs.Message(parent, WarningTitle, RecordsNotPrintedText());
}

} // namespace tvx

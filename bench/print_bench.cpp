// Time to print the 255 records of a vehicle file to PDF: the print buttons'
// whole path (printer set-up, the dialog seam answering with a PDF file,
// layout, drawing, writing the file), on A4.
// Usage: print_bench [runs] [pdf]   (default 10 runs; pdf: where to keep the printout)
#include "dialogs.h"
#include "record_printing.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace tvx;
using BenchClock = std::chrono::steady_clock;

namespace {

// Confirms every print dialog with a PDF file on A4; nothing else is asked.
class PdfDialogs final : public Dialogs {
public:
    explicit PdfDialogs(QString file)
        : file_(std::move(file))
    {
    }
    int Messages = 0;
    QSize Area; // printable area of the last print, printer pixels

    void Message(QWidget*, const MessageTitle&, const QString&) override { ++Messages; }
    void Notify(QWidget*, const MessageTitle&, const QString&) override { ++Messages; }
    Answer AskYesNo(QWidget*, const MessageTitle&, const QString&) override { return Answer::No; }
    Answer AskYesNoCancel(QWidget*, const MessageTitle&, const QString&) override { return Answer::Cancel; }
    std::optional<QString> GetText(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool Print(QWidget*, QPrinter& printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file_);
        printer.setPageSize(QPageSize(QPageSize::A4));
        Area = QSize(printer.width(), printer.height());
        return true;
    }

private:
    QString file_;
};

// 255 records in use, every third with a free text, all three modes.
std::unique_ptr<RecordTable> SampleFile()
{
    auto table = std::make_unique<RecordTable>();
    for (int n = 1; n <= RecordCount; ++n) {
        VehicleRecord& r = (*table)[static_cast<std::size_t>(n)];
        r = DefaultRecord();
        r.Name = "K\xF6"
                 "f "
            + std::to_string(n);
        r.Mode = 1 + n % 3;
        r.Umax = 8.0f + static_cast<float>(n % 8);
        r.Tbes = static_cast<float>(n % 240);
        if (n % 3 == 0)
            r.Text = "Rangierlok f\xFCr Gleis " + std::to_string(n);
    }
    return table;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    const QString pdf = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("print.pdf"));
    PdfDialogs dialogs(pdf);
    const auto table = SampleFile();

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = BenchClock::now();
        PrintRecords(*table, false, QStringLiteral("Bestand.tfz"), dialogs, nullptr);
        ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
    }
    if (dialogs.Messages != 0) {
        std::printf("printing failed\n");
        return 1;
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("255 records (85 free texts) to PDF on A4 (%d x %d printer pixels), %d runs: first %.1f ms, "
                "median %.1f ms, max %.1f ms, file %lld bytes\n",
        dialogs.Area.width(), dialogs.Area.height(), runs, ms.front(), sorted[sorted.size() / 2], sorted.back(),
        static_cast<long long>(QFileInfo(pdf).size()));
    std::printf("goal: under 1000 ms: %s\n", sorted.back() < 1000.0 ? "met" : "missed");
    return 0;
}

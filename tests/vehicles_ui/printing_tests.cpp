// The print buttons of the management window, printed to PDF through the
// dialog seam and read back with pdftotext.
#include "management_fixture.h"
#include "program_info.h"
#include "record_builder.h"
#include "record_printing.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <vector>

namespace tvx::test {
namespace {

// Fixture that adds a temporary folder to ManagementTest, plus the path of the PDF each print test
// hands to the dialog seam. The folder and everything written into it are removed when the fixture
// is destroyed.
class PrintingTest : public ManagementTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the window fixture is ready before the folder is checked.
        ManagementTest::SetUp();
        // An ASSERT in SetUp ends the test when the temporary folder could not be created, because
        // every path used below lies inside it.
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("out.pdf"));
    }

    // The PDF's text, page by page, with every run of blanks made one blank.
    QStringList PdfPages()
    {
        QProcess process;
        // -layout keeps the columns of one row on one line, and "-" sends the text to standard
        // output instead of a file.
        process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        // Waits at most 30 seconds. A timeout, a missing program or a nonzero exit code is
        // reported as a failure and yields no pages, so the callers' page-count assertions fail as
        // well.
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed (poppler-utils installed?)";
            return {};
        }
        // pdftotext ends every page with a form feed. Splitting on it therefore gives one entry
        // per page plus a trailing blank entry, which the next line drops.
        QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        // Collapsing tabs and runs of spaces makes the expected strings independent of the column
        // widths pdftotext chooses; for example "Nr.    Name" becomes "Nr. Name".
        for (QString& page : pages)
            page.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
        return pages;
    }

    // The footer as the build's supplier settings make it, blanks made one.
    static QString Footer()
    {
        // Builds the footer from the build's supplier macros and collapses runs of spaces, the
        // same way PdfPages treats the page text, so the two can be compared with contains().
        return FooterText(QString::fromUtf8(TRELVO_SUPPLIER_NAME), QString::fromUtf8(TRELVO_SUPPLIER_ADDRESS),
            QString::fromUtf8(TRELVO_SUPPLIER_URL))
            .replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
    }

    QTemporaryDir dir;
    QString pdf;
};

// With all three parts empty, only the leading program text remains. Each non-empty part is
// appended after five blanks, in the order name, address, URL, and empty parts leave no gap.
TEST(PrintFooter, NamesOnlyTheSupplierPartsThatAreSet)
{
    const struct {
        const char* Name;
        const char* Address;
        const char* Url;
        const char* Footer;
    } cases[] = {
        { "", "", "", "Trelvo 1.11" },
        { "Bahnbedarf Kr\xC3\xA4mer", "", "", "Trelvo 1.11     Bahnbedarf Kr\xC3\xA4mer" },
        { "Bahnbedarf", "Hauptstr. 2, 01067 Dresden", "https://bahnbedarf.de",
            "Trelvo 1.11     Bahnbedarf     Hauptstr. 2, 01067 Dresden     https://bahnbedarf.de" },
        { "", "", "https://bahnbedarf.de", "Trelvo 1.11     https://bahnbedarf.de" },
    };
    // The inputs are streamed after the check, separated by bars, so a failure shows which case it
    // came from.
    for (const auto& c : cases) {
        EXPECT_EQ(FooterText(QString::fromUtf8(c.Name), QString::fromUtf8(c.Address), QString::fromUtf8(c.Url)),
            QString::fromUtf8(c.Footer))
            << c.Name << "|" << c.Address << "|" << c.Url;
    }
}

TEST_F(PrintingTest, AllRecordsWithHeaderRowsFreeTextAndFooter)
{
    // Record 2 gets every field set so that one row exercises each column's formatting, and its
    // free text prints on a line of its own below the row.
    OpenWindow();
    Rec(2) = Record("K\xF6"
                    "f II") // Köf II
                 .Mode(3)
                 .Volts(14.04f, 2.25f, 7.0f)
                 .Hertz(60.4f, 80.5f)
                 .Seconds(12.5f, 3.0f)
                 .Text("F\xFCr Gleis 3, Stra\xDF"
                       "e") // Für Gleis 3, Straße
                 .Build();
    // Naming the last record makes row 255 findable on the last page.
    Rec(255).Name = "Ende";
    // The header shows the name part of the current file.
    dialogs.FileNames = { dir.filePath(QStringLiteral("Loks S\u00fcd.tfz")) };
    // Saving under that name makes it the current file, which the header names. Clear then empties
    // the record of shown dialogs, so only the print dialog is counted afterwards.
    Press("saveAsButton");
    dialogs.Clear();

    // The print dialog is answered with true, and the output goes to the fixture's PDF path.
    dialogs.PrintAnswers = { true };
    dialogs.PdfFile = pdf;
    Press("printAllButton");
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Kind, QStringLiteral("print"));

    const QStringList pages = PdfPages();
    // A4: 51 rows a page; 255 records and one free text need six pages.
    ASSERT_EQ(pages.size(), 6);
    // The header is expected to show the date, then " Seite " and the one-based page number, after
    // blanks are collapsed.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString& page = pages[p];
        EXPECT_TRUE(page.contains(QStringLiteral("Tfz-Daten")));
        EXPECT_TRUE(page.contains(QStringLiteral("Datei: Loks Süd.tfz")));
        EXPECT_TRUE(page.contains(today + QStringLiteral(" Seite ") + QString::number(p + 1)));
        EXPECT_TRUE(page.contains(QStringLiteral("Nr. Name Mode Umax Umin Uimp FrqA FrqB Tbes Tbre")));
        EXPECT_TRUE(page.contains(Footer()));
    }
    // An unused record prints its name as "--------" and the mode Gleichsp. with dashes for the
    // unused columns.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("\n 1 -------- Gleichsp. 12.0V 0.0V ----- ----- ----- 0s 0s")));
    // Traced from record 2: 14.04 shows as 14.0V, 2.25 as 2.3V, 60.4 as 60Hz, 80.5 as 81Hz and
    // 12.5 as 13s. The free text follows on its own line before row 3.
    EXPECT_TRUE(pages[0].contains(
        QStringLiteral("\n 2 Köf II TVXspezial 14.0V 2.3V 7.0V 60Hz 81Hz 13s 3s\n Für Gleis 3, Straße\n 3 --------")));
    EXPECT_TRUE(pages[5].contains(QStringLiteral("\n 255 Ende Gleichsp.")));
    // Nothing changes by printing.
    EXPECT_FALSE(window->Changed());
}

TEST_F(PrintingTest, OnlyRecordsInUseKeepTheirNumbers)
{
    OpenWindow();
    Rec(4).Name = "V 60";
    Rec(4).Mode = 2;
    Rec(9).Name = "BR 218";
    Rec(6).Umax = 9.0f; // still "--------": not printed
    dialogs.PrintAnswers = { true };
    dialogs.PdfFile = pdf;
    Press("printUsedButton");

    const QStringList pages = PdfPages();
    ASSERT_EQ(pages.size(), 1);
    // Record 4 has mode 2 (Impulse), which shows both frequencies. Row 9 follows it directly, so
    // records 5 to 8 are left out while 4 and 9 keep their numbers.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("\n 4 V 60 Impulse 12.0V 0.0V ----- 50Hz 50Hz 0s 0s\n 9 BR 218")));
    // No row of an unused record appears at all.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("--------")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Datei: neue Datei.tfz")));
}

TEST_F(PrintingTest, NewFileInUseOnlyGivesOnePageWithoutRows)
{
    OpenWindow();
    dialogs.PrintAnswers = { true };
    dialogs.PdfFile = pdf;
    Press("printUsedButton");
    const QStringList pages = PdfPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Seite 1")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Tbre")));
    // Only the header and column titles are printed: no record row, so no mode text either.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Gleichsp.")));
    EXPECT_EQ(dialogs.Shown.size(), 1u); // the print dialog, and no message
}

TEST_F(PrintingTest, OnlyThePagesAskedForArePrinted)
{
    OpenWindow();
    Rec(255).Name = "Ende";
    // Each case gives the page range entered in the print dialog and the page numbers expected in
    // the PDF.
    const struct {
        int From;
        int To;
        std::vector<int> Pages; // the page numbers printed
    } cases[] = {
        { 1, 1, { 1 } }, { 2, 3, { 2, 3 } }, { 5, 9, { 5, 6 } }, // the printout has six pages on A4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.From);
        dialogs.Clear();
        dialogs.PrintAnswers = { true };
        dialogs.PdfFile = pdf;
        dialogs.PrintFrom = c.From;
        dialogs.PrintTo = c.To;
        Press("printAllButton");
        EXPECT_EQ(dialogs.Shown.size(), 1u); // no message
        const QStringList pages = PdfPages();
        // The requested range is clipped to the six pages the printout has, so 5 to 9 yields pages
        // 5 and 6.
        ASSERT_EQ(pages.size(), static_cast<int>(c.Pages.size()));
        for (std::size_t i = 0; i < c.Pages.size(); ++i)
            EXPECT_TRUE(pages[static_cast<int>(i)].contains(QStringLiteral(" Seite %1\n").arg(c.Pages[i]))) << i;
    }
    // The PDF still holds the last case's output, pages 5 and 6, so its final page carries record
    // 255.
    EXPECT_TRUE(PdfPages().back().contains(QStringLiteral("\n 255 Ende Gleichsp.")));

    // A range beyond the printout prints nothing, and says so.
    QFile::remove(pdf);
    dialogs.Clear();
    dialogs.PrintAnswers = { true };
    // Pages 7 and 8 lie wholly beyond the sixth and last page.
    dialogs.PrintFrom = 7;
    dialogs.PrintTo = 8;
    Press("printAllButton");
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[1].Text, RecordsNotPrintedText());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintingTest, WithoutAPrinterThePdfIsProposedInTheWorkingFolder)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer, which the dialog proposes instead";
    // The working folder is restored right after the press, before any assertion can end the test
    // early and leave it changed.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    OpenWindow();
    // The dialog is cancelled; only the file name it was preset with is checked.
    dialogs.PrintAnswers = { false };
    Press("printAllButton");
    QDir::setCurrent(before);
    ASSERT_FALSE(dialogs.Shown.empty());
    // The proposal is an absolute path, "Tfz-Daten.pdf" inside the working folder.
    EXPECT_EQ(dialogs.Shown[0].Preset, QDir(dir.path()).absoluteFilePath(QStringLiteral("Tfz-Daten.pdf")));
}

TEST_F(PrintingTest, NothingPrintedIsReported)
{
    const struct {
        const char* What;
        bool Confirmed;
        QString File;
    } cases[] = {
        { "dialog cancelled", false, {} },
        // The PDF cannot be created: the job cannot start.
        { "job cannot start", true, QStringLiteral("fehlt/out.pdf") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        OpenWindow();
        dialogs.Clear();
        dialogs.PrintAnswers = { c.Confirmed };
        dialogs.PdfFile = dir.filePath(c.File);
        Press("printAllButton");
        ASSERT_EQ(dialogs.Shown.size(), 2u);
        EXPECT_EQ(dialogs.Shown[1].Kind, QStringLiteral("message"));
        EXPECT_EQ(dialogs.Shown[1].Title, QStringLiteral("Warnung"));
        EXPECT_EQ(dialogs.Shown[1].Text, RecordsNotPrintedText());
        // In both cases no file at all is left behind in the folder.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

// Links, pipes and owners: POSIX only.
#ifndef _WIN32
TEST_F(PrintingTest, APdfIsSavedLikeEveryOtherFile)
{
    // Through the user's own link (to a file that does not exist yet) the
    // linked file is written and the link stays.
    const QString real = dir.filePath(QStringLiteral("echt.pdf"));
    // pdf becomes a symbolic link pointing at real, which does not exist yet.
    ASSERT_TRUE(QFile::link(real, pdf));
    OpenWindow();
    dialogs.PrintAnswers = { true };
    dialogs.PdfFile = pdf;
    Press("printUsedButton");
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    // The link is still a link after printing, and PdfPages reads the output through it.
    EXPECT_TRUE(QFileInfo(pdf).isSymLink());
    EXPECT_EQ(PdfPages().size(), 1);

    // A named pipe in the PDF's place: refused at once (Qt alone would wait
    // for a reader for ever), and another user's link in a shared sticky
    // folder: not followed.
    const QString pipe = dir.filePath(QStringLiteral("pipe.pdf"));
    // mkfifo creates a named pipe that only the owner can read and write.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::vector<QString> refused { pipe };
    const QString shared = dir.filePath(QStringLiteral("geteilt"));
    const QString victim = dir.filePath(QStringLiteral("bashrc"));
    // Only root may hand a link to another owner with lchown, so the shared-folder case is added
    // only when the test runs as root.
    if (geteuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(shared));
        // Mode 01777 makes the folder writable by all users and sets the sticky bit, like a shared
        // temporary folder.
        ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alt\n");
        file.close();
        const QString link = shared + QStringLiteral("/Tfz-Daten.pdf");
        ASSERT_TRUE(QFile::link(victim, link));
        // Owner 4321 makes the link belong to a different user from the one running the test,
        // which is the case that must not be followed.
        ASSERT_EQ(lchown(QFile::encodeName(link).constData(), 4321, 4321), 0);
        refused.push_back(link);
    }
    for (const QString& target : refused) {
        SCOPED_TRACE(target.toStdString());
        dialogs.Clear();
        dialogs.PrintAnswers = { true };
        dialogs.PdfFile = target;
        Press("printUsedButton");
        ASSERT_EQ(dialogs.Shown.size(), 2u);
        EXPECT_EQ(dialogs.Shown[1].Text, RecordsNotPrintedText());
    }
    // The pipe still exists and is not a regular file, so printing did not replace it.
    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    if (geteuid() == 0) {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("alt\n"));
        // The shared folder holds nothing but the link, and the linked file keeps its old content,
        // so nothing was written through the link or beside it.
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1);
    }
}
#endif

} // namespace
} // namespace tvx::test

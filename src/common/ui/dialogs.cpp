#include "dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace tvx {

namespace {

// Between a notice and the window beside which it stands.
constexpr int NoticeGap = 10;

// "Tfz-Datei (*.tfz)|*.tfz" -> "Tfz-Datei (*.tfz)", the form Qt's dialogs take.
QString QtFilter(const QString& filter)
{
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    const QString description = filter.left(bar);
    const QString pattern = filter.mid(bar + 1);
    return description.contains(pattern) ? description
                                         : description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

Answer ToAnswer(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return Answer::Cancel;
    }
}

} // namespace

QMessageBox::Icon MessageIcon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        break;
    }
    return QMessageBox::Warning;
}

void QtDialogs::Message(QWidget* parent, const MessageTitle& title, const QString& text)
{
    QMessageBox box(MessageIcon(title.Kind), title.ToQString(), text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::Notify(QWidget* parent, const MessageTitle& title, const QString& text)
{
    // Several ends at once make one message, not a pile of boxes to clear.
    if (notice_ && notice_->isVisible() && notice_->windowTitle() == title.ToQString()) {
        notice_->setText(notice_->text() + QStringLiteral("\n\n") + text);
        notice_->adjustSize();
        return;
    }
    auto* box = new QMessageBox(MessageIcon(title.Kind), title.ToQString(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: Close all and Esc stay within reach. Not activated: keys
    // held back by a transfer, or typed just now, go to the window the user
    // works in, not to this box; it closes only when the user turns to it.
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    // Beside the window it belongs to, not over it: centred on the start
    // window, it covered "Alle Bildschirm-Fahrregler schließen".
    if (parent && parent->isVisible()) {
        box->adjustSize();
        const QRect frame = parent->window()->frameGeometry();
        const QScreen* screen = parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        QPoint at(frame.right() + NoticeGap, frame.top());
        if (room.isValid() && at.x() + box->width() > room.right())
            at.setX(std::max(room.left(), frame.left() - box->width() - NoticeGap));
        box->move(at);
    }
    box->show();
    notice_ = box;
}

Answer QtDialogs::AskYesNo(QWidget* parent, const MessageTitle& title, const QString& text)
{
    // Qt would take Esc and the close box for "No", and "No" may discard the
    // user's work; here they answer Cancel, which leaves everything as it is.
    QMessageBox box(QMessageBox::Question, title.ToQString(), text, QMessageBox::NoButton, parent);
    QAbstractButton* yes = box.addButton(QMessageBox::Yes);
    QAbstractButton* no = box.addButton(QMessageBox::No);
    QAbstractButton* escape = box.addButton(QMessageBox::Cancel);
    escape->hide();
    box.setEscapeButton(escape);
    box.setDefaultButton(qobject_cast<QPushButton*>(yes));
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return Answer::Cancel;
}

Answer QtDialogs::AskYesNoCancel(QWidget* parent, const MessageTitle& title, const QString& text)
{
    return ToAnswer(QMessageBox::question(
        parent, title.ToQString(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes));
}

std::optional<QString> QtDialogs::GetText(
    QWidget* parent, const QString& title, const QString& prompt, const QString& preset)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(preset);
    dialog.setInputMode(QInputDialog::TextInput);
    // Small and centred on the screen rather than on the window behind it.
    dialog.adjustSize();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, preset, QtFilter(filter));
}

QString QtDialogs::OpenFileNameOfTypes(
    QWidget* parent, const QString& title, const QString& preset, const QStringList& filters)
{
    QStringList qtFilters;
    for (const QString& filter : filters)
        qtFilters.push_back(QtFilter(filter));
    return QFileDialog::getOpenFileName(parent, title, preset, qtFilters.join(QStringLiteral(";;")));
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter)
{
    // No extension added and no overwrite question: the file is replaced as chosen.
    return QFileDialog::getSaveFileName(
        parent, title, preset, QtFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
}

bool QtDialogs::Print(QWidget* parent, QPrinter& printer)
{
#ifdef Q_OS_WIN
    // Windows' print dialog has nothing to offer without a printer (a
    // machine without "Microsoft Print to PDF", or Wine); the printout then
    // becomes a PDF file, as Qt's own dialog offers it elsewhere.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        const QString preset = printer.outputFileName().isEmpty() ? printer.docName() + QStringLiteral(".pdf")
                                                                  : printer.outputFileName();
        const QString file = SaveFileName(
            parent, QStringLiteral("Als PDF-Datei drucken"), preset, QStringLiteral("PDF-Datei (*.pdf)|*.pdf"));
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }
#endif
    // The dialog offers a page range ("Seiten von ... bis ..."), which the
    // printout honours; selection and current page mean nothing here.
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tvx

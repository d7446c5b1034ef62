// Every message box, input dialog, file dialog and print dialog of both
// programs goes through this seam, so that tests can answer the prompts and
// read each message shown.
#pragma once

#include "messages.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class QPrinter;

namespace tvx {

enum class Answer { Ok, Yes, No, Cancel };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Modal message with one OK button.
    virtual void Message(QWidget* parent, const MessageTitle& title, const QString& text) = 0;
    // The same message, but the call returns at once and the box stands in
    // nobody's way: it is not modal, does not take the keyboard (a key typed
    // before it appeared never answers it), and what further arrives while
    // it is open is added to it. For news that arrives in the middle of other
    // work (a throttle window that ended), which must not wait for the user,
    // nor make that work wait, nor keep the user from stopping the trains.
    virtual void Notify(QWidget* parent, const MessageTitle& title, const QString& text) = 0;
    // Yes or No; Esc and the close box answer Cancel (neither).
    virtual Answer AskYesNo(QWidget* parent, const MessageTitle& title, const QString& text) = 0;
    // Yes, No or Cancel (Esc and the close box answer Cancel).
    virtual Answer AskYesNoCancel(QWidget* parent, const MessageTitle& title, const QString& text) = 0;
    // One-line text input; no value when the user cancels.
    virtual std::optional<QString> GetText(
        QWidget* parent, const QString& title, const QString& prompt, const QString& preset)
        = 0;
    // File dialogs; an empty result means cancelled. filter is "Description|*.ext".
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter)
        = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter)
        = 0;
    // An open dialog offering several file types, the first chosen at the
    // start; each is "Description|*.a *.b". Without an own way to offer
    // them, only the first.
    virtual QString OpenFileNameOfTypes(
        QWidget* parent, const QString& title, const QString& preset, const QStringList& filters)
    {
        return OpenFileName(parent, title, preset, filters.value(0));
    }
    // The platform's print dialog: chooses the printer (or a PDF file) and
    // sets it up; false when cancelled.
    virtual bool Print(QWidget* parent, QPrinter& printer) = 0;
};

// The icon a message box shows for a kind of message.
QMessageBox::Icon MessageIcon(MessageKind kind);

// The dialogs users see.
class QtDialogs final : public Dialogs {
public:
    void Message(QWidget* parent, const MessageTitle& title, const QString& text) override;
    void Notify(QWidget* parent, const MessageTitle& title, const QString& text) override;
    Answer AskYesNo(QWidget* parent, const MessageTitle& title, const QString& text) override;
    Answer AskYesNoCancel(QWidget* parent, const MessageTitle& title, const QString& text) override;
    std::optional<QString> GetText(
        QWidget* parent, const QString& title, const QString& prompt, const QString& preset) override;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter) override;
    QString OpenFileNameOfTypes(
        QWidget* parent, const QString& title, const QString& preset, const QStringList& filters) override;
    bool Print(QWidget* parent, QPrinter& printer) override;

    // The open notice, while it is open (for tests).
    QMessageBox* OpenNotice() const { return notice_; }

private:
    QPointer<QMessageBox> notice_;
};

} // namespace tvx

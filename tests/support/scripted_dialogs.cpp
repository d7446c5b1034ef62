/*
 * Implements the scripted dialog seam. Each dialog call first goes through Record, which appends a
 * ShownDialog to Shown and calls OnShow. The call then takes its answer from the front of its
 * queue: Answers for both question kinds, Texts for the text prompt, FileNames shared by open and
 * save, and PrintAnswers for print. Tests must therefore queue entries in the order the code asks.
 */
#include "scripted_dialogs.h"

#include <QPrinter>

namespace tvx {

// Appending before OnShow runs lets the callback already find this dialog at the back of Shown.
void ScriptedDialogs::Record(const ShownDialog& d)
{
    Shown.push_back(d);
    if (OnShow)
        OnShow(d);
}

QStringList ScriptedDialogs::MessageTexts() const
{
    QStringList texts;
    for (const auto& d : Shown)
        texts << d.Text;
    return texts;
}

void ScriptedDialogs::Message(QWidget*, const MessageTitle& title, const QString& text)
{
    Record({ QStringLiteral("message"), title.ToQString(), text, {}, {} });
}

void ScriptedDialogs::Notify(QWidget*, const MessageTitle& title, const QString& text)
{
    Record({ QStringLiteral("notice"), title.ToQString(), text, {}, {} });
}

// An empty queue answers No; a queued Yes or Cancel passes through, and any other queued answer
// turns into No.
Answer ScriptedDialogs::AskYesNo(QWidget*, const MessageTitle& title, const QString& text)
{
    Record({ QStringLiteral("yesno"), title.ToQString(), text, {}, {} });
    if (Answers.empty())
        return Answer::No;
    const Answer a = Answers.front();
    Answers.pop_front();
    return a == Answer::Yes || a == Answer::Cancel ? a : Answer::No;
}

// Unlike AskYesNo, an empty queue gives Cancel, and a queued answer is returned unchanged.
Answer ScriptedDialogs::AskYesNoCancel(QWidget*, const MessageTitle& title, const QString& text)
{
    Record({ QStringLiteral("yesnocancel"), title.ToQString(), text, {}, {} });
    if (Answers.empty())
        return Answer::Cancel;
    const Answer a = Answers.front();
    Answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::GetText(
    QWidget*, const QString& title, const QString& prompt, const QString& preset)
{
    Record({ QStringLiteral("text"), title, prompt, preset, {} });
    if (Texts.empty())
        return std::nullopt;
    // A queued nullopt stands for a cancelled prompt; it is still consumed, so the next prompt
    // gets the next entry.
    const bool confirmed = Texts.front().has_value();
    const QString text = confirmed ? *Texts.front() : QString();
    Texts.pop_front();
    if (!confirmed)
        return std::nullopt;
    return text;
}

QString ScriptedDialogs::OpenFileName(QWidget*, const QString& title, const QString& preset, const QString& filter)
{
    Record({ QStringLiteral("open"), title, {}, preset, filter });
    if (FileNames.empty())
        return {};
    QString f = FileNames.front();
    FileNames.pop_front();
    return f;
}

QString ScriptedDialogs::OpenFileNameOfTypes(
    QWidget* parent, const QString& title, const QString& preset, const QStringList& filters)
{
    // Only the first type is recorded as Filter; e.g. filters {A, B, C} give Filter A and
    // MoreFilters {B, C}, and an empty list gives an empty Filter.
    MoreFilters = filters.mid(1);
    return OpenFileName(parent, title, preset, filters.value(0));
}

QString ScriptedDialogs::SaveFileName(QWidget*, const QString& title, const QString& preset, const QString& filter)
{
    Record({ QStringLiteral("save"), title, {}, preset, filter });
    if (FileNames.empty())
        return {};
    QString f = FileNames.front();
    FileNames.pop_front();
    return f;
}

bool ScriptedDialogs::Print(QWidget*, QPrinter& printer)
{
    // The file the dialog would propose is kept as the preset.
    Record({ QStringLiteral("print"), {}, {}, printer.outputFileName(), {} });
    if (PrintAnswers.empty())
        return false;
    const bool a = PrintAnswers.front();
    PrintAnswers.pop_front();
    if (a && !PdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PdfFile);
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    // PrintFrom above zero switches to a page range ending at PrintTo; 0 keeps all pages.
    if (a && PrintFrom > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(PrintFrom, PrintTo);
    }
    return a;
}

} // namespace tvx

// Dialog seam for tests: records every dialog shown and answers from a queue.
#pragma once

#include "dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tvx {

struct ShownDialog {
    QString Kind; // "message", "notice", "yesno", "yesnocancel", "text", "open", "save", "print"
    QString Title;
    QString Text; // message text or prompt
    QString Preset;
    QString Filter;
};

class ScriptedDialogs final : public Dialogs {
public:
    // Answers used in order; when a queue is empty: messages just return,
    // questions answer No, text and file dialogs are cancelled, print is cancelled.
    std::deque<Answer> Answers;
    std::deque<std::optional<QString>> Texts;
    std::deque<QString> FileNames;
    std::deque<bool> PrintAnswers;
    // The printer a confirmed print dialog chooses: PDF on A4 into this file
    // (when set; otherwise the printer stays as it came).
    QString PdfFile;
    // The pages a confirmed print dialog asks for ("Seiten von ... bis ...");
    // 0, 0: all pages.
    int PrintFrom = 0;
    int PrintTo = 0;
    // Called while a message is "shown", for tests that look at the windows then.
    std::function<void(const ShownDialog&)> OnShow;

    std::vector<ShownDialog> Shown;
    // The file types the last open dialog offered after its Filter.
    QStringList MoreFilters;

    // Texts of the messages shown, in order.
    QStringList MessageTexts() const;
    void Clear() { Shown.clear(); }

    void Message(QWidget* parent, const MessageTitle& title, const QString& text) override;
    // Recorded as kind "notice".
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

private:
    void Record(const ShownDialog& d);
};

} // namespace tvx

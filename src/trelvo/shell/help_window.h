// "Trelvo Hilfe": the topic tree and the text of the chosen topic from
// "Help.txt". Not modal: it stays open beside the other windows until its
// own close button is pressed. It has no event loop of its own; whichever
// loop runs (start, connect, management, editor) delivers its clicks.
#pragma once

#include "open_mark.h"
#include "trelvo_state.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <vector>

class QPlainTextEdit;
class QTreeWidgetItem;

namespace tvx {

class TopicTree;

class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* WindowTitle = "Trelvo Hilfe";

    explicit HelpWindow(TrelvoState& state, QWidget* parent = nullptr);

    // Expands and selects each topic in turn; the last stays selected and
    // the nodes expanded before stay expanded.
    void ChooseTopics(const std::vector<int>& topics);
    // Fills the pane with the selected topic's section of the help text.
    void ShowHelpTopic();

    // Position in the topic table; -1 when none is selected.
    int SelectedTopic() const;
    QTreeWidgetItem* Topic(int position) const { return topics_.at(static_cast<std::size_t>(position)); }
    TopicTree* Tree() const { return tree_; }
    QPlainTextEdit* Pane() const { return pane_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();

    TrelvoState& state_;
    OpenMark open_;
    TopicTree* tree_ = nullptr;
    QPlainTextEdit* pane_ = nullptr;
    std::vector<QTreeWidgetItem*> topics_; // by position in the topic table
    bool choosing_ = false;
};

// Keeps the one help window of the program.
class HelpDesk {
public:
    explicit HelpDesk(TrelvoState& state);
    ~HelpDesk();
    HelpDesk(const HelpDesk&) = delete;
    HelpDesk& operator=(const HelpDesk&) = delete;

    // The "Hilfe" buttons: creates the window and reads the help file, or
    // brings the open window to the front without reading again; then opens
    // the topic of the innermost open window.
    void OpenHelp();

    // Null while the help window is closed.
    HelpWindow* Window() const { return window_; }
    // "Help.txt" in the Assets folder unless set (tests).
    void SetHelpFile(const std::filesystem::path& path) { helpFile_ = path; }

private:
    std::filesystem::path HelpFile() const;

    TrelvoState& state_;
    QPointer<HelpWindow> window_;
    std::filesystem::path helpFile_;
};

} // namespace tvx

/*
 * Checks the help window that the start window opens: its layout, the structure of its topic tree,
 * which topic it selects for the innermost open window, and when it is reused or built anew. The
 * fixture writes a help file whose section j reads "Abschnitt j" into the work directory and hands
 * it to the start window's help object before showing the start window. Help() always goes through
 * that object, so it is null when no help window exists. PaneText and Shown dereference that
 * result, so they need an open help window. The helpers click buttons by object name and tree
 * items by their on-screen rectangle.
 */
#include "help_window.h"

#include "assets.h"
#include "connect_window.h"
#include "management_window.h"
#include "named_controls.h"
#include "picture_button.h"
#include "start_window.h"
#include "text_file.h"
#include "throttle_test_fixture.h"
#include "topic_tree.h"
#include "vehicle_editor.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tvx {
namespace {

// Returns the first visible top-level widget of type T, or null. Hidden or already closed windows
// of the same type are skipped.
template <typename T> T* TopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// A help file whose section j reads "Abschnitt j".
std::string HelpFile(const char* firstLine)
{
    // The first line is section 0. Each further topic adds HelpMarker and then its text, so j = 1
    // adds HelpMarker followed by "Abschnitt 1", giving HelpTopicCount sections in all.
    std::vector<std::string> lines { firstLine };
    for (int j = 1; j < HelpTopicCount; ++j) {
        lines.push_back(HelpMarker);
        lines.push_back("Abschnitt " + std::to_string(j));
    }
    return JoinCrLf(lines);
}

class HelpWindowTest : public ThrottleTest {
protected:
    void SetUp() override
    {
        ThrottleTest::SetUp();
        helpPath_ = state_->WorkDir / "Help.txt";
        WriteHelp("Abschnitt 0");
        start_ = std::make_unique<StartWindow>(*state_, dialogs_);
        // The help file is set before the start window is shown, so the first Hilfe in any test
        // reads this file.
        start_->Help().SetHelpFile(helpPath_);
        start_->ShowAtStartPos();
    }

    void TearDown() override
    {
        // Closes every visible top-level window except the start window and help windows. start_
        // is reset before the base TearDown runs.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != start_.get() && w->isVisible() && !qobject_cast<HelpWindow*>(w))
                w->close();
        }
        start_.reset();
        ThrottleTest::TearDown();
    }

    // A failed write ends only this helper, not the calling test, because ASSERT in a void
    // function just returns from it.
    void WriteHelp(const char* firstLine) { ASSERT_TRUE(WriteFileAtomically(helpPath_, HelpFile(firstLine))); }

    // Buttons are found by object name. As with WriteHelp, a missing button's fatal assertion
    // returns from this helper only.
    static void ClickButton(QWidget* window, const char* name)
    {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    HelpWindow* Help() const { return start_->Help().Window(); }
    QString PaneText() const { return Help()->Pane()->toPlainText(); }

    // The item is scrolled into view first so that its visualItemRect lies inside the viewport.
    // The click then goes through the viewport at the centre of that rectangle, as a real mouse
    // click would.
    void ClickTopic(int topic) const
    {
        QTreeWidget* tree = Help()->Tree();
        tree->scrollToItem(Help()->Topic(topic));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(Help()->Topic(topic)).center());
    }

    // The selected topic and the expanded window nodes.
    std::pair<int, std::vector<int>> Shown() const
    {
        std::vector<int> expanded;
        for (int t = 0; t < HelpTopicCount; ++t) {
            if (Help()->Topic(t)->isExpanded())
                expanded.push_back(t);
        }
        return { Help()->SelectedTopic(), expanded };
    }

    std::filesystem::path helpPath_;
    std::unique_ptr<StartWindow> start_;
};

using Expanded = std::vector<int>;

TEST_F(HelpWindowTest, OpensFromTheStartWindowAsLaidOut)
{
    // With the start window recorded at (70, 40), the help window is expected at (170, 140), that
    // is, 100 pixels right of and below it.
    state_->StartWindowPos = { 70, 40 };
    ClickButton(start_.get(), "helpButton");
    HelpWindow* help = Help();
    ASSERT_TRUE(help);
    EXPECT_TRUE(state_->HelpWindowOpen);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Trelvo Hilfe"));
    EXPECT_EQ(help->pos(), QPoint(170, 140));
    EXPECT_EQ(help->size(), QSize(680, 460));
    EXPECT_EQ(help->minimumSize(), help->maximumSize()) << "not resizable";
    EXPECT_EQ(help->windowType(), Qt::Tool);
    EXPECT_FALSE(help->windowFlags() & Qt::WindowCloseButtonHint) << "no close box";

    auto* heading = help->findChild<QLabel*>(QStringLiteral("heading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), QStringLiteral("Trelvo 1.11  Hilfe"));
    EXPECT_EQ(heading->geometry(), QRect(10, 10, 250, 20));
    EXPECT_EQ(heading->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(heading->font().pointSize(), 11);
    EXPECT_TRUE(heading->font().bold());

    auto* close = help->findChild<PictureButton*>(QStringLiteral("closeButton"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->geometry(), QRect(645, 10, 25, 25));
    EXPECT_EQ(close->toolTip(), QString::fromUtf8("Hilfe schließen"));
    EXPECT_EQ(close->Picture().toImage(), Picture(QStringLiteral("Datei_beenden.bmp")).toImage());
    EXPECT_FALSE(close->Picture().isNull());

    test::ExpectNamedControls(help);
    EXPECT_EQ(help->Tree()->geometry(), QRect(10, 50, 270, 400));
    EXPECT_EQ(help->Pane()->geometry(), QRect(280, 50, 390, 400));
    EXPECT_TRUE(help->Pane()->isReadOnly());
    EXPECT_EQ(help->Pane()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(help->Pane()->font().pointSize(), 8);

    // 49 topics with their pictures, window nodes at the root.
    EXPECT_EQ(help->Tree()->topLevelItemCount(), 7);
    // These are the seven root nodes. The loop checks that each topic is a root exactly when it is
    // listed here, and that every topic has an icon. Topic 42, for example, hangs under node 33.
    const std::vector<int> nodes { 0, 4, 9, 29, 33, 43, 48 };
    for (int t = 0; t < HelpTopicCount; ++t) {
        QTreeWidgetItem* item = help->Topic(t);
        const bool node = std::find(nodes.begin(), nodes.end(), t) != nodes.end();
        EXPECT_EQ(item->parent() == nullptr, node) << t;
        EXPECT_FALSE(item->icon(0).isNull()) << t;
    }
    EXPECT_EQ(help->Topic(15)->text(0), QString::fromUtf8("Alle 255 Datesätze drucken"));
    EXPECT_EQ(help->Topic(44)->text(0), QStringLiteral("Standardwerte setzen"));
    EXPECT_EQ(help->Topic(48)->text(0), QString::fromUtf8("Über Trelvo"));
    EXPECT_EQ(help->Topic(42)->parent(), help->Topic(33));

    EXPECT_EQ(Shown(), std::make_pair(0, Expanded { 0 }));
    // The pane shows a line holding a single space, then the section indented by three spaces.
    EXPECT_EQ(PaneText(), QStringLiteral(" \n   Abschnitt 0"));

    // A click on a topic shows its section; the last one is the program's.
    ClickTopic(48);
    EXPECT_EQ(PaneText(), QStringLiteral(" \n   Abschnitt 48")) << "without the empty entries after the file's end";
}

// Hilfe opens on the innermost open window, with the nodes of the windows
// around it expanded too.
TEST_F(HelpWindowTest, TopicOfTheInnermostWindow)
{
    ClickButton(start_.get(), "connectButton");
    auto* connectWindow = TopLevel<ConnectWindow>();
    ASSERT_TRUE(connectWindow);
    ClickButton(connectWindow, "helpButton");
    // From the connect window, topic 4 is selected with nodes 0 and 4 expanded. Opening from the
    // management window then adds node 9 without collapsing the others.
    EXPECT_EQ(Shown(), std::make_pair(4, Expanded { 0, 4 }));
    EXPECT_EQ(PaneText(), QStringLiteral(" \n   Abschnitt 4"));
    connectWindow->close();

    ClickButton(start_.get(), "manageButton");
    auto* management = TopLevel<ManagementWindow>();
    ASSERT_TRUE(management);
    ClickButton(management, "helpButton");
    EXPECT_EQ(Shown(), std::make_pair(9, Expanded { 0, 4, 9 })) << "nodes expanded before stay expanded";
    EXPECT_EQ(PaneText(), QStringLiteral(" \n   Abschnitt 9"));

    // From the editor, whose loop serves the help window as long as it runs.
    bool ranInEditor = false;
    // Queued before the click on editButton. The ranInEditor check after that click shows the
    // lambda ran while the editor was open. A failing ASSERT inside the lambda returns only from
    // the lambda, and ranInEditor then stays false if the editor was not found.
    QTimer::singleShot(0, [&] {
        VehicleEditor* editor = TopLevel<VehicleEditor>();
        ASSERT_TRUE(editor);
        ranInEditor = true;
        auto* helpButton = editor->findChild<QPushButton*>(QStringLiteral("helpButton"));
        ASSERT_TRUE(helpButton);
        EXPECT_TRUE(helpButton->isVisible());
        QTest::mouseClick(helpButton, Qt::LeftButton);
        EXPECT_EQ(Shown().first, 43);
        EXPECT_EQ(PaneText(), QStringLiteral(" \n   Abschnitt 43"));
        EXPECT_TRUE(Help()->isEnabled());

        // The tree still answers while the editor is open.
        ClickTopic(46);
        EXPECT_EQ(PaneText(), QStringLiteral(" \n   Abschnitt 46"));
        editor->close();
    });
    ClickButton(management, "editButton");
    EXPECT_TRUE(ranInEditor);
    // Closing the editor from inside the lambda is what lets the editButton click finish, and it
    // clears the editor flag.
    EXPECT_FALSE(state_->EditorWindowOpen);

    // Back in the management window, Hilfe shows its topic again.
    ClickButton(management, "helpButton");
    EXPECT_EQ(Shown().first, 9);
    management->close();
    EXPECT_FALSE(state_->ManagementWindowOpen);
    EXPECT_TRUE(state_->HelpWindowOpen) << "the help stays open while windows close around it";
}

TEST_F(HelpWindowTest, SecondHilfeBringsTheWindowForwardWithoutReading)
{
    ClickButton(start_.get(), "helpButton");
    // QPointer becomes null once the window object is destroyed, which the test uses below to
    // prove the close deleted it.
    QPointer<HelpWindow> first = Help();
    ASSERT_TRUE(first);
    ClickTopic(2);
    EXPECT_EQ(Shown().first, 2);

    // The file is rewritten before the second Hilfe. The pane keeping "Abschnitt 0" then shows
    // that the open window did not read the file again.
    WriteHelp("Neu 0");
    ClickButton(start_.get(), "helpButton");
    EXPECT_EQ(Help(), first.data()) << "the same window";
    EXPECT_EQ(Shown().first, 0) << "the topic is chosen again";
    EXPECT_EQ(PaneText(), QStringLiteral(" \n   Abschnitt 0")) << "the file is not read again";

    // The close button ends it; the next Hilfe creates and reads anew.
    ClickButton(Help(), "closeButton");
    EXPECT_FALSE(state_->HelpWindowOpen);
    // Delivers pending deferred deletions. Only after this is the closed window expected to be
    // gone, as both the QPointer check and Help() confirm.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(Help());
    ClickButton(start_.get(), "helpButton");
    ASSERT_TRUE(Help());
    // A new window reads the rewritten file.
    EXPECT_EQ(PaneText(), QStringLiteral(" \n   Neu 0"));

    // A help file that has gone keeps the text read before.
    std::filesystem::remove(helpPath_);
    // After this close, the next Hilfe builds a new window while the file is missing.
    ClickButton(Help(), "closeButton");
    ClickButton(start_.get(), "helpButton");
    EXPECT_EQ(PaneText(), QStringLiteral(" \n   Neu 0"));
}

} // namespace
} // namespace tvx

#include "dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tvx {
namespace {

// The icon the message box really shows, read while it is up.
QMessageBox::Icon ShownIcon(const MessageTitle& title)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            icon = box->icon();
            box->accept();
        }
    });
    QtDialogs dialogs;
    dialogs.Message(nullptr, title, QStringLiteral("Text"));
    return icon;
}

TEST(MessageIcon, FollowsTheKindOfTheTitle)
{
    const struct {
        MessageTitle Title;
        QMessageBox::Icon Icon;
    } cases[] = { { InformationTitle, QMessageBox::Information }, { WarningTitle, QMessageBox::Warning },
        { AlertTitle, QMessageBox::Warning }, { ErrorTitle, QMessageBox::Critical } };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageIcon(c.Title.Kind), c.Icon) << c.Title.Text;
        EXPECT_EQ(ShownIcon(c.Title), c.Icon) << c.Title.Text;
    }
}

TEST(MessageIcon, TitlesReadAsTheUserSeesThem)
{
    EXPECT_EQ(InformationTitle.ToQString(), QStringLiteral("Meldung"));
    EXPECT_EQ(WarningTitle.ToQString(), QStringLiteral("Warnung"));
    EXPECT_EQ(AlertTitle.ToQString(), QStringLiteral("Warnung!"));
    EXPECT_EQ(ErrorTitle.ToQString(), QStringLiteral("Fehler!"));
}

// A warning that arrives in the middle of other work stands in nobody's way:
// not modal, not taking the keys, and one box for what comes meanwhile.
// "No" may discard the user's work (the question when the management window
// closes), so Esc and the close box must answer neither Yes nor No.
TEST(YesNoQuestion, EscAndTheCloseBoxAnswerNeither)
{
    const std::function<void(QMessageBox*)> actions[] = {
        [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
        [](QMessageBox* box) { box->close(); },
    };
    for (const auto& act : actions) {
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                act(box);
        });
        QtDialogs dialogs;
        EXPECT_EQ(dialogs.AskYesNo(nullptr, WarningTitle, QStringLiteral("Speichern?")), Answer::Cancel);
    }
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Return);
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.AskYesNo(nullptr, WarningTitle, QStringLiteral("Speichern?")), Answer::Yes)
        << "Yes is the default";
}

TEST(Notice, NeitherBlocksNorTakesTheKeysAndGathersWhatComesWhileOpen)
{
    QWidget work;
    auto* button = new QPushButton(QStringLiteral("Alle schließen"), &work);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    work.show();
    work.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&work));

    QtDialogs dialogs;
    dialogs.Notify(&work, WarningTitle, QStringLiteral("Erste"));
    dialogs.Notify(&work, WarningTitle, QStringLiteral("Zweite"));
    QMessageBox* box = dialogs.OpenNotice();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(box->text(), QStringLiteral("Erste\n\nZweite"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The window behind it works on, and a key meant for it does not answer the box.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &work, Qt::Key_Return);
    EXPECT_TRUE(box->isVisible());

    // Once answered, the next warning is a box of its own.
    box->accept();
    QTRY_VERIFY(!dialogs.OpenNotice());
    dialogs.Notify(&work, WarningTitle, QStringLiteral("Dritte"));
    ASSERT_TRUE(dialogs.OpenNotice());
    EXPECT_EQ(dialogs.OpenNotice()->text(), QStringLiteral("Dritte"));
    dialogs.OpenNotice()->accept();
}

} // namespace
} // namespace tvx

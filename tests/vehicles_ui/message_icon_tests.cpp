#include "dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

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

} // namespace
} // namespace tvx

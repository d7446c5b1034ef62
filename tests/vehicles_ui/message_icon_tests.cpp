#include "dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace tvx {
namespace {

// The icon the message box really shows, read while it is up.
QMessageBox::Icon ShownIcon(const QString& title)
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

TEST(MessageIcon, FollowsTheTitle)
{
    const struct {
        const char* Title;
        QMessageBox::Icon Icon;
    } cases[] = { { "Meldung", QMessageBox::Information }, { "Warnung", QMessageBox::Warning },
        { "Warnung!", QMessageBox::Warning }, { "Fehler!", QMessageBox::Critical } };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageIcon(QString::fromLatin1(c.Title)), c.Icon) << c.Title;
        EXPECT_EQ(ShownIcon(QString::fromLatin1(c.Title)), c.Icon) << c.Title;
    }
}

} // namespace
} // namespace tvx

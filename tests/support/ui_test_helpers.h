// Small helpers for driving the vehicle windows in widget tests.
#pragma once

#include "assets.h"
#include "picture_button.h"
#include "vehicle_editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tvx::test {

// The child of root with this object name; null when there is none or more than one.
template <typename T = QWidget> T* ByName(QWidget* root, const char* name)
{
    const QList<T*> found = root->findChildren<T*>(QString::fromLatin1(name));
    return found.size() == 1 ? found.front() : nullptr;
}

// Whether button shows the picture file of the asset set (a misspelt file
// name would leave it blank without any message).
inline bool ShowsPicture(QAbstractButton* button, const char* file)
{
    const QPixmap expected = Picture(QString::fromUtf8(file));
    auto* pictureButton = qobject_cast<PictureButton*>(button);
    if (expected.isNull() || !pictureButton || pictureButton->Picture().isNull())
        return false;
    const auto image = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
    return image(pictureButton->Picture()) == image(expected);
}

// One control of a window's control table: found by its object name.
struct ExpectedControl {
    const char* Name;
    const char* Tip;
    QRect Geometry;
    const char* Picture = nullptr; // null: not a picture button
};

// Each control sits at its geometry in Arial 8, carries its tooltip and
// shows its picture.
template <std::size_t N> void ExpectControls(QWidget* root, const ExpectedControl (&controls)[N])
{
    for (const ExpectedControl& c : controls) {
        QWidget* w = ByName(root, c.Name);
        ASSERT_NE(w, nullptr) << c.Name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.Tip)) << c.Name;
        EXPECT_EQ(w->geometry(), c.Geometry) << c.Name;
        EXPECT_EQ(w->font().family(), QStringLiteral("Arial")) << c.Name;
        EXPECT_EQ(w->font().pointSize(), 8) << c.Name;
        if (c.Picture) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            ASSERT_NE(button, nullptr) << c.Name;
            EXPECT_TRUE(ShowsPicture(button, c.Picture)) << c.Name;
        }
    }
}

inline VehicleEditor* OpenEditorWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<VehicleEditor*>(w); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Runs action on the editor once its loop runs, then starts the code that
// opens it. The editor is closed afterwards if the action left it open, so a
// failing test cannot hang; the result says whether the action closed it.
inline bool WhileEditorOpen(const std::function<void(VehicleEditor&)>& action, const std::function<void()>& open)
{
    bool closedByAction = false;
    bool ran = false;
    // A timer of this scope: when no loop ran it, it dies with the captures.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        VehicleEditor* editor = OpenEditorWindow();
        if (!editor)
            return;
        ran = true;
        action(*editor);
        editor = OpenEditorWindow();
        closedByAction = editor == nullptr;
        if (editor)
            editor->close();
    });
    timer.start(0);
    open();
    return ran && closedByAction;
}

} // namespace tvx::test

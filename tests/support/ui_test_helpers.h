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

// The child of root whose tooltip is tip; null when there is none or more than one.
template <typename T = QWidget> T* ByTip(QWidget* root, const QString& tip)
{
    T* found = nullptr;
    for (T* w : root->findChildren<T*>()) {
        if (w->toolTip() != tip)
            continue;
        if (found)
            return nullptr;
        found = w;
    }
    return found;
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

// One control of a window's control table: found by its tooltip.
struct ExpectedControl {
    const char* Tip;
    QRect Geometry;
    const char* Picture = nullptr; // null: not a picture button
};

// Each control sits at its geometry in Arial 8 and shows its picture.
template <std::size_t N> void ExpectControls(QWidget* root, const ExpectedControl (&controls)[N])
{
    for (const ExpectedControl& c : controls) {
        QWidget* w = ByTip(root, QString::fromUtf8(c.Tip));
        ASSERT_NE(w, nullptr) << c.Tip;
        EXPECT_EQ(w->geometry(), c.Geometry) << c.Tip;
        EXPECT_EQ(w->font().family(), QStringLiteral("Arial")) << c.Tip;
        EXPECT_EQ(w->font().pointSize(), 8) << c.Tip;
        if (c.Picture) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            ASSERT_NE(button, nullptr) << c.Tip;
            EXPECT_TRUE(ShowsPicture(button, c.Picture)) << c.Tip;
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

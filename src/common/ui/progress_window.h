// The small progress window of both programs: a bar over the 255 records or
// vehicles of a transfer and, if wanted, a text line under it. It is drawn
// only while a reply is on its way, never between a reply and the next
// request, so that drawing costs the line no time.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace tvx {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // A tool window with a title bar only. barName names the bar; with a
    // labelName the window has the text line (220 x 65), without it only the
    // bar (220 x 40).
    ProgressWindow(
        QWidget* parent, const QString& objectName, const QString& barName, const QString& labelName = QString());

    QProgressBar* Bar() const { return bar_; }
    // Null without the text line.
    QLabel* Label() const { return label_; }

    // Keeps the window above window, which is not its parent.
    void KeepAbove(QWidget* window);
    // Every picture raises the window above the others first.
    void RaiseOnEveryPaint() { raiseOnPaint_ = true; }

    // Only noted: the bar repaints itself at once when its value moves a
    // chunk, and this runs between a reply and the next request.
    void NoteValue(int n);
    // While a reply is on the line: moves the bar and draws about 30
    // pictures a second; the last value (255) is drawn in any case.
    void AwaitingReply();
    // Draws what changed now and lets the window system in; the user's
    // clicks and keys wait.
    void Paint();

private:
    QProgressBar* bar_ = nullptr;
    QLabel* label_ = nullptr;
    QElapsedTimer sincePaint_;
    int value_ = 1; // what the bar is to show
    bool lastValueShown_ = true; // the full bar is drawn even between two regular pictures
    bool raiseOnPaint_ = false;
};

} // namespace tvx

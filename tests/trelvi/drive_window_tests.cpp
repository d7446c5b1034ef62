// The drive window renders the session and forwards input: its controls,
// the keys whichever control has the focus, and the names and edit flows
// with their messages.
#include "control_status.h"
#include "drive_window.h"
#include "named_controls.h"
#include "names_progress_window.h"
#include "paint_count.h"
#include "picture_button.h"
#include "record_commands.h"
#include "scripted_dialogs.h"
#include "scripted_port.h"
#include "test_dir.h"
#include "text_file.h"
#include "throttle_start.h"
#include "ui_test_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::ByName;
using test::WhileEditorOpen;

// Throttle index the fixture selects; status replies also carry it in the low bits of byte 7, so
// every polled reply names this throttle.
constexpr int Index = 2;

// Takes the frame by value so SealFrame changes only the copy; the sealed bytes are what a
// scripted reply hands to the window.
std::vector<std::uint8_t> Bytes(LinkFrame f)
{
    SealFrame(f);
    return { f.begin(), f.end() };
}

// Copies a frame unchanged, for comparing the bytes the window wrote with what a request builder
// returns.
std::vector<std::uint8_t> Frame(const LinkFrame& f)
{
    return { f.begin(), f.end() };
}

// Builds a type-1 status reply: the vehicle in byte 1, the set-point in bytes 2 and 3 (both bars
// follow it), firmware major and minor in bytes 8 and 9, and byte 7 packing Index with the model
// shifted left by 5. For example, model 6 gives 6<<5 | 2 = 194.
std::vector<std::uint8_t> StatusBytes(int vehicle, int setPoint, int model = 0, int major = 1, int minor = 74)
{
    return Bytes(LinkFrame { 1, LowByte(vehicle), LowByte(setPoint), LowByte(setPoint), 0, 0, 120,
        LowByte(Index | (model << 5)), LowByte(major), LowByte(minor), 0 });
}

// The members are built in declaration order, so clock exists before port, and port before
// session, which both use it. The window is declared last, so it is destroyed first, while the
// session it uses still exists.
class DriveWindowTest : public ::testing::Test {
protected:
    TestDir dir;
    FakeClock clock;
    ScriptedPort port { clock };
    ThrottleSession session { port, dir.Path(), clock };
    ScriptedDialogs dialogs;
    std::unique_ptr<DriveWindow> window;

    // The device is named before the window is built so the title can read it. The port is opened
    // first so polls can reach it. Records 1 to RecordCount get names "alt1" and up, which the
    // vehicle list shows one row below their number.
    void SetUp() override
    {
        session.SetThrottleIndex(Index);
        session.Devices()[Index].Name = "Bahnhof";
        session.Devices()[Index].ComPort = 1;
        for (int n = 1; n <= RecordCount; ++n)
            session.Records()[static_cast<std::size_t>(n)].Name = "alt" + std::to_string(n);
        session.OpenPort();
        window = std::make_unique<DriveWindow>(session, dialogs);
        // A fixed default pointer position keeps the window's use of the pointer independent of
        // the real mouse.
        window->SetPointerSource([] { return PointerPos {}; });
        window->move(100, 50);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Appends one reply behind those already queued; the tests queue them in the order the
    // window's requests will use them.
    void Answer(const std::vector<std::uint8_t>& bytes) { port.Replies.push_back({ bytes }); }
    // Queues a status reply and polls at once, so the poll's own request is always one entry in
    // port.Written.
    void Poll(int vehicle, int setPoint, int model = 0, int major = 1, int minor = 74)
    {
        Answer(StatusBytes(vehicle, setPoint, model, major, minor));
        window->PollNow();
    }
    // Looks a child up by object name; the result is null when no child of that type has the name.
    template <typename T = QWidget> T* Named(const char* name)
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Needs at least one written frame, since back() on an empty vector is undefined.
    const std::vector<std::uint8_t>& Last() const { return port.Written.back(); }
    QComboBox* Vehicles() { return Named<QComboBox>("vehicleSelector"); }
};

TEST_F(DriveWindowTest, ControlsSitWhereTheyBelong)
{
    // The window has a fixed size, and its title is the device name set in SetUp.
    EXPECT_EQ(window->size(), QSize(200, 220));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bahnhof"));
    // Each entry gives object name, tool tip and geometry for ExpectControls to check.
    const test::ExpectedControl controls[] = {
        { "throttleSelector", "TVX auswählen", QRect(10, 10, 90, 25) },
        { "vehicleSelector", "Tfz auswählen", QRect(105, 10, 85, 25) },
        { "namesButton", "Tfz-Namen von TVX laden", QRect(140, 40, 25, 25) },
        { "editButton", "Tfz-Daten bearbeiten", QRect(165, 40, 25, 25) },
        { "setPointSlider", "Sollwert einstellen", QRect(2, 135, 196, 20) },
        { "stopButton", "Sofort anhalten", QRect(75, 160, 50, 30) },
    };
    test::ExpectControls(window.get(), controls);
    test::ExpectNamedControls(window.get());
    const struct {
        const char* Name;
        QRect Rect;
        const char* Picture;
    } pictures[] = {
        { "namesButton", QRect(140, 40, 25, 25), "download_name.bmp" },
        { "editButton", QRect(165, 40, 25, 25), "bearbeiten.bmp" },
        { "leftButton", QRect(25, 160, 50, 30), "BuLeft.bmp" },
        { "stopButton", QRect(75, 160, 50, 30), "BuStop.bmp" },
        { "rightButton", QRect(125, 160, 50, 30), "BuRight.bmp" },
    };
    // The pictures are compared as images, pixel by pixel, so the same file loaded twice compares
    // equal.
    for (const auto& p : pictures) {
        auto* button = Named<PictureButton>(p.Name);
        ASSERT_NE(button, nullptr) << p.Name;
        EXPECT_EQ(button->geometry(), p.Rect) << p.Name;
        EXPECT_FALSE(button->Picture().isNull()) << p.Name;
        EXPECT_EQ(button->Picture().toImage(), Picture(QString::fromLatin1(p.Picture)).toImage()) << p.Name;
    }
    // The direction buttons carry no tip until a reply has told the model.
    EXPECT_EQ(Named("leftButton")->toolTip(), QString());
    EXPECT_EQ(Named("rightButton")->toolTip(), QString());

    auto* model = Named<QLabel>("modelLabel");
    EXPECT_EQ(model->geometry(), QRect(10, 40, 65, 30));
    EXPECT_EQ(model->font().pointSize(), 7);
    // Before any reply, the model label holds a single space and the actual value reads "-.--V".
    EXPECT_EQ(model->text(), QStringLiteral(" "));
    EXPECT_EQ(Named("statusPicture")->geometry(), QRect(75, 50, 50, 25));
    EXPECT_EQ(Named<QLabel>("actualText")->text(), QStringLiteral("-.--V"));
    EXPECT_EQ(Named<QLabel>("actualText")->geometry(), QRect(155, 70, 35, 15));
    EXPECT_EQ(Named<QLabel>("setPointText")->geometry(), QRect(155, 121, 35, 14));
    EXPECT_EQ(Named<QLabel>("actualCaption")->text(), QStringLiteral("Istwert"));
    EXPECT_EQ(Named<QLabel>("setPointCaption")->text(), QStringLiteral("Sollwert"));
    EXPECT_EQ(Named("actualBar")->geometry(), QRect(10, 85, 180, 18));
    EXPECT_EQ(Named("setPointBar")->geometry(), QRect(10, 102, 180, 18));
    EXPECT_EQ(Named<QProgressBar>("actualBar")->maximum(), 255);
    // Seventeen throttles, so valid indices run from 0 to 16. StartUpTest refuses 17.
    EXPECT_EQ(Named<QComboBox>("throttleSelector")->count(), 17);
    EXPECT_EQ(Named<QComboBox>("throttleSelector")->currentIndex(), Index);
    // One row per vehicle 1 to 255, so row i shows record i+1. Row 254 is "alt255".
    EXPECT_EQ(Vehicles()->count(), 255);
    EXPECT_EQ(Vehicles()->itemText(254), QStringLiteral("alt255"));
    EXPECT_EQ(Vehicles()->currentIndex(), 0);
}

TEST_F(DriveWindowTest, RendersRepliesAndSetsTipsOnModelChange)
{
    // Vehicle 5, set-point 255, model 6, firmware 2.00. The label shows model and version, 255
    // reads as 12.0V, and the list moves to row 4.
    Poll(5, 255, 6, 2, 0);
    EXPECT_EQ(Named<QLabel>("modelLabel")->text(), QStringLiteral("TVX5100AC  V2.00"));
    EXPECT_EQ(Named("leftButton")->toolTip(), QStringLiteral("Fahrtrichtung umschalten"));
    EXPECT_EQ(Named<QSlider>("setPointSlider")->value(), 255);
    EXPECT_EQ(Named<QProgressBar>("setPointBar")->value(), 255);
    EXPECT_EQ(Named<QLabel>("setPointText")->text(), QStringLiteral("12.0V"));
    EXPECT_EQ(Named<QLabel>("statusField")->text(), QStringLiteral("TVX bereit"));
    EXPECT_EQ(Vehicles()->currentIndex(), 4);
    EXPECT_EQ(port.Written.size(), 1u); // following the reply sends nothing

    // Nothing is queued, so this poll gets no answer. The window then reports not ready, drops the
    // slider to 0 and shows 0.0V rather than the dashes shown before any reply.
    window->PollNow(); // no reply
    EXPECT_EQ(Named<QLabel>("statusField")->text(), QStringLiteral("TVX nicht bereit!"));
    EXPECT_EQ(Named<QSlider>("setPointSlider")->value(), 0);
    EXPECT_EQ(Named<QLabel>("actualText")->text(), QStringLiteral("0.0V"));
}

// Pixels of the bar's own colour along its middle row.
int FilledLength(QWidget* bar, const QColor& colour)
{
    // Exact colour equality counts only the filled chunk's pixels, not the frame or the
    // background.
    const QImage image = bar->grab().toImage();
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixelColor(x, image.height() / 2) == colour ? 1 : 0;
    return n;
}

TEST_F(DriveWindowTest, BarsFollowEveryValue)
{
    // 178 inner pixels for 0..255; a small set-point must show, not vanish
    // in a chunk.
    const struct {
        int Value;
        int Pixels;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 12, 8 }, { 13, 9 }, { 120, 84 }, { 243, 170 }, { 254, 177 }, { 255, 178 } };
    for (const auto& c : cases) {
        // StatusBytes puts the value in both set-point bytes, so both bars are expected at the
        // same length.
        Poll(1, c.Value);
        EXPECT_EQ(FilledLength(Named("setPointBar"), QColor(208, 51, 47)), c.Pixels) << c.Value;
        EXPECT_EQ(FilledLength(Named("actualBar"), QColor(93, 160, 81)), c.Pixels) << c.Value;
    }
}

TEST_F(DriveWindowTest, BarsAreRedrawnForEveryNewValueInAnyStyle)
{
    // A progress bar repaints only when its style thinks a change shows; the
    // Windows styles judged a slow ramp too small, so the actual value's bar
    // stayed empty on Windows while its text rose.
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_NE(windows, nullptr);
    for (const char* name : { "actualBar", "setPointBar" }) {
        QWidget* bar = Named(name);
        // The filter counts paint events. Each poll of a value one higher must add at least one,
        // even under the Windows style.
        bar->setStyle(windows.get());
        PaintCount count;
        bar->installEventFilter(&count);
        for (int value = 1; value <= 6; ++value) {
            const int before = count.Paints;
            Poll(1, value);
            // The wait and processEvents let the update queued by the poll be painted before
            // counting.
            QTest::qWait(1);
            QCoreApplication::processEvents();
            EXPECT_GT(count.Paints, before) << name << " at " << value;
        }
        // The filter is removed and the style reset before count and the style object go out of
        // scope, so the bar keeps no pointer to either.
        bar->removeEventFilter(&count);
        bar->setStyle(nullptr);
    }
}

TEST_F(DriveWindowTest, KeysActWhicheverControlHasTheFocus)
{
    Poll(1, 100);
    const char* focused[] = { "setPointSlider", "vehicleSelector", "throttleSelector", "stopButton" };
    for (const char* name : focused) {
        SCOPED_TRACE(name);
        QWidget* w = Named(name);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Up);
        // Up and Down each step 12 from the polled set-point 100, giving 112 and then 88. The
        // slider still shows 100, so the second step does not build on the first.
        EXPECT_EQ(Last(), Frame(SetSpeedRequest(112)));
        QTest::keyClick(w, Qt::Key_Down);
        EXPECT_EQ(Last(), Frame(SetSpeedRequest(88)));
        // The keys never move the slider or a list themselves.
        EXPECT_EQ(Named<QSlider>("setPointSlider")->value(), 100);
        EXPECT_EQ(Vehicles()->currentIndex(), 0);
        EXPECT_EQ(Named<QComboBox>("throttleSelector")->currentIndex(), Index);
        // Left sends direction true and Right sends direction false.
        QTest::keyClick(w, Qt::Key_Left);
        EXPECT_EQ(Last(), Frame(StopDirectionRequest(true)));
        QTest::keyClick(w, Qt::Key_Right);
        EXPECT_EQ(Last(), Frame(StopDirectionRequest(false)));
        Answer(StatusBytes(1, 0)); // the stop reaches the throttle: nothing is owed
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_EQ(Last(), Frame(ImmediateStopRequest()));
        // Restores set-point 100 so the next control starts from the same state.
        Poll(1, 100);
    }
}

TEST(NamesProgressWindowTest, DrawsOnlyWhileAReplyIsOnTheLine)
{
    // The progress of each vehicle is told between a reply and the next
    // request; a bar that repaints itself there holds the load up.
    NamesProgressWindow window(nullptr);
    // The window draws nothing while vehicles 2 to 255 are shown. Once a reply is awaited again,
    // the bar stands at 255 and is painted.
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("namesProgress"));
    ASSERT_NE(bar, nullptr);
    window.ShowVehicle(1);
    window.AwaitingReply();
    PaintCount count;
    // The filter is installed after the first vehicle and reply, so only paints from the later
    // calls are counted.
    bar->installEventFilter(&count);
    for (int n = 2; n <= 255; ++n)
        window.ShowVehicle(n);
    EXPECT_EQ(count.Paints, 0);
    window.AwaitingReply();
    EXPECT_EQ(bar->value(), 255);
    EXPECT_GT(count.Paints, 0) << "the last vehicle is drawn";
}

TEST_F(DriveWindowTest, ButtonsSliderAndVehicleListSendTheirFrames)
{
    Poll(1, 0);
    auto* slider = Named<QSlider>("setPointSlider");
    const std::size_t before = port.Written.size();
    // Each slider change sends its own set-speed frame, so two changes add two writes.
    slider->setValue(40);
    slider->setValue(41);
    EXPECT_EQ(port.Written.size(), before + 2);
    EXPECT_EQ(Last(), Frame(SetSpeedRequest(41)));

    // The stop button sends an immediate stop and also resets the slider to 0.
    QTest::mouseClick(Named<QPushButton>("stopButton"), Qt::LeftButton);
    EXPECT_EQ(Last(), Frame(ImmediateStopRequest()));
    EXPECT_EQ(slider->value(), 0);
    QTest::mouseClick(Named<QPushButton>("leftButton"), Qt::LeftButton);
    EXPECT_EQ(Last(), Frame(StopDirectionRequest(true)));
    QTest::mouseClick(Named<QPushButton>("rightButton"), Qt::LeftButton);
    EXPECT_EQ(Last(), Frame(StopDirectionRequest(false)));

    // Picking a row, also the one already selected, selects that vehicle.
    emit Vehicles()->activated(6);
    // Rows are numbered from 0 and vehicles from 1, so row 6 selects vehicle 7.
    EXPECT_EQ(Last(), Frame(SelectVehicleRequest(7)));
    emit Vehicles()->activated(6);
    EXPECT_EQ(Last(), Frame(SelectVehicleRequest(7)));
}

TEST_F(DriveWindowTest, NamesLoadFillsListAndFile)
{
    // Maps byte 20 to 'Z', so each name reply with two bytes of 20 reads as "ZZ".
    session.Tables().scroll_tab[20] = 'Z';
    Poll(3, 0);
    // One name reply per vehicle 1 to 255, then a status reply for the poll after the load.
    for (int n = 1; n <= 255; ++n)
        Answer(Bytes(LinkFrame { 4, LowByte(n), 20, 20, 0, 0, 0, 0, 0, 0, 0 }));
    Answer(StatusBytes(3, 0));
    QTest::mouseClick(Named<QPushButton>("namesButton"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Shown.empty());
    // After the load the window selects the polled vehicle 3 again and shows it at row 2. The list
    // and the names file hold all 255 names.
    EXPECT_EQ(Last(), Frame(SelectVehicleRequest(3)));
    EXPECT_EQ(Vehicles()->itemText(0), QStringLiteral("ZZ"));
    EXPECT_EQ(Vehicles()->currentIndex(), 2);
    EXPECT_TRUE(window->isEnabled());
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(session.NamesFile(), lines, 1000));
    EXPECT_EQ(lines, std::vector<std::string>(255, "ZZ"));
}

TEST_F(DriveWindowTest, FailedNamesLoadLeavesListAndFile)
{
    Poll(3, 0);
    // Only 99 name replies, so the request for vehicle 100 gets no answer and the load fails.
    for (int n = 1; n <= 99; ++n)
        Answer(Bytes(LinkFrame { 4, LowByte(n), 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    bool enabledAtMessage = false;
    // Records whether the window is enabled at the moment the message is shown.
    dialogs.OnShow = [&](const ShownDialog&) { enabledAtMessage = window->isEnabled(); };
    QTest::mouseClick(Named<QPushButton>("namesButton"), Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_TRUE(enabledAtMessage) << "the message comes after the window is enabled again";
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Fehler!"));
    EXPECT_EQ(dialogs.Shown[0].Text,
        QString::fromUtf8("Übertragung abgebrochen!\nKontrollieren Sie die Fahrregler-Einstellungen."));
    // Vehicle 3 is still selected again after the failure. The list keeps its old names, the
    // session's record 1 ends up empty, and no names file is written.
    EXPECT_EQ(Last(), Frame(SelectVehicleRequest(3)));
    EXPECT_EQ(Vehicles()->itemText(0), QStringLiteral("alt1"));
    EXPECT_EQ(session.Records()[1].Name, "");
    EXPECT_FALSE(std::filesystem::exists(session.NamesFile()));
}

class EditTest : public DriveWindowTest {
protected:
    // Queues a name reply that reads as "QQQ" through scroll_tab and a type-5 data reply for
    // vehicle n, in the order the editor reads them.
    void ReadReplies(int n)
    {
        session.Tables().scroll_tab[30] = 'Q';
        Answer(Bytes(LinkFrame { 4, LowByte(n), 30, 30, 30, 0, 0, 0, 0, 0, 0 }));
        Answer(Bytes(LinkFrame { 5, LowByte(n), 1, 120, 0, 60, 50, 50, 10, 10, 0 }));
    }
    void ClickEdit() { QTest::mouseClick(Named<QPushButton>("editButton"), Qt::LeftButton); }
};

TEST_F(EditTest, TakenOverDataGoesOutCapped)
{
    // Firmware 1.50 and model 0. The two frames queued after the reads answer the type-2 and
    // type-3 writes made on take-over.
    Poll(4, 0, 0, 1, 50);
    ReadReplies(4);
    Answer(Bytes(LinkFrame { 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    Answer(Bytes(LinkFrame { 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    bool helpHidden = false, textDisabled = false, driveDisabled = false;
    QPoint editorPos;
    // The first lambda runs on the open editor; the second is the action that opens it.
    const bool closed = WhileEditorOpen(
        [&](VehicleEditor& e) {
            helpHidden = !e.findChild<QPushButton*>(QStringLiteral("helpButton"))->isVisible();
            textDisabled = !ByName<QLineEdit>(&e, "textField")->isEnabled();
            driveDisabled = !window->isEnabled();
            editorPos = e.pos();
            EXPECT_EQ(ByName<QLineEdit>(&e, "nameField")->text(), QStringLiteral("QQQ"));
            auto* umax = ByName<QLineEdit>(&e, "umaxField");
            umax->setText(QStringLiteral("16"));
            ByName<QLineEdit>(&e, "tbesField")->setText(QStringLiteral("200"));
            QTest::mouseClick(ByName<QPushButton>(&e, "takeOverButton"), Qt::LeftButton);
        },
        [&] { ClickEdit(); });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(helpHidden);
    EXPECT_TRUE(textDisabled);
    EXPECT_TRUE(driveDisabled);
    // The editor opens 50 pixels right of and 70 below the drive window's position.
    EXPECT_EQ(editorPos, window->pos() + QPoint(50, 70));
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.MessageTexts().join(QStringLiteral("|")).toStdString();
    ASSERT_GE(port.Written.size(), 4u);
    EXPECT_EQ(port.Written[port.Written.size() - 2][0], 2);
    EXPECT_EQ(Last()[0], 3);
    // Umax 16 is sent capped as 120 for this model. Tbes 200 s goes out as 90 for this firmware.
    // The record itself keeps 16.
    EXPECT_EQ(Last()[3], 120); // Umax 16 V on a 12 V model
    EXPECT_EQ(Last()[8], 90); // Tbes 200 s on firmware 1.50
    EXPECT_FLOAT_EQ(session.Records()[4].Umax, 16.0f); // the record keeps what was taken over
    EXPECT_EQ(Vehicles()->itemText(3), QStringLiteral("QQQ"));
    EXPECT_TRUE(window->isEnabled());
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(session.NamesFile(), lines, 1000));
    EXPECT_EQ(lines[3], "QQQ");
}

TEST_F(EditTest, CancelSendsNothingButKeepsTheReadName)
{
    Poll(4, 0);
    ReadReplies(4);
    const std::size_t before = port.Written.size();
    WhileEditorOpen(
        [&](VehicleEditor& e) { QTest::mouseClick(ByName<QPushButton>(&e, "cancelButton"), Qt::LeftButton); },
        [&] { ClickEdit(); });
    EXPECT_EQ(port.Written.size(), before + 2); // the two reads only
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_EQ(Vehicles()->itemText(3), QStringLiteral("alt4")); // until the list is refilled
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(session.NamesFile(), lines, 1000));
    EXPECT_EQ(lines[3], "QQQ");
    EXPECT_EQ(lines[4], "alt5");
}

TEST_F(EditTest, RefusedOrFailedEditShowsTheMessageAndWritesNoFile)
{
    // With no status reply accepted, the edit is refused with an error message and nothing goes
    // out.
    ClickEdit(); // no status reply accepted yet
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Fehler!"));
    EXPECT_EQ(dialogs.Shown[0].Text, QString::fromUtf8("Die Tfz-Daten konnten nicht übertragen werden!"));
    EXPECT_TRUE(port.Written.empty());

    Poll(4, 0);
    // Here a status reply exists but the throttle does not answer the read. The error shows again,
    // no editor stays open and no names file appears.
    ClickEdit(); // the throttle does not answer
    EXPECT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(test::OpenEditorWindow(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(session.NamesFile()));
}

TEST_F(DriveWindowTest, ClosingStopsTheTrainAndClosesThePort)
{
    Poll(1, 200);
    // Closing sends an immediate stop and then closes the link.
    window->close();
    EXPECT_EQ(Last(), Frame(ImmediateStopRequest()));
    EXPECT_FALSE(session.Link().IsOpen());
}

class StartUpTest : public ::testing::Test {
protected:
    TestDir dir;
    FakeClock clock;
    ScriptedPort port { clock };
    ThrottleSession session { port, dir.Path(), clock };
    ScriptedDialogs dialogs;

    // Runs start-up for throttle index, with the other two arguments zero and the program's asset
    // directory.
    bool Prepare(int index) { return PrepareThrottle(session, dialogs, ThrottleArguments { index, 0, 0 }, AssetDir()); }
};

TEST_F(StartUpTest, AnIndexOutsideTheTableIsRefused)
{
    // Indices above 16 or below 0 are each refused with one warning. No port is opened and nothing
    // is written to the directory.
    for (int index : { 17, -1, 100 }) {
        dialogs.Clear();
        EXPECT_FALSE(Prepare(index));
        ASSERT_EQ(dialogs.Shown.size(), 1u);
        EXPECT_EQ(dialogs.Shown[0].Title, QStringLiteral("Warnung"));
        EXPECT_EQ(dialogs.Shown[0].Text, NoSuchThrottleText(index));
    }
    EXPECT_TRUE(port.OpenCalls.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(StartUpTest, WithoutSettingsItWarnsOnceAndShowsTheInterfaceError)
{
    // Index 0 without Trelvo.ini still succeeds with one warning. The character tables are loaded
    // and a names file of 255 "--------" lines is created.
    ASSERT_TRUE(Prepare(0));
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, QStringLiteral("Trelvo.ini konnte nicht geladen werden!"));
    EXPECT_NE(session.Tables().win_tab['A'], 0); // the character tables are read
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(dir / "TFZnames0.tnf", lines, 1000));
    EXPECT_EQ(lines, std::vector<std::string>(255, "--------"));

    DriveWindow window(session, dialogs);
    // Empty as the title bar shows it: the platform would put the program's
    // name in place of an empty title.
    EXPECT_FALSE(window.windowTitle().isEmpty());
    EXPECT_TRUE(window.windowTitle().trimmed().isEmpty());
    // Without settings the COM port is 0, so the poll reports an interface error.
    window.PollNow(); // COM0 never opens
    EXPECT_EQ(session.View().StatusText, "Schnittstellen-Fehler!");
    EXPECT_EQ(
        window.findChild<QComboBox*>(QStringLiteral("vehicleSelector"))->itemText(254), QStringLiteral("--------"));
}

TEST_F(StartUpTest, TitleAndListsShowABoundedNameAndTheTitleNoNul)
{
    std::vector<std::string> ini(51);
    // The literal is split so that \0 is not read together with the following 200 as an octal
    // escape. The length 5 keeps the NUL inside the string.
    ini[3 * 1] = std::string("V\0"
                             "200",
        5);
    ini[3 * 1 + 2] = "2";
    ini[3 * 2] = std::string(1u << 20, 'n'); // a megabyte: each widget took seconds
    ini[3 * 2 + 2] = "3";
    ASSERT_TRUE(WriteFileAtomically(dir / "Trelvo.ini", JoinCrLf(ini)));
    ASSERT_TRUE(Prepare(1));
    DriveWindow window(session, dialogs);
    // The title drops the NUL while the selector keeps it, and the megabyte name shows only its
    // first 256 characters.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("V200")) << "the title is not cut at the NUL";
    auto* throttles = window.findChild<QComboBox*>(QStringLiteral("throttleSelector"));
    ASSERT_NE(throttles, nullptr);
    EXPECT_EQ(throttles->itemText(1),
        QString::fromLatin1("V\0"
                            "200",
            5));
    EXPECT_EQ(throttles->itemText(2), QString(256, QLatin1Char('n')));
    EXPECT_EQ(session.Devices()[2].Name.size(), 1u << 20) << "the stored name stays whole";
}

TEST_F(StartUpTest, ANamesFileThatCannotBeCreatedIsReported)
{
    std::vector<std::string> ini(51);
    // Throttle 4 uses COM2. The directory blocks its names file, yet start-up succeeds, reports
    // the file once, keeps the names in memory and opens the port.
    ini[3 * 4 + 2] = "2";
    ASSERT_TRUE(WriteFileAtomically(dir / "Trelvo.ini", JoinCrLf(ini)));
    std::filesystem::create_directory(dir / "TFZnames4.tnf"); // neither readable nor writable as a file
    ASSERT_TRUE(Prepare(4));
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, QStringLiteral("Tfz-Namen-Datei konnte nicht gespeichert werden!"));
    EXPECT_EQ(session.Records()[1].Name, "--------"); // the names stay in memory
    EXPECT_EQ(port.OpenCalls.back(), "COM2");
}

} // namespace
} // namespace tvx

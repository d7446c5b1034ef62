#include "vehicle_editor.h"

#include "assets.h"
#include "dialogs.h"
#include "encoding.h"
#include "fonts.h"
#include "modal_guard.h"
#include "model_tables.h"
#include "number_text.h"
#include "picture_button.h"
#include "window_flags.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include <limits>

namespace tvx {

namespace {

constexpr int EditorWidth = 195;
constexpr int EditorHeight = 300;
const QPoint EditorOffset(50, 70);

QLabel* Label(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    // Text at the top, like the fields' text beside it.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* Field(QWidget* parent, const char* objectName, const char* tip, const QRect& geometry)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setGeometry(geometry);
    field->setToolTip(QString::fromUtf8(tip));
    // Qt cuts a line field's text at 32767 characters by default; a record's
    // texts have no limit, and a long text read from a file must come back
    // whole from the editor.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

QString Fixed(float value, int decimals)
{
    return QString::fromStdString(FormatFixed(value, decimals));
}

} // namespace

VehicleEditor::VehicleEditor(RecordTable& table, const EditorHost& host, Dialogs& dialogs)
    : QWidget(nullptr, EditorWindowFlags)
    , table_(table)
    , host_(host)
    , open_(host.OpenFlag)
    , dialogs_(dialogs)
{
    setObjectName(QStringLiteral("vehicleEditor"));
    setWindowTitle(QString::fromUtf8(WindowTitle));
    setFixedSize(EditorWidth, EditorHeight);
    setFont(ControlFont());

    auto* help = MakePictureButton(this, QStringLiteral("helpButton"), QRect(160, 10, 25, 25),
        QStringLiteral("Hilfe.bmp"), QStringLiteral("Hilfe"));
    // Only where the program has a help window (Trelvo; not Trelvi).
    if (host_.HelpButton && host_.Help)
        connect(help, &QPushButton::clicked, this, [this] { host_.Help(); });
    else
        help->hide();

    auto* number = Label(this, QStringLiteral("recordNumber"), QStringLiteral("Tfz Nr. %1").arg(host_.RecordNumber),
        QRect(10, 15, 100, 20));
    number->setFont(BoldControlFont());

    // Every column but the free text has a caption, and Umax to Tbre (columns
    // 2 to 8) a unit: "Umax" gives umaxCaption and umaxUnit.
    static const char* const units[] = { "V", "V", "V", "Hz", "Hz", "s", "s" };
    for (int i = 0; i < 9; ++i) {
        const QString column = QString::fromLatin1(RecordColumns[static_cast<std::size_t>(i)]);
        const QString name = column.left(1).toLower() + column.mid(1);
        Label(this, name + QStringLiteral("Caption"), column, QRect(10, 42 + 20 * i, 40, 20));
        if (i >= 2)
            Label(this, name + QStringLiteral("Unit"), QString::fromLatin1(units[i - 2]),
                QRect(136, 82 + 20 * (i - 2), 40, 20));
    }

    name_ = Field(this, "nameField", "Name des Fahrzeugs", QRect(50, 40, 100, 20));

    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("modeList"));
    mode_->setGeometry(50, 60, 100, 20);
    mode_->setToolTip(QString::fromUtf8("Art der Ausgangsspannung"));
    for (int mode = 1; mode <= 3; ++mode)
        mode_->addItem(FromWin1252(VoltageModeNames(mode)));
    // Only the user's choice counts; ShowWorkingCopy sets the index itself.
    connect(mode_, &QComboBox::activated, this, &VehicleEditor::ChooseMode);

    umax_ = Field(this, "umaxField", "Maximal-Spannung in Volt", QRect(50, 80, 82, 20));
    umin_ = Field(this, "uminField", "Anfahr-Spannung in Volt", QRect(50, 100, 82, 20));
    uimp_ = Field(this, "uimpField", "Impuls-Spannung in Volt", QRect(50, 120, 82, 20));
    frqA_ = Field(this, "frqAField", "Impuls-Frequenz A in Hertz", QRect(50, 140, 82, 20));
    frqB_ = Field(this, "frqBField", "Impuls-Frequenz B in Hertz", QRect(50, 160, 82, 20));
    tbes_ = Field(this, "tbesField", "Beschleunigungszeit in Sekunden", QRect(50, 180, 82, 20));
    tbre_ = Field(this, "tbreField", "Bremszeit in Sekunden", QRect(50, 200, 82, 20));
    text_ = Field(this, "textField", "Text zur freien Verfügung", QRect(10, 230, 175, 20));

    auto* defaults = MakePictureButton(this, QStringLiteral("defaultsButton"), QRect(90, 265, 25, 25),
        QStringLiteral("loeschen.bmp"), QStringLiteral("Daten auf Standardwerte setzen"));
    connect(defaults, &QPushButton::clicked, this, &VehicleEditor::SetDefaults);

    auto* cancel = MakePictureButton(this, QStringLiteral("cancelButton"), QRect(125, 265, 25, 25),
        QStringLiteral("abbrechen.bmp"), QStringLiteral("Abbrechen"));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* takeOver = MakePictureButton(this, QStringLiteral("takeOverButton"), QRect(160, 265, 25, 25),
        QStringLiteral("uebernehmen.bmp"), QStringLiteral("Daten übernehmen"));
    connect(takeOver, &QPushButton::clicked, this, &VehicleEditor::TakeOver);

    ShowWorkingCopy();
    name_->setFocus();
}

void VehicleEditor::ShowWorkingCopy()
{
    const VehicleRecord& w = WorkingCopy();
    name_->setText(ShownText(w.Name));
    name_->setCursorPosition(0);
    mode_->setCurrentIndex(w.Mode >= 1 && w.Mode <= 3 ? w.Mode - 1 : -1);
    umax_->setText(Fixed(w.Umax, 1));
    umin_->setText(Fixed(w.Umin, 1));
    uimp_->setText(Fixed(w.Uimp, 1));
    frqA_->setText(Fixed(w.FrqA, 0));
    frqB_->setText(Fixed(w.FrqB, 0));
    tbes_->setText(Fixed(w.Tbes, 0));
    tbre_->setText(Fixed(w.Tbre, 0));
    uimp_->setEnabled(w.Mode == 3);
    frqA_->setEnabled(w.Mode != 1);
    frqB_->setEnabled(w.Mode != 1);
    if (host_.TextEditable) {
        text_->setText(ShownText(w.Text));
        text_->setCursorPosition(0);
        text_->setEnabled(true);
    } else {
        text_->setEnabled(false);
    }
}

void VehicleEditor::ChooseMode(int position)
{
    WorkingCopy().Mode = position + 1 < 1 ? 1 : position + 1;
    ShowWorkingCopy();
}

void VehicleEditor::SetDefaults()
{
    WorkingCopy() = DefaultRecord();
    ShowWorkingCopy();
}

void VehicleEditor::TakeOver()
{
    if (host_.MarkChanged)
        host_.MarkChanged();
    EditTexts texts;
    // A field shows at most the start of a long text: one the user has not
    // touched hands back the whole text, not what it shows.
    texts.Name = name_->isModified() ? ToWin1252(name_->text()) : WorkingCopy().Name;
    texts.Umax = ToWin1252(umax_->text());
    texts.Umin = ToWin1252(umin_->text());
    texts.Uimp = ToWin1252(uimp_->text());
    texts.FrqA = ToWin1252(frqA_->text());
    texts.FrqB = ToWin1252(frqB_->text());
    texts.Tbes = ToWin1252(tbes_->text());
    texts.Tbre = ToWin1252(tbre_->text());
    if (host_.TextEditable)
        texts.Text = text_->isModified() ? ToWin1252(text_->text()) : WorkingCopy().Text;
    ApplyEditLimits(texts, WorkingCopy(),
        [this](const std::string& message) { dialogs_.Message(this, AlertTitle, FromWin1252(message)); });
    table_[static_cast<std::size_t>(host_.RecordNumber)] = WorkingCopy();
    close();
}

void VehicleEditor::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Finished();
}

bool VehicleEditor::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        ReactivateLater();
    return QWidget::event(event);
}

// The editor is the only window that takes input: when another window of
// the program became active (a click on the help window or on a disabled
// host), take the activation back once that event is done. Another program
// becoming active, and the editor's own message boxes, are left alone.
void VehicleEditor::ReactivateLater()
{
    if (reactivatePending_)
        return;
    reactivatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        reactivatePending_ = false;
        QWidget* active = QApplication::activeWindow();
        if (!isVisible() || QApplication::activeModalWidget() || !active || active == this)
            return;
        raise();
        activateWindow();
    });
}

void OpenEditor(RecordTable& table, const EditorHost& host, Dialogs& dialogs)
{
    if (host.RecordNumber < 0 || host.RecordNumber >= RecordTableSize || host.RecordNumber == WorkingCopyRecord)
        return;

    ModalGuard modal(host.DisabledWindows);
    WorkingCopy(table) = table[static_cast<std::size_t>(host.RecordNumber)];

    {
        QEventLoop loop;
        VehicleEditor editor(table, host, dialogs);
        QObject::connect(&editor, &VehicleEditor::Finished, &loop, &QEventLoop::quit);
        editor.move(host.ReferencePos + EditorOffset);
        // Keep the editor above its host window.
        QWidget* hostWindow = host.DisabledWindows.empty() ? nullptr : host.DisabledWindows.front().data();
        if (hostWindow && hostWindow->windowHandle()) {
            editor.winId();
            if (editor.windowHandle())
                editor.windowHandle()->setTransientParent(hostWindow->windowHandle());
        }
        editor.show();
        editor.raise();
        editor.activateWindow();
        loop.exec();
        editor.hide();
    }

    modal.Release();
    if (host.AfterClosing)
        host.AfterClosing();
}

} // namespace tvx

/*
 * Builds the help window: a topic tree filled from the Topics table beside a read-only pane that
 * shows the help text's lines for the selected topic. HelpDesk keeps the current window in
 * window_. When state_.HelpWindowOpen is set and the window still exists, it raises that window.
 * Otherwise it creates a new one and reads the help file into state_.HelpText. Either way, it then
 * chooses the topics that match the connect, management and editor windows that are open, and
 * shows the text of the selected topic.
 */
#include "help_window.h"

#include "assets.h"
#include "encoding.h"
#include "fonts.h"
#include "picture_button.h"
#include "program_info.h"
#include "stop_key.h"
#include "topic_tree.h"
#include "window_flags.h"

#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>

#include <iterator>

namespace tvx {

namespace {

constexpr int ClientWidth = 680;
constexpr int ClientHeight = 460;
constexpr int OffsetFromStartWindow = 100;

// A level 0 entry starts a new top-level node; each level 1 entry becomes a child of the latest
// level 0 node. A topic's position is its index in this table.
struct TopicSpec {
    int Level; // 0 = window node, 1 = its child
    const char* Picture;
    const char* Text; // UTF-8
};

// The help's own wording, which differs here and there from the tooltips.
constexpr TopicSpec Topics[] = {
    { 0, "Win16.bmp", "Start-Fenster" },
    { 1, "Internet.bmp", "Internet" },
    { 1, "WinSchliessen.bmp", "Alle Bildschirm-Fahrregler schließen" },
    { 1, "Datei_beenden16.bmp", "Beenden" },
    { 0, "Win16.bmp", "Fenster 'Fahrregler verbinden'" },
    { 1, "suchen.bmp", "TVX suchen" },
    { 1, "TVXkontrollieren.bmp", "Kontrollieren" },
    { 1, "bearbeiten.bmp", "Name eintragen" },
    { 1, "Datei_beenden16.bmp", "Beenden" },
    { 0, "Win16.bmp", "Fenster 'Fahrzeuge verwalten'" },
    { 1, "Datei_neu.bmp", "Datei neu" },
    { 1, "Datei_öffnen.bmp", "Datei öffnen" },
    { 1, "Datei_speichern.bmp", "Datei speichern" },
    { 1, "Datei_speichern_unter.bmp", "Datei speichern unter" },
    { 1, "Exportieren.bmp", "Datei exportieren" },
    { 1, "Datei_drucken_alle.bmp", "Alle 255 Datesätze drucken" },
    { 1, "Datei_drucken.bmp", "Nur belegte Datesätze drucken" },
    { 1, "Combo16.bmp", "TVX auswählen" },
    { 1, "download.bmp", "Daten von TVX laden" },
    { 1, "upload.bmp", "Daten an TVX übertragen" },
    { 1, "arrow_D.bmp", "Datensatz nach unten schieben" },
    { 1, "arrow_U.bmp", "Datensatz nach oben schieben" },
    { 1, "kopieren.bmp", "Daten kopieren" },
    { 1, "einfügen.bmp", "Daten einfügen" },
    { 1, "DSausschneiden.bmp", "Datensatz ausschneiden" },
    { 1, "DSeinfügen.bmp", "Datensatz einfügen" },
    { 1, "bearbeiten.bmp", "Tfz-Daten bearbeiten" },
    { 1, "Bibliothek.bmp", "Tfz-Bibliothek öffnen" },
    { 1, "Datei_beenden16.bmp", "Beenden" },
    { 0, "Win16.bmp", "Fenster 'Tfz-Bibliothek'" },
    { 1, "Zahl16.bmp", "Anzahl der Datensätze" },
    { 1, "uebernehmen.bmp", "Datensätze übernehmen" },
    { 1, "Datei_beenden16.bmp", "Bibliothek schließen" },
    { 0, "Win16.bmp", "Fenster 'Fahrzeuge fahren'" },
    { 1, "Combo16.bmp", "TVX auswählen" },
    { 1, "Combo16.bmp", "Tfz auswählen" },
    { 1, "download_name.bmp", "Tfz-Namen von TVX laden" },
    { 1, "bearbeiten.bmp", "Tfz-Daten bearbeiten" },
    { 1, "Schieber16.bmp", "Sollwert einstellen" },
    { 1, "Left16.bmp", "Fahrtrichtung links einstellen" },
    { 1, "Stop16.bmp", "Sofort anhalten" },
    { 1, "Right16.bmp", "Fahrtrichtung rechts einstellen" },
    { 1, "Datei_beenden16.bmp", "Beenden" },
    { 0, "Win16.bmp", "Fenster 'Tfz-Daten bearbeiten'" },
    { 1, "loeschen.bmp", "Standardwerte setzen" },
    { 1, "abbrechen.bmp", "Abbrechen" },
    { 1, "uebernehmen.bmp", "Daten übernehmen" },
    { 1, "Datei_beenden16.bmp", "Beenden" },
    { 0, "Info16.bmp", "Über Trelvo" },
};
// Checked at compile time, so the table and HelpTopicCount cannot drift apart.
static_assert(std::size(Topics) == HelpTopicCount);

// The pictures carry the button face's grey as background; without it
// they sit cleanly on the tree's white and on the selection's blue.
QIcon TopicIcon(const char* picture)
{
    QPixmap pixmap = Picture(QString::fromUtf8(picture));
    // A picture that fails to load gives an empty icon, and the topic shows text only.
    if (pixmap.isNull())
        return {};
    // Only pixels of exactly 0xF0F0F0 become transparent.
    pixmap.setMask(pixmap.createMaskFromColor(QColor(0xF0, 0xF0, 0xF0)));
    QIcon icon(pixmap);
    // Not tinted when selected: the picture stays as clear as the others.
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

} // namespace

HelpWindow::HelpWindow(TrelvoState& state, QWidget* parent)
    : QWidget(parent, ToolWindowFlags)
    , state_(state)
    , open_(&state.HelpWindowOpen)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QString::fromLatin1(WindowTitle));
    setFont(ControlFont());
    setFixedSize(ClientWidth, ClientHeight);
    // Placed 100 pixels right of and below the start window's stored position; a start at (50, 40)
    // puts this window at (150, 140).
    move(state_.StartWindowPos.X + OffsetFromStartWindow, state_.StartWindowPos.Y + OffsetFromStartWindow);
    CreateControls();
    // Esc stops every train, as in the start window.
    BindStopAllKey(this, [this] {
        if (state_.StopEveryTrain)
            state_.StopEveryTrain();
    });
}

void HelpWindow::CreateControls()
{
    auto* heading = new QLabel(QString::fromLatin1(ProgramTitle) + QStringLiteral("  Hilfe"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setGeometry(10, 10, 250, 20);
    heading->setFont(HeadingFont());

    auto* close = MakePictureButton(this, QStringLiteral("closeButton"), { 645, 10, 25, 25 },
        QStringLiteral("Datei_beenden.bmp"), QString::fromUtf8("Hilfe schließen"));

    tree_ = new TopicTree(this);
    tree_->setObjectName(QStringLiteral("topicTree"));
    tree_->setGeometry(10, 50, 270, 400);
    QTreeWidgetItem* node = nullptr;
    for (const TopicSpec& spec : Topics) {
        // A level 1 entry that comes before any level 0 entry falls back to the top level.
        auto* item = spec.Level == 0 || !node ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(node);
        if (spec.Level == 0)
            node = item;
        item->setText(0, QString::fromUtf8(spec.Text));
        item->setIcon(0, TopicIcon(spec.Picture));
        // topics_[i] is the item for Topics[i]; SelectedTopic searches it to map an item back to a
        // position.
        topics_.push_back(item);
    }

    pane_ = new QPlainTextEdit(this);
    pane_->setObjectName(QStringLiteral("textPane"));
    pane_->setGeometry(280, 50, 390, 400);
    pane_->setReadOnly(true);
    pane_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    // The tree's and the close button's actions; every other event is none
    // of this window's business.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // While ChooseTopics moves the current item one position at a time, no text is shown;
        // OpenHelp calls ShowHelpTopic once afterwards.
        if (!choosing_)
            ShowHelpTopic();
    });
    // A click shows the topic even when the item was already selected, so no selection change is
    // emitted.
    connect(tree_, &QTreeWidget::itemClicked, this, &HelpWindow::ShowHelpTopic);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void HelpWindow::ChooseTopics(const std::vector<int>& topics)
{
    choosing_ = true;
    // Each position is expanded and made current in turn, so the last position given stays
    // selected.
    for (int position : topics) {
        QTreeWidgetItem* item = Topic(position);
        item->setExpanded(true);
        tree_->setCurrentItem(item);
    }
    choosing_ = false;
    // Show the chosen node with as many of its children as fit below it.
    if (QTreeWidgetItem* current = tree_->currentItem()) {
        // Scrolling to the last child first and then to the node brings the children into view,
        // and then makes sure the node itself is shown.
        if (current->childCount() > 0)
            tree_->scrollToItem(current->child(current->childCount() - 1));
        tree_->scrollToItem(current);
    }
}

int HelpWindow::SelectedTopic() const
{
    // Returns -1 when nothing is selected or the selected item is not in topics_; otherwise
    // returns the item's position.
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    if (selected.isEmpty())
        return -1;
    for (std::size_t i = 0; i < topics_.size(); ++i) {
        if (topics_[i] == selected.first())
            return static_cast<int>(i);
    }
    return -1;
}

void HelpWindow::ShowHelpTopic()
{
    std::vector<std::string> lines = HelpTopicLines(state_.HelpText, SelectedTopic());
    // The last topic runs on through the empty entries after the file's end;
    // blank lines at the end would only stretch the scroll range.
    while (lines.size() > 1 && lines.back().find_first_not_of(' ') == std::string::npos)
        lines.pop_back();
    QStringList shown;
    for (const std::string& line : lines)
        shown << FromWin1252(line);
    pane_->setPlainText(shown.join(QLatin1Char('\n')));
}

void HelpWindow::closeEvent(QCloseEvent* event)
{
    // After this the window is deleted, because WA_DeleteOnClose is set in the constructor.
    open_.Clear();
    event->accept();
}

HelpDesk::HelpDesk(TrelvoState& state)
    : state_(state)
{
}

HelpDesk::~HelpDesk()
{
    // Deletes a window still open when the desk ends; deleting a null pointer does nothing.
    delete window_.data();
}

std::filesystem::path HelpDesk::HelpFile() const
{
    // A set helpFile_ takes precedence over the help file in the asset directory.
    if (!helpFile_.empty())
        return helpFile_;
    return ToPath(QDir(AssetDir()).filePath(QString::fromLatin1(HelpFileName)));
}

void HelpDesk::OpenHelp()
{
    // An existing window is raised instead of opening a second one, and the help text is not read
    // again.
    if (state_.HelpWindowOpen && window_) {
        window_->raise();
        window_->activateWindow();
    } else {
        window_ = new HelpWindow(state_);
        window_->show();
        window_->raise();
        window_->activateWindow();
        // Nothing is said when it is missing: the topics stay empty.
        ReadHelpText(HelpFile(), state_.HelpText);
    }
    // Runs for both an existing and a new window, so the chosen topics always follow the windows
    // open right now.
    window_->ChooseTopics(
        HelpTopicsToSelect(state_.ConnectWindowOpen, state_.ManagementWindowOpen, state_.EditorWindowOpen));
    window_->ShowHelpTopic();
}

} // namespace tvx

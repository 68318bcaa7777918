/*
 * Builds the interface options page, which has colour and font controls for the list target chosen
 * in Cbcol, two password-column boxes, and a tree of program events that can each be given a wav
 * sound. The colour, font and default buttons write their lines into the configuration at once
 * through ConfigFile::SetLine. Sound choices are also saved at once, while the four check boxes
 * wait for Store. Each of the tree's 22 items holds its node number in its user data, and
 * kNodeLines and kNodeKeys, both indexed by node, give the line and key that an event's sound is
 * written to. Lab_Abs holds the selected node between clicks.
 */
#include "app/ui/options/interfacepage.h"

#include "app/configfile.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/listappearance.h"
#include "app/optionssettings.h"
#include "app/shellservices.h"
#include "app/ui/options/optionsservices.h"
#include "foundation/inireader.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace LA = ListAppearance;

namespace {

// This is the configuration line holding the sound folder key; SbApriClick rewrites it.
constexpr int kSoundFolderLine = 66;
// Node 0 and the group nodes have no line; event nodes 1 to 21 lines 67 to 83.
constexpr int kNodeLines[22] = {0, 67, 68, 69, 0, 70, 71, 72, 73, 74, 0, 75, 76, 77, 78, 79, 0, 80, 81, 0, 82, 83};
// The key for each node; the null entries fall on node 0 and the group nodes, the same nodes that
// have 0 in kNodeLines.
constexpr const char* kNodeKeys[22] = {
    nullptr, "NorvDefaultSongOpenPrg", "NorvDefaultSongClosePrg", "NorvDefaultSongMenuPrg", nullptr,
    "NorvDefaultSongLockCard", "NorvDefaultSongApplicationMinimize", "NorvDefaultSongApplicationRestore",
    "NorvDefaultSongMenuPopupPgrm", "NorvDefaultSongMenuPopupTryBarPgrm", nullptr, "NorvDefaultSongMessage",
    "NorvDefaultSongClipboardWrite", "NorvDefaultSongClipboardClear", "NorvDefaultSongClipboardManualClear",
    "NorvDefaultSongClipboardOpen", nullptr, "NorvDefaultSongAlgorithmCard", "NorvDefaultSongAlgorithmAlphabet", nullptr,
    "NorvDefaultSongFileEncrypt", "NorvDefaultSongFileDecrypt"};
// Node 0 is the root, the other four are headings, and every remaining node is an event.
constexpr int kGroupNodes[] = {0, 4, 10, 16, 19};
// Where the browse dialog starts when the stored sound folder is not there.
const char* const kSystemSounds = "/usr/share/sounds";

bool IsGroup(int node)
{
    return std::find(std::begin(kGroupNodes), std::end(kGroupNodes), node) != std::end(kGroupNodes);
}

QString NoSound()
{
    return QString::fromLatin1(EventSounds::kNoSound);
}

QString Section()
{
    return QString::fromLatin1(ConfigFile::kSection);
}

} // namespace

InterfacePage::InterfacePage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet9", parent)
{
    auto* column = new QVBoxLayout(this);
    Gb4 = Named(new QGroupBox(this), "Gb4");
    auto* looks = new QGridLayout(Gb4);
    Cbcol = Named(new QComboBox(Gb4), "Cbcol");
    Cbcol->addItems({QString(), QString(), QString()});
    SbCol = Named(new QPushButton(Gb4), "SbCol");
    SbFont = Named(new QPushButton(Gb4), "SbFont");
    SbRip = Named(new QPushButton(Gb4), "SbRip");
    SbCol->setIcon(PageIcon("preferences-desktop-theme"));
    SbFont->setIcon(PageIcon("font-x-generic"));
    SbRip->setIcon(PageIcon("view-refresh"));
    Cb10 = Named(new QCheckBox(Gb4), "Cb10");
    Cb11 = Named(new QCheckBox(Gb4), "Cb11");
    looks->addWidget(Cbcol, 0, 0, 1, 3);
    looks->addWidget(SbCol, 1, 0);
    looks->addWidget(SbFont, 1, 1);
    looks->addWidget(SbRip, 1, 2);
    looks->addWidget(Cb10, 2, 0);
    looks->addWidget(Cb11, 2, 1);
    column->addWidget(Gb4);

    gbsca = Named(new QGroupBox(this), "gbsca");
    auto* led = new QHBoxLayout(gbsca);
    Cb_ledcol = Named(new QCheckBox(gbsca), "Cb_ledcol");
    Cb_fum = Named(new QCheckBox(gbsca), "Cb_fum");
    led->addWidget(Cb_ledcol);
    led->addWidget(Cb_fum);
    column->addWidget(gbsca);

    Lab_even = Named(new QLabel(this), "Lab_even");
    column->addWidget(Lab_even);
    Tw1 = Named(new QTreeWidget(this), "Tw1");
    Tw1->setHeaderHidden(true);
    Tw1->setRootIsDecorated(false);
    QTreeWidgetItem* group = nullptr;
    // Node 0 is made first and, being in kGroupNodes, becomes the current group.
    for (int node = 0; node < 22; ++node) {
        // Heading nodes hang under node 0, and each event node hangs under the last group made
        // before it. So nodes 1 to 3 sit directly under node 0, nodes 5 to 9 under node 4, and
        // nodes 20 and 21 under node 19.
        auto* item = node == 0 ? new QTreeWidgetItem(Tw1) : new QTreeWidgetItem(IsGroup(node) ? static_cast<QTreeWidgetItem*>(Tw1->topLevelItem(0)) : group);
        item->setData(0, Qt::UserRole, node);
        if (IsGroup(node))
            group = item;
    }
    Tw1->expandAll();
    column->addWidget(Tw1, 1);
    auto* sound = new QHBoxLayout;
    lab_suoni = Named(new QLabel(this), "lab_suoni");
    Cbsong = Named(new QComboBox(this), "Cbsong");
    SbApri = Named(new QPushButton(this), "SbApri");
    SbTest = Named(new QPushButton(this), "SbTest");
    SbApri->setIcon(PageIcon("folder"));
    SbTest->setIcon(PageIcon("audio-x-generic"));
    sound->addWidget(lab_suoni);
    sound->addWidget(Cbsong, 1);
    sound->addWidget(SbApri);
    sound->addWidget(SbTest);
    column->addLayout(sound);
    for (QPushButton* b : {SbCol, SbFont, SbRip, SbApri, SbTest})
        b->setAutoDefault(false);

    connect(SbCol, &QPushButton::clicked, this, &InterfacePage::SbColClick);
    connect(SbFont, &QPushButton::clicked, this, &InterfacePage::SbFontClick);
    connect(SbRip, &QPushButton::clicked, this, &InterfacePage::SbRipClick);
    connect(Tw1, &QTreeWidget::itemClicked, this, &InterfacePage::Tw1Click);
    connect(Cbsong, &QComboBox::activated, this, &InterfacePage::CbsongClick);
    connect(SbTest, &QPushButton::clicked, this, &InterfacePage::SbTestClick);
    connect(SbApri, &QPushButton::clicked, this, &InterfacePage::SbApriClick);
}

int InterfacePage::SoundLine(int node)
{
    // A node outside 0 to 21 gets 0, the same as a group node, so WriteSoundKey writes nothing for
    // it.
    return node >= 0 && node < 22 ? kNodeLines[node] : 0;
}

void InterfacePage::ApplyCaptions(const LanguageTable& t)
{
    Gb4->setTitle(t.Row(532) + QStringLiteral("..."));
    Lab_even->setText(t.Row(533));
    lab_suoni->setText(t.Row(534));
    gbsca->setTitle(t.Row(535));
    for (int i = 0; i < 3; ++i)
        Cbcol->setItemText(i, t.Row(558 + i));
    Cb10->setText(t.Row(561));
    Cb11->setText(t.Row(562));
    Cb_ledcol->setText(t.Row(536));
    Cb_fum->setText(t.Row(537));
    SbCol->setToolTip(t.Row(564));
    SbFont->setToolTip(t.Row(565));
    SbRip->setToolTip(t.Row(483));
    SbCol->setText(t.Row(561));
    SbFont->setText(t.Row(562));
    SbRip->setText(t.Row(482));
    SbApri->setToolTip(t.Row(566));
    SbTest->setToolTip(t.Row(316));
    QTreeWidgetItemIterator it(Tw1);
    for (; *it; ++it) {
        const int node = (*it)->data(0, Qt::UserRole).toInt();
        // Node 0 shows the program's name and node 19 shows row 163. A node below 19 reads row 537
        // + node, so node 1 reads 538. A node above 19 reads row 536 + node, so node 21 reads 557.
        QString text = node == 0 ? QStringLiteral("Norvella") : node == 19 ? t.Row(163) : t.Row(node < 19 ? 537 + node : 536 + node);
        if (IsGroup(node))
            text += QStringLiteral("...");
        (*it)->setText(0, text);
    }
}

void InterfacePage::Load(const OptionsSettings& s)
{
    Cb10->setChecked(s.defaultColours);
    Cb11->setChecked(s.defaultFonts);
    Cb_ledcol->setChecked(s.passwordColumnLed);
    Cb_fum->setChecked(s.passwordColumnHint);
    // No target is chosen, so the colour, font and default buttons do nothing until one is picked.
    Cbcol->setCurrentIndex(-1);
    FillSoundList();
    // -1 means no node is selected; ShowSoundChoice disables the sound chooser and browse button
    // for it.
    Lab_Abs = -1;
    Tw1->clearSelection();
    Cbsong->setEnabled(false);
    SbApri->setEnabled(false);
    SbTest->setEnabled(false);
}

void InterfacePage::Store(OptionsSettings& s) const
{
    s.defaultColours = Cb10->isChecked();
    s.defaultFonts = Cb11->isChecked();
    s.passwordColumnLed = Cb_ledcol->isChecked();
    s.passwordColumnHint = Cb_fum->isChecked();
}

// ---- colours and fonts ----

void InterfacePage::SbColClick()
{
    ConfigFile& config = s_.shell.config;
    // The list configuration is reloaded before the stored colour is read, so the dialog starts
    // from the file's current value.
    config.LoadListConf();
    const int index = Cbcol->currentIndex();
    if (index < 0)
        return;
    // Cbcol's entries map by index onto LA::Target values.
    const auto target = static_cast<LA::Target>(index);
    const QColor initial = QColor::fromRgb(LA::Rgb(LA::StoredColour(IniReader(config.ListConf), target), 0xffffff));
    // The services' colour hook, when set, replaces the dialog. The invalid colour that the dialog
    // returns on cancel leaves the configuration unchanged.
    const QColor chosen = s_.chooseColor ? s_.chooseColor(this, initial) : QColorDialog::getColor(initial, this);
    if (!chosen.isValid())
        return;
    // The mask drops the alpha byte, so 0xff336699 is stored as 0x336699.
    for (const auto& [line, text] : LA::ColourLines(target, LA::Stored(chosen.rgb() & 0xffffffu)))
        config.SetLine(line, text);
}

void InterfacePage::SbFontClick()
{
    ConfigFile& config = s_.shell.config;
    config.LoadListConf();
    const int index = Cbcol->currentIndex();
    if (index < 0 || index > 1)
        return; // the work panels have no font
    const auto target = static_cast<LA::Target>(index);
    const StoredFont stored = LA::StoredFontOf(IniReader(config.ListConf), target);
    QFont initial(stored.Name, stored.Size);
    initial.setBold(stored.Bold);
    initial.setItalic(stored.Italic);
    initial.setUnderline(stored.Underline);
    initial.setStrikeOut(stored.StrikeOut);
    bool ok = false;
    const QFont chosen = s_.chooseFont ? s_.chooseFont(this, initial, &ok) : QFontDialog::getFont(&ok, initial, this);
    if (!ok)
        return;
    StoredFont font = stored;
    font.Name = chosen.family();
    // pointSize() is -1 for a font sized in pixels, and then the stored size is kept.
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : stored.Size;
    font.Bold = chosen.bold();
    font.Italic = chosen.italic();
    font.Underline = chosen.underline();
    font.StrikeOut = chosen.strikeOut();
    for (const auto& [line, text] : LA::FontLines(target, font))
        config.SetLine(line, text);
}

void InterfacePage::SbRipClick()
{
    const int index = Cbcol->currentIndex();
    if (index < 0)
        return;
    // The defaults depend on the two boxes as they are now, even before Store saves them.
    for (const auto& [line, text] : LA::DefaultLines(static_cast<LA::Target>(index), Cb10->isChecked(), Cb11->isChecked()))
        s_.shell.config.SetLine(line, text);
}

// ---- sounds ----

QString InterfacePage::SoundFolder() const
{
    // The stored folder is read from the program's section, and the default folder is used when
    // the key is absent.
    return s_.shell.config.Reader().ReadString(Section(), QString::fromLatin1(EventSounds::kSoundFolderKey),
                                              QString::fromLatin1(EventSounds::kDefaultSoundFolder));
}

void InterfacePage::FillSoundList()
{
    Cbsong->clear();
    // The no-sound entry is always first, even when the folder is missing.
    Cbsong->addItem(NoSound());
    const QDir folder(SoundFolder());
    if (!folder.exists())
        return;
    // Only .wav files are listed, sorted by name.
    for (const QString& name : folder.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
        Cbsong->addItem(name);
}

void InterfacePage::Tw1Click()
{
    QTreeWidgetItem* item = Tw1->currentItem();
    // The node number comes from the item's user data, or is -1 when no item is current.
    Lab_Abs = item ? item->data(0, Qt::UserRole).toInt() : -1;
    ShowSoundChoice();
}

void InterfacePage::ShowSoundChoice()
{
    Cbsong->setEnabled(true);
    // Nothing is selected until a stored name matches an entry.
    Cbsong->setCurrentIndex(-1);
    SbApri->setEnabled(true);
    SbTest->setEnabled(false);
    if (Lab_Abs < 0 || IsGroup(Lab_Abs)) {
        Cbsong->setEnabled(false);
        SbApri->setEnabled(false);
        return;
    }
    // If the stored file is not in the listed folder, nothing gets selected and Test stays off.
    const QString stored = s_.shell.config.Reader().ReadString(Section(), QString::fromLatin1(kNodeKeys[Lab_Abs]), NoSound());
    for (int i = 0; i < Cbsong->count(); ++i)
        if (Cbsong->itemText(i) == stored)
            Cbsong->setCurrentIndex(i);
    SbTest->setEnabled(Cbsong->currentIndex() >= 0 && Cbsong->currentText() != NoSound());
}

void InterfacePage::SaveNow()
{
    // The services' saveLayout hook saves when it is given; otherwise the configuration is saved
    // directly.
    if (s_.saveLayout)
        s_.saveLayout();
    else
        s_.shell.config.Save();
}

void InterfacePage::WriteSoundKey()
{
    const int line = SoundLine(Lab_Abs);
    if (line == 0)
        return;
    s_.shell.config.SetLine(line, QString::fromLatin1(kNodeKeys[Lab_Abs]) + QStringLiteral(" = ") + Cbsong->currentText());
}

void InterfacePage::CbsongClick()
{
    SbTest->setEnabled(false);
    // The choice is written and saved at once, not at OK.
    WriteSoundKey();
    SaveNow();
    SbTest->setEnabled(Cbsong->currentText() != NoSound());
}

void InterfacePage::SbTestClick()
{
    // There is nothing to play when no entry is selected or when the entry is the no-sound one.
    if (Cbsong->currentIndex() < 0 || Cbsong->currentText() == NoSound())
        return;
    s_.shell.sounds.PlayFile(QDir(SoundFolder()).filePath(Cbsong->currentText()));
}

void InterfacePage::SbApriClick()
{
    // Browsing needs a file chooser and a selected node; the button is disabled for group nodes.
    if (!s_.shell.chooseFile || Lab_Abs < 0)
        return;
    const LanguageTable& t = s_.shell.language;
    FileRequest request;
    // The stored folder's default is no folder on this system: the dialog starts among the system's sounds.
    request.folder = QFileInfo(SoundFolder()).isDir() ? SoundFolder() : QString::fromLatin1(kSystemSounds);
    request.filter = t.Row(534) + QStringLiteral(" (*.wav)");
    request.defaultSuffix = QStringLiteral("wav");
    QTreeWidgetItem* item = Tw1->currentItem();
    // The dialog title is row 574, then "...", then the selected event's caption in lower case.
    request.title = t.Row(574) + QStringLiteral("...") + (item ? item->text(0).toLower() : QString());
    const QString chosen = s_.shell.chooseFile(this, request);
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    // The folder of the chosen file becomes the new sound folder.
    const QString folder = QDir::cleanPath(file.absolutePath());
    if (folder.isEmpty())
        return;
    // The folder line is written and saved before the list is refilled, so FillSoundList reads the
    // new folder.
    s_.shell.config.SetLine(kSoundFolderLine, QString::fromLatin1(EventSounds::kSoundFolderKey) + QStringLiteral(" = ") + folder);
    SaveNow();
    FillSoundList();
    // findText gives -1 when no listed entry has the chosen file's name.
    Cbsong->setCurrentIndex(Cbsong->findText(file.fileName()));
    WriteSoundKey();
    SaveNow();
    SbTest->setEnabled(true);
}

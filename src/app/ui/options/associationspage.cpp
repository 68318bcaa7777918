/*
 * Builds the desktop options page, which has three parts: a group of file-type boxes with register
 * and remove buttons, a read-only panel listing the files the two types use plus the program's
 * Exec line, and a chooser of where to put a program shortcut. Load copies the stored boxes and
 * the two registered flags into the page, and Store copies them back. Register and Remove change
 * the desktop at once through DesktopIntegration and update Lab_cifra and Lab_scheda as each step
 * succeeds. CreateChosenShortcut maps the Cbox1 index through kPlaces. Every time the panel is
 * entered, left, clicked or typed into, the clipboard is emptied.
 */
#include "app/ui/options/associationspage.h"

#include "app/languagetable.h"
#include "app/messages.h"
#include "app/optionssettings.h"
#include "app/shellservices.h"
#include "app/ui/options/optionsservices.h"
#include "foundation/fixedtexts.h"
#include "services/clipboardaccess.h"
#include "common/ui/plaintextmemo.h"
#include "common/ui/tfrmuac.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace DI = DesktopIntegration;

namespace {

// Cbox1's entries in order: desktop, documents, programs menu, start menu, autostart.
constexpr DI::ShortcutPlace kPlaces[] = {DI::ShortcutPlace::Desktop, DI::ShortcutPlace::Documents,
                                         DI::ShortcutPlace::ProgramsMenu, DI::ShortcutPlace::StartMenu,
                                         DI::ShortcutPlace::Autostart};

} // namespace

AssociationsPage::AssociationsPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet8", parent)
{
    auto* column = new QVBoxLayout(this);
    gbnorv = Named(new QGroupBox(this), "gbnorv");
    column->addWidget(gbnorv);
    auto* types = new QVBoxLayout(gbnorv);
    Cb5 = Named(new QCheckBox(gbnorv), "Cb5");
    Cb6 = Named(new QCheckBox(QStringLiteral("Talvane ship file"), gbnorv), "Cb6");
    Cbpopup = Named(new QCheckBox(QStringLiteral("Popup Menu...send to"), gbnorv), "Cbpopup");
    for (QCheckBox* box : {Cb5, Cb6, Cbpopup})
        types->addWidget(box);
    auto* buttons = new QHBoxLayout;
    Sbas = Named(new QPushButton(gbnorv), "Sbas");
    SbRim = Named(new QPushButton(gbnorv), "SbRim");
    for (QPushButton* b : {Sbas, SbRim}) {
        b->setAutoDefault(false);
        b->setIcon(PageIcon(b == Sbas ? "list-add" : "user-trash"));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    types->addLayout(buttons);

    lab_source = Named(new QLabel(this), "lab_source");
    column->addWidget(lab_source);
    Memo1 = Named(new PlainTextMemo(this), "Memo1");
    Memo1->setReadOnly(true);
    // Both the memo and its viewport are filtered because mouse clicks arrive at the viewport,
    // while focus and key events arrive at the memo itself.
    Memo1->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    column->addWidget(Memo1, 1);

    auto* shortcut = new QHBoxLayout;
    lab_amb = Named(new QLabel(this), "lab_amb");
    Cbox1 = Named(new QComboBox(this), "Cbox1");
    // Five empty entries are added so ApplyCaptions can set each text by index, and so index i
    // matches kPlaces[i].
    Cbox1->addItems({QString(), QString(), QString(), QString(), QString()});
    SbPul = Named(new QPushButton(this), "SbPul");
    SbPul->setIcon(PageIcon("edit-clear"));
    SbPul->setAutoDefault(false);
    shortcut->addWidget(lab_amb);
    shortcut->addWidget(Cbox1, 1);
    shortcut->addWidget(SbPul);
    column->addLayout(shortcut);

    // Linux has no "send to" folder: the box stays as stored and makes nothing.
    Cbpopup->setEnabled(false);
    Cbpopup->setToolTip(FixedTexts::Text(FixedTexts::Id::OptionsSendToNone));

    connect(Sbas, &QPushButton::clicked, this, &AssociationsPage::Register);
    connect(SbRim, &QPushButton::clicked, this, &AssociationsPage::Remove);
    // Index -1 shows no place, which CreateChosenShortcut treats as nothing to make.
    connect(SbPul, &QPushButton::clicked, this, [this] { Cbox1->setCurrentIndex(-1); });
}

void AssociationsPage::ApplyCaptions(const LanguageTable& t)
{
    // The registry and "windows" of the language rows have their Linux counterparts here.
    gbnorv->setTitle(FixedTexts::Text(FixedTexts::Id::OptionsDesktopGroup) + QStringLiteral("..."));
    lab_source->setText(t.Row(519));
    lab_amb->setText(FixedTexts::Text(FixedTexts::Id::OptionsShortcutPlace));
    Cb5->setText(t.Row(163));
    // Rows 521 to 525 fill the entries in kPlaces' order, so i = 2 reads row 523 for the programs
    // menu.
    for (int i = 0; i < 5; ++i)
        Cbox1->setItemText(i, t.Row(521 + i));
    Sbas->setToolTip(t.Row(527));
    SbRim->setToolTip(t.Row(528));
    SbPul->setToolTip(t.Row(529));
    // The panel lists the card type's files, then the encrypted type's, then the Exec line, one
    // per line, inside the fixed text's placeholder.
    QStringList files = DI::TypeFilePaths(s_.desktopRoots, DI::FileType::Card);
    files << DI::TypeFilePaths(s_.desktopRoots, DI::FileType::Encrypted);
    files << QStringLiteral("Exec=") + DI::ExecValue(s_.program.executable, true);
    Memo1->setPlainText(FixedTexts::Text(FixedTexts::Id::OptionsSourcePanel).arg(files.join(QLatin1Char('\n'))));
}

void AssociationsPage::Load(const OptionsSettings& s)
{
    Cb5->setChecked(s.associateEncryptedFiles);
    Cb6->setChecked(s.associateCards);
    Cbpopup->setChecked(s.sendToShortcut);
    Lab_cifra = s.encryptedTypeRegistered;
    Lab_scheda = s.cardTypeRegistered;
    // Lab_din starts false on every load, and only a register or remove that succeeds sets it.
    Lab_din = false;
    // No place is chosen on load, so OK makes no shortcut unless the user picks one.
    Cbox1->setCurrentIndex(-1);
}

void AssociationsPage::Store(OptionsSettings& s) const
{
    s.associateEncryptedFiles = Cb5->isChecked();
    s.associateCards = Cb6->isChecked();
    s.sendToShortcut = Cbpopup->isChecked();
    // The registered flags are stored as Register and Remove left them, not read from the boxes.
    s.encryptedTypeRegistered = Lab_cifra;
    s.cardTypeRegistered = Lab_scheda;
}

void AssociationsPage::PageShown()
{
    Sbas->setText(FixedTexts::Text(FixedTexts::Id::OptionsRegisterTypes));
    SbRim->setText(FixedTexts::Text(FixedTexts::Id::OptionsRemoveTypes));
}

void AssociationsPage::ShowRefusal(const QString& detail)
{
    TFrmUac::ShowRefusal(s_.shell, detail, this);
}

void AssociationsPage::Register()
{
    Lab_din = false;
    QString error;
    bool refused = false;
    // A flag is set only once the type's files are in place.
    if (Cb5->isChecked() && !Lab_cifra) {
        // The encrypted type goes first, and it is skipped when already flagged. If it fails,
        // refused skips the card type, so error keeps the first failure's detail.
        if (DI::RegisterType(s_.desktopRoots, DI::FileType::Encrypted, s_.program, &error))
            Lab_cifra = Lab_din = true;
        else
            refused = true;
    }
    // Only a card registration that succeeds shows the change-done message.
    if (!refused && Cb6->isChecked() && !Lab_scheda) {
        if (DI::RegisterType(s_.desktopRoots, DI::FileType::Card, s_.program, &error)) {
            Lab_scheda = Lab_din = true;
            s_.shell.messages.MsgChangeDone();
        } else {
            refused = true;
        }
    }
    // At most one refusal is shown per click, carrying the detail of the step that failed.
    if (refused)
        ShowRefusal(error);
}

void AssociationsPage::Remove()
{
    Lab_din = false;
    QString error;
    bool refused = false;
    // Remove mirrors Register. With Cb5 ticked, Lab_cifra true and Cb6 unticked, only the
    // encrypted type's files go, Lab_cifra becomes false, Lab_din becomes true, and no message
    // shows.
    if (Cb5->isChecked() && Lab_cifra) {
        if (DI::RemoveType(s_.desktopRoots, DI::FileType::Encrypted, &error))
            Lab_cifra = false, Lab_din = true;
        else
            refused = true;
    }
    if (!refused && Cb6->isChecked() && Lab_scheda) {
        if (DI::RemoveType(s_.desktopRoots, DI::FileType::Card, &error)) {
            Lab_scheda = false, Lab_din = true;
            s_.shell.messages.MsgRemovalDone();
        } else {
            refused = true;
        }
    }
    if (refused)
        ShowRefusal(error);
}

void AssociationsPage::CreateChosenShortcut()
{
    const int choice = Cbox1->currentIndex();
    // Any index outside 0 to 4 makes nothing, including the -1 left by Load or by SbPul.
    if (choice < 0 || choice >= static_cast<int>(std::size(kPlaces)))
        return;
    QString error;
    // A failed shortcut shows the same refusal dialog as a failed type registration.
    if (!DI::CreateShortcut(s_.desktopRoots, kPlaces[choice], s_.program, &error))
        ShowRefusal(error);
}

bool AssociationsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Entering, leaving, clicking or typing in the source panel empties the clipboard.
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        s_.shell.clipboard.Clear();
        break;
    default:
        break;
    }
    // The base filter's answer is returned, so the panel still gets each event after the clipboard
    // is cleared.
    return OptionsPage::eventFilter(watched, event);
}

#include "card/ui/tfrmapri.h"

#include "app/configfile.h"
#include "app/configlines.h"
#include "app/eventsounds.h"
#include "app/messageboxhost.h"
#include "foundation/fixedtexts.h"
#include "app/mainstate.h"
#include "app/settingssnapshot.h"
#include "app/shellservices.h"
#include "app/messages.h"
#include "card/cardsession.h"
#include "card/entrynames.h"
#include "card/ui/carddialogparts.h"
#include "card/ui/cardactions.h"
#include "card/ui/cardservices.h"
#include "app/imagelist.h"
#include "secureinput/ui/passwordkeyfiles.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/safetypanel.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include "card/ui/recentcardsmenu.h"
#include "common/ui/heldwindows.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

TFrmApri::TFrmApri(CardServices& services, CardActions& commands, RecentCardsMenu& recent, QWidget* parent)
    : QDialog(parent), s_(services), m_commands(commands), m_recent(recent)
{
    setObjectName(QStringLiteral("FrmApri"));
    setModal(true);
    s_.shell.config.EnsureIniFile();

    auto* column = new QVBoxLayout(this);
    m_title = WindowTitle::Add(this, column);

    auto* keyRow = new QHBoxLayout();
    m_labPassw = Named(new QLabel(this), "Lab_passw");
    m_edit1 = Named(new TAklEdit(this), "edit1");
    keyRow->addWidget(m_labPassw);
    keyRow->addWidget(m_edit1, 1);
    column->addLayout(keyRow);
    auto* hintRow = new QHBoxLayout();
    hintRow->addWidget(Named(new QLabel(QStringLiteral("Passw + TAB"), this), "Label3"));
    hintRow->addStretch(1);
    // The length and key bits of the typed key.
    m_pb1 = Named(new QLabel(this), "Pb1");
    hintRow->addWidget(m_pb1);
    column->addLayout(hintRow);
    m_capsWarning = CardDialogParts::AddCapsWarning(this, column);
    m_labWaiting = Named(new QLabel(this), "Lab_attesa");
    m_labWaiting->setWordWrap(true);
    m_labWaiting->hide();
    column->addWidget(m_labWaiting);
    m_labAes = Named(new QLabel(QStringLiteral("Key round in progress...please waiting"), this), "Lab_aes");
    m_labAes->hide();
    column->addWidget(m_labAes);

    // The tab stop after the key, outside the visible area: reaching it submits.
    m_edit3 = CardDialogParts::AddSubmitStop(this, "Edit3", this);
    m_edit4 = CardDialogParts::AddDecoyTarget(this, "Edit4");
    m_edit1->installEventFilter(this);

    m_pages = Named(new QTabWidget(this), "PageControl1");
    auto* opening = new QWidget(m_pages);
    // The pages go in while still empty: a tab widget measures a page as it is added, and the
    // dialog is made hidden at start; it is measured once, when first shown.
    m_pages->addTab(opening, QString());
    m_grids = Named(new VirtualGridPage(m_pages), "TabSheet2");
    m_pages->addTab(m_grids, QString());
    auto* grid = new QGridLayout(opening);
    // "Protezione scheda:" heads the protection settings below it (rounds, key file, decoys).
    m_labProt = Named(new QLabel(opening), "Lab_prot");
    QFont heading = m_labProt->font();
    heading.setBold(true);
    m_labProt->setFont(heading);
    grid->addWidget(m_labProt, 0, 0, 1, 2);
    auto* roundCaption = Named(new QLabel(QStringLiteral("AES Key Round:"), opening), "Label5");
    grid->addWidget(roundCaption, 1, 0);
    m_labRound = Named(new QLabel(opening), "Lab_round");
    grid->addWidget(m_labRound, 1, 1);
    // The rounds derive the key from the Master Key with AES whatever the card's cipher is
    // (AES, Twofish or Blowfish): say so, or "AES" reads wrong for a Twofish card.
    for (QLabel* label : {roundCaption, m_labRound})
        label->setToolTip(FixedTexts::Text(FixedTexts::Id::KeyRoundsAreAes));
    m_gbOpen = Named(new QGroupBox(opening), "Gb_open");
    auto* keyFile = new QHBoxLayout(m_gbOpen);
    m_cb3 = Named(new QCheckBox(QStringLiteral("Password parziale"), m_gbOpen), "Cb3");
    m_sbApri = Named(new QPushButton(QStringLiteral("File chiave..."), m_gbOpen), "SbApri");
    m_sbApri->setToolTip(QStringLiteral("Master Key da file|Inserisce la Master Key da un file protetto"));
    m_sbApri->setAutoDefault(false);
    m_sbApri->setFocusPolicy(Qt::NoFocus);
    auto* keyFileColumn = new QVBoxLayout();
    auto* keyFileRow = new QHBoxLayout();
    keyFileRow->addWidget(m_cb3);
    keyFileRow->addStretch(1);
    keyFileRow->addWidget(m_sbApri);
    keyFileColumn->addLayout(keyFileRow);
    keyFileColumn->addWidget(CardDialogParts::AddKeyFileNote(m_gbOpen));
    keyFile->addLayout(keyFileColumn);
    grid->addWidget(m_gbOpen, 2, 0, 1, 2);
    m_labKey = Named(new QLabel(QStringLiteral("AKL keylogger confusion + +"), opening), "lab_key");
    m_trackBar1 = CardDialogParts::MakeAklSlider(opening);
    grid->addWidget(m_labKey, 3, 0);
    grid->addWidget(m_trackBar1, 3, 1);
    m_cb1 = Named(new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), opening), "cb1");
    m_image7 = Named(new QLabel(opening), "Image7");
    if (s_.shell.icons)
        m_image7->setPixmap(QPixmap(s_.shell.icons->IconFile(SafetyPanel::kIconOn)).scaled(16, 16, Qt::KeepAspectRatio));
    auto* protect = new QHBoxLayout();
    protect->addWidget(m_cb1);
    protect->addWidget(m_image7);
    protect->addStretch(1);
    grid->addLayout(protect, 4, 0, 1, 2);
    m_labSafety = Named(new QLabel(opening), "lab_sicurezza");
    m_safety = new SafetyPanel(s_.shell.icons, opening);
    grid->addWidget(m_labSafety, 5, 0);
    grid->addWidget(m_safety, 5, 1, Qt::AlignLeft);
    column->addWidget(m_pages);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_buttons = CardDialogParts::AddButtons(this, buttons, s_, 36);
    column->addLayout(buttons);

    setTabOrder(m_edit1, m_edit3);
    setTabOrder(m_edit3, m_cb1);

    PasswordToolkit::Members m;
    m.password = m_edit1;
    m.protectBox = m_cb1;
    m.protectImage = m_image7;
    m.grids = m_grids;
    m.safety = m_safety;
    m.slider = m_trackBar1;
    m.decoyEdit = m_edit4;
    m.lengthLabel = m_pb1;
    m_kit = std::make_unique<PasswordToolkit>(m);
    m_kit->onFillEnded = [this] {
        if (std::exchange(m_submitAfterFill, false) && isVisible())
            AcceptOpenKey();
    };
    m_kit->lengthText = [](int n) {
        return QStringLiteral("%1 CHR %2 Bit Key").arg(n).arg(8 * n);
    };

    connect(m_buttons.ok, &QPushButton::clicked, this, [this] {
        m_pages->setCurrentIndex(0);
        AcceptOpenKey();
    });
    connect(m_sbApri, &QPushButton::clicked, this, [this] {
        m_cb1->setEnabled(false);
        m_keyFiles->ReadKeyFile(this, s_.Lingua(265) + QStringLiteral("..."), m_cb3->isChecked());
        m_cb1->setEnabled(m_cb1Allowed);
        m_edit1->setFocus();
        m_edit1->end(false);
    });
    connect(m_cb3, &QCheckBox::clicked, this, [this] {
        m_edit1->setFocus();
        m_edit1->setCursorPosition(static_cast<int>(m_edit1->text().size()));
    });
}

TFrmApri::~TFrmApri() = default;

void TFrmApri::ApplyFormTexts()
{
    auto row = [this](int n) { return s_.Lingua(n); };
    m_title.title->setText(row(360));
    m_title.subtitle->setText(row(361));
    m_pages->setTabText(0, row(362) + QStringLiteral("..."));
    m_pages->setTabText(1, row(247) + QStringLiteral("..."));
    m_gbOpen->setTitle(row(265) + QStringLiteral("..."));
    m_cb3->setText(row(264));
    m_labProt->setText(row(363) + QLatin1Char(':'));
    m_labPassw->setText(row(262) + QLatin1Char(':'));
    m_labSafety->setText(row(251) + QLatin1Char(':'));
    m_grids->Cb2()->setText(row(252));
    m_grids->SetRefreshHint(row(278));
    m_sbApri->setToolTip(QStringLiteral("Master Key da file|Inserisce la Master Key da un file protetto\n")
                         + PasswordHost::KeyFileNote());
    CardDialogParts::ApplyButtonTexts(m_buttons, s_);
}

void TFrmApri::ReadOpenOptions()
{
    const IniReader ini = s_.shell.config.Reader();
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    CardDialogParts::ReadUmbrixOption(ini, "NorvOpenUmbrixAlgorithmActive", m_cb1);
    m_cb1Allowed = m_cb1->isEnabled();
    m_kit->ApplyProtectBox();
    m_rounds = CardDialogParts::ReadKeyRounds(ini, 200);
    m_cb3->setChecked(ini.ReadBool(section, QStringLiteral("NorvOpenPartialMasterKey"), true));
    // This dialog shows only the total.
    CardDialogParts::KeyRoundLabels labels;
    labels.round = m_labRound;
    CardDialogParts::ShowKeyRounds(labels, m_rounds);
    s_.shell.config.LoadListConf();
}

void TFrmApri::SaveOpenOptions()
{
    ConfigFile& config = s_.shell.config;
    auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    SetConfigLine(config, ConfigLines::OpenUmbrixAlgorithmActive, flag(m_cb1->isChecked()));
    SetConfigLine(config, ConfigLines::OpenPartialMasterKey, flag(m_cb3->isChecked()));
    config.Save();
}

void TFrmApri::UpdateCapsWarning()
{
    CardDialogParts::UpdateCapsWarning(m_capsWarning, s_);
}

void TFrmApri::ShowWaitingQuestion(bool unlocking)
{
    // A question box left open over the card (iconified with the program, or under this dialog):
    // a key meant for it would go into the master key.
    QString question;
    if (unlocking) {
        for (const QWidget* w : HeldWindows::Open(parentWidget())) {
            const auto* box = qobject_cast<const QMessageBox*>(w);
            if (box && w != this && box->isModal())
                question = box->text();
        }
    }
    m_labWaiting->setText(question.isEmpty() ? QString()
                                             : QStringLiteral("In attesa dietro questa finestra, torna dopo la password: \"")
                                                   + question + QLatin1Char('"'));
    m_labWaiting->setVisible(!question.isEmpty());
}

void TFrmApri::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    QDialog::showEvent(event);
    MainState& st = s_.state;
    const bool unlocking = s_.session.IsLocked();
    m_labClose = false;
    m_submitAfterFill = false;
    m_roundsCaptionShown = false;
    m_labAes->hide();
    ApplyFormTexts();
    setWindowTitle(QString());
    // The program's services as they are now: injector, dictionaries, file dialogs.
    const PasswordHost host = CardDialogParts::Host(s_);
    host.Configure(*m_kit);
    m_keyFiles = std::make_unique<PasswordKeyFiles>(*m_kit, host);
    CardDialogParts::ShowAkl(m_labKey, m_trackBar1, s_.shell.Settings().lab_akl);
    m_kit->ApplyAntiKeylogger(s_.shell.Settings().lab_akl);
    m_labKey->setToolTip(m_trackBar1->toolTip());
    m_pages->setCurrentIndex(0);
    ShowWaitingQuestion(unlocking);
    m_grids->FillVirtualGrids();
    // A countdown stopped here leaves nothing of ours on the clipboard.
    CardServices::Call(s_.dropPendingClipboard);
    ReadOpenOptions();
    m_kit->RefreshSafety();
    CardServices::Call(s_.shell.onDialogShown);

    st.Pan1 = st.Pan2 = true;
    CardServices::Call(s_.clearCardDisplay);
    if (s_.session.State().Lab_path.isEmpty() && !unlocking)
        st.Status1[1].clear();
    s_.EnableActions({ActionId::Trovapas, ActionId::Visualizzatutte}, false);
    if (!unlocking) {
        // An open: the card shown so far leaves the window (its changes were offered for
        // saving by the command that opened this dialog); the chosen path stays.
        const QString chosen = s_.session.State().Lab_path;
        const QString before = s_.session.State().Percorso;
        s_.session.Close();
        s_.session.State().Lab_path = chosen;
        s_.session.State().Percorso = before;
        st.Status1[1].clear();
    }
    CardServices::Call(s_.syncCovers);
    m_edit1->setFocus();
    UpdateCapsWarning();
}

void TFrmApri::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    MainState& st = s_.state;
    m_labAes->hide();
    CardServices::Call(s_.shell.onDialogClosed);
    st.Memo2.clear();
    CardServices::Call(s_.ungrayDialog);
    s_.routing.Lab_virtual = CardDialogRoute::None;
    m_submitAfterFill = false;
    m_kit->WipeFields();
    SaveOpenOptions();
    CardState& card = s_.session.State();
    const bool locked = s_.session.IsLocked();
    if (!m_labClose) {
        m_recent.BuildRecentMenu();
        CardServices::Call(s_.clearCardDisplay);
        // A locked card keeps its path, so that it can still be unlocked and saved.
        if (!locked)
            card.Lab_path.clear();
    }
    // Another card that was not opened over the locked one leaves the locked card's path.
    if (locked && s_.session.HasCard() && !card.Percorso.isEmpty())
        card.Lab_path = card.Percorso;
    QDialog::hideEvent(event);
}

bool TFrmApri::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit3 && event->type() == QEvent::FocusIn) {
        // Only the tab keys reach the stop, not the focus coming back when the dialog is
        // activated again.
        if (CardDialogParts::ReachedByTab(event))
            QMetaObject::invokeMethod(this, &TFrmApri::Edit3Enter, Qt::QueuedConnection);
    } else if (watched == m_edit1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyRelease)) {
        UpdateCapsWarning();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmApri::Edit3Enter()
{
    // The stop must still hold the focus, and no submission or key rounds be running.
    if (!isVisible() || focusWidget() != m_edit3 || m_accepting || s_.session.Busy())
        return;
    // A Tab typed while a key read from a key file still goes in submits once it is all there.
    if (m_kit->Filling()) {
        m_submitAfterFill = true;
        return;
    }
    if (m_edit1->text().isEmpty()) {
        if (m_cb1->isEnabled())
            m_cb1->setFocus();
        else
            m_edit1->setFocus();
        return;
    }
    AcceptOpenKey();
}

void TFrmApri::KeyRefused()
{
    s_.shell.messages.MsgPasswordMismatch();
    m_kit->WipeFields();
    m_edit1->setFocus();
}

void TFrmApri::AcceptOpenKey()
{
    // One submission at a time, and none while key rounds run.
    if (m_accepting || s_.session.Busy())
        return;
    const QScopedValueRollback<bool> accepting(m_accepting, true);
    m_labClose = true;
    if (m_edit1->text().isEmpty()) {
        s_.shell.messages.MsgTypePassword();
        m_edit1->setFocus();
        m_labClose = false;
        return;
    }
    const CardState& card = s_.session.State();
    const bool held = s_.session.HasCard();
    const bool another = held && !card.Lab_path.isEmpty() && !card.Percorso.isEmpty()
                         && card.Lab_path != card.Percorso;
    // The key leaves the field only here, in wiped memory; a field that no longer decrypts has
    // been emptied (MsgUmbrixErrors) and there is nothing to submit.
    const SecureBytes key = m_edit1->Password();
    if (key.empty()) {
        m_labClose = false;
        m_edit1->setFocus();
        return;
    }
    if (held && !another) {
        UnlockCard(key);
    } else if (OpenCard(key, another)) {
        s_.state.EdRic.clear();
    }
}

bool TFrmApri::OpenDamagedCard(const CardDamage& damage, const CardModel& card)
{
    using Id = FixedTexts::Id;
    // Each entry the damage reaches, named as the grid and the tree show it, with the field
    // where it shows; else the first sign's place.
    QStringList where;
    QList<int> passwords;
    for (const CardDamage::Place& place : damage.places) {
        QString at = EntryNames::Entry(card, place.record);
        if (place.field >= 0)
            at += QStringLiteral(", ") + FixedTexts::Text(Id::CardDamageWhereField).arg(place.field + 1);
        where << at;
        if (place.password)
            passwords << place.record;
    }
    if (where.isEmpty()) {
        if (damage.record >= 0) {
            QString at = EntryNames::Entry(card, damage.record);
            if (damage.field >= 0)
                at += QStringLiteral(", ") + FixedTexts::Text(Id::CardDamageWhereField).arg(damage.field + 1);
            where << at;
        } else if (const QString group = EntryNames::Group(card.groups, damage.group); !group.isEmpty()) {
            where << group;
        }
        if (where.isEmpty())
            where << FixedTexts::Text(damage.section == CardDamage::Section::Key ? Id::CardDamageWhereSessionKey
                                                                                 : Id::CardDamageWhereFile);
    }
    QString text = FixedTexts::Text(Id::CardLooksDamaged).arg(EntryNames::Listed(where));
    if (!passwords.isEmpty())
        text += QLatin1Char('\n') + FixedTexts::Text(Id::CardDamagePasswords).arg(EntryNames::Entries(card, passwords));
    s_.shell.sounds.PlaySongMessage();
    return s_.shell.box.Show(MessageBoxHost::Type::Warning, text, MessageBoxHost::Buttons::YesNo)
           == MessageBoxHost::Answer::Yes;
}

bool TFrmApri::OpenCard(const SecureBytes& key, bool overLockedCard)
{
    // The card is read into a staging card; the open card (a locked one too) is replaced only
    // when the read has worked.
    StagedCard staged;
    const QString path = s_.session.State().Lab_path;
    s_.session.SetKeyRounds(s_.shell.Settings().KeyRounds);

    m_labAes->show();
    m_buttons.ok->setEnabled(false);
    m_buttons.close->setEnabled(false);
    m_edit1->setEnabled(false);
    m_roundsCaptionShown = m_labAes->isVisible();
    const CardOutcome outcome = s_.session.Read(path, key, staged);
    m_labAes->hide();
    m_buttons.ok->setEnabled(true);
    m_buttons.close->setEnabled(true);
    m_edit1->setEnabled(true);

    if (!outcome.ok()) {
        m_labClose = false;
        if (outcome.result == CardResult::PasswordMismatch) {
            KeyRefused();
        } else {
            m_commands.ShowOutcome(outcome);
            m_edit1->setFocus();
        }
        return false;
    }

    // A card whose text fails the checks of what every writer writes is opened only when the
    // user says so; nothing is written back without a save.
    if (outcome.damage.Found() && !OpenDamagedCard(outcome.damage, staged.card)) {
        m_kit->WipeFields();
        m_labClose = false;
        return false;
    }

    if (overLockedCard) {
        // The locked card goes only now, after its changes were offered for saving.
        CardState& card = s_.session.State();
        const QString chosen = card.Lab_path;
        card.Lab_path = card.Percorso;
        const bool go = m_commands.AskToKeepChanges();
        card.Lab_path = chosen;
        if (!go) {
            m_kit->WipeFields();
            m_labClose = false;
            return false;
        }
    }

    s_.session.Commit(std::move(staged));
    m_label2 = s_.session.State().Lab_path;
    m_kit->WipeFields();
    m_recent.NoteOpenedCard();
    accept();
    return true;
}

void TFrmApri::UnlockCard(const SecureBytes& key)
{
    const CardOutcome outcome = s_.session.Unlock(key);
    if (outcome.result == CardResult::PasswordMismatch) {
        KeyRefused();
        return;
    }
    if (!outcome.ok()) {
        m_commands.ShowOutcome(outcome);
        m_kit->WipeFields();
        m_labClose = false;
        return;
    }
    s_.state.EdRic.clear();
    s_.session.State().Lab_mod = CardMode::FromFile;
    m_kit->WipeFields();
    accept();
}

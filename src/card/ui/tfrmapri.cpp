#include "card/ui/tfrmapri.h"

#include "app/configfile.h"
#include "app/messages.h"
#include "app/ui/cardlock.h"
#include "app/ui/grayoverlay.h"
#include "app/ui/mainlayout.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "card/cardfile.h"
#include "card/sessionkeys.h"
#include "card/ui/carddialogparts.h"
#include "card/ui/cardactions.h"
#include "card/ui/masterkeyfield.h"
#include "card/ui/recentcardsmenu.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmApri::TFrmApri(NorvellaApp& app, TFrmMain& main) : QDialog(&main), m_app(app), m_main(main)
{
    setObjectName(QStringLiteral("FrmApri"));
    setModal(true);
    m_main.Config().EnsureIniFile();

    auto* column = new QVBoxLayout(this);
    m_title = CardDialogParts::AddTitle(this, column);

    auto* keyRow = new QHBoxLayout();
    m_labPassw = Named(new QLabel(this), "Lab_passw");
    m_edit1 = Named(new QLineEdit(this), "edit1");
    MasterKeyField::Prepare(m_edit1);
    keyRow->addWidget(m_labPassw);
    keyRow->addWidget(m_edit1, 1);
    column->addLayout(keyRow);
    column->addWidget(Named(new QLabel(QStringLiteral("Passw + TAB"), this), "Label3"));
    m_capsWarning = CardDialogParts::AddCapsWarning(this, column);
    m_labAes = Named(new QLabel(QStringLiteral("Key round in progress...please waiting"), this), "Lab_aes");
    m_labAes->hide();
    column->addWidget(m_labAes);

    // The tab stop after the key, outside the visible area: reaching it submits.
    m_edit3 = CardDialogParts::AddSubmitStop(this, "Edit3", this);
    m_edit1->installEventFilter(this);

    m_pages = Named(new QTabWidget(this), "PageControl1");
    auto* opening = new QWidget(m_pages);
    auto* grid = new QGridLayout(opening);
    m_labProt = Named(new QLabel(opening), "Lab_prot");
    grid->addWidget(m_labProt, 0, 0);
    grid->addWidget(Named(new QLabel(QStringLiteral("AES Key Round:"), opening), "Label5"), 1, 0);
    m_labRound = Named(new QLabel(opening), "Lab_round");
    grid->addWidget(m_labRound, 1, 1);
    m_gbOpen = Named(new QGroupBox(opening), "Gb_open");
    auto* keyFile = new QHBoxLayout(m_gbOpen);
    m_cb3 = Named(new QCheckBox(QStringLiteral("Password parziale"), m_gbOpen), "Cb3");
    m_sbApri = Named(new QPushButton(QStringLiteral("..."), m_gbOpen), "SbApri");
    m_sbApri->setToolTip(QStringLiteral("Master Key da file|Inserisce la Master Key da un file protetto"));
    m_sbApri->setEnabled(false); // the key files come with their own part of the program
    keyFile->addWidget(m_cb3);
    keyFile->addWidget(m_sbApri);
    grid->addWidget(m_gbOpen, 2, 0, 1, 2);
    m_labKey = Named(new QLabel(QStringLiteral("AKL keylogger confusion + +"), opening), "lab_key");
    m_trackBar1 = CardDialogParts::MakeAklSlider(opening);
    grid->addWidget(m_labKey, 3, 0);
    grid->addWidget(m_trackBar1, 3, 1);
    m_cb1 = Named(new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), opening), "cb1");
    grid->addWidget(m_cb1, 4, 0, 1, 2);
    m_pages->addTab(opening, QString());
    // The virtual-character grids come with the secure input.
    m_pages->addTab(new QWidget(m_pages), QString());
    column->addWidget(m_pages);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_buttons = CardDialogParts::AddButtons(this, buttons, m_app, 36);
    column->addLayout(buttons);

    setTabOrder(m_edit1, m_edit3);
    setTabOrder(m_edit3, m_cb1);

    connect(m_buttons.ok, &QPushButton::clicked, this, [this] {
        m_pages->setCurrentIndex(0);
        AcceptOpenKey();
    });
    connect(m_cb3, &QCheckBox::clicked, this, [this] {
        m_edit1->setFocus();
        m_edit1->setCursorPosition(static_cast<int>(m_edit1->text().size()));
    });
}

void TFrmApri::ApplyFormTexts()
{
    auto row = [this](int n) { return m_app.Lingua(n); };
    m_title.title->setText(row(360));
    m_title.subtitle->setText(row(361));
    m_pages->setTabText(0, row(362) + QStringLiteral("..."));
    m_pages->setTabText(1, row(247) + QStringLiteral("..."));
    m_gbOpen->setTitle(row(265) + QStringLiteral("..."));
    m_cb3->setText(row(264));
    m_labProt->setText(row(363) + QLatin1Char(':'));
    m_labPassw->setText(row(262) + QLatin1Char(':'));
    CardDialogParts::ApplyButtonTexts(m_buttons, m_app);
}

void TFrmApri::ReadOpenOptions()
{
    const IniReader ini = m_main.Config().Reader();
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    CardDialogParts::ReadUmbrixOption(ini, "NorvOpenUmbrixAlgorithmActive", m_cb1);
    m_rounds = CardDialogParts::ReadKeyRounds(ini, 200);
    m_cb3->setChecked(ini.ReadBool(section, QStringLiteral("NorvOpenPartialMasterKey"), true));
    // This dialog shows only the total.
    CardDialogParts::KeyRoundLabels labels;
    labels.round = m_labRound;
    CardDialogParts::ShowKeyRounds(labels, m_rounds);
    m_main.Config().LoadListConf();
}

void TFrmApri::SaveOpenOptions()
{
    ConfigFile& config = m_main.Config();
    auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    config.SetLine(11, QStringLiteral("NorvOpenUmbrixAlgorithmActive = ") + flag(m_cb1->isChecked()));
    config.SetLine(147, QStringLiteral("NorvOpenPartialMasterKey = ") + flag(m_cb3->isChecked()));
    config.Save();
}

void TFrmApri::UpdateCapsWarning()
{
    CardDialogParts::UpdateCapsWarning(m_capsWarning, m_app);
}

SecureBytes TFrmApri::TypedKey() const
{
    return MasterKeyField::Read(m_edit1);
}

void TFrmApri::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    MainState& st = m_main.State();
    MainLayout& layout = m_main.Layout();
    m_labClose = false;
    m_roundsCaptionShown = false;
    m_labAes->hide();
    ApplyFormTexts();
    setWindowTitle(QString());
    CardDialogParts::ShowAkl(m_labKey, m_trackBar1, st.lab_akl);
    m_pages->setCurrentIndex(0);
    // A countdown stopped here leaves nothing of ours on the clipboard.
    m_main.DropPendingClipboard();
    ReadOpenOptions();
    m_main.OnDialogShown();

    st.Pan1 = st.Pan2 = true;
    m_main.ClearRecordSummary();
    m_main.ClearCardCounts();
    if (m_main.CardSt().Lab_path.isEmpty() && !st.Lab_lok)
        st.Status1[1].clear();
    if (!st.Lab_lok)
        m_main.CardSt().Lista_alfa.clear();
    m_main.EnableActions({"Trovapas", "Visualizzatutte"}, false);
    if (!st.Lab_lok) {
        // An open: the card shown so far leaves the window (its changes were offered for
        // saving by the command that opened this dialog).
        m_main.CardCmds().ResetToNoCard();
        st.Status1[1].clear();
    }
    layout.Status1[1]->setText(st.Status1[1]);
    m_main.SyncCovers();
    m_edit1->setFocus();
    UpdateCapsWarning();
}

void TFrmApri::hideEvent(QHideEvent* event)
{
    MainState& st = m_main.State();
    m_labAes->hide();
    m_main.OnDialogClosed();
    st.Memo2.clear();
    m_main.GrayForm1()->Ungray();
    st.Lab_virtual = 0;
    MasterKeyField::Wipe(m_edit1);
    SaveOpenOptions();
    if (!m_labClose) {
        m_main.Recent().BuildRecentMenu();
        m_main.ResetCardPanel();
        m_main.ClearRecordSummary();
        m_main.ClearCardCounts();
        st.Image6 = st.Image7 = false;
        // A locked card keeps its path, so that it can still be unlocked and saved.
        if (!m_main.Action("Salvscheda")->isEnabled() && !st.Lab_lok)
            m_main.CardSt().Lab_path.clear();
    }
    // Another card that was not opened over the locked one leaves the locked card's path.
    CardState& card = m_main.CardSt();
    if (st.Lab_lok && !m_main.Card().groups.nodes.isEmpty() && !card.Percorso.isEmpty())
        card.Lab_path = card.Percorso;
    QDialog::hideEvent(event);
}

bool TFrmApri::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit3 && event->type() == QEvent::FocusIn) {
        QMetaObject::invokeMethod(this, &TFrmApri::Edit3Enter, Qt::QueuedConnection);
    } else if (watched == m_edit1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyRelease)) {
        UpdateCapsWarning();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmApri::Edit3Enter()
{
    if (!isVisible())
        return;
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
    m_app.Msgs().MsgPasswordMismatch();
    MasterKeyField::Wipe(m_edit1);
    m_edit1->setFocus();
}

void TFrmApri::AcceptOpenKey()
{
    m_labClose = true;
    if (m_edit1->text().isEmpty()) {
        m_app.Msgs().MsgTypePassword();
        m_edit1->setFocus();
        m_labClose = false;
        return;
    }
    const CardState& card = m_main.CardSt();
    const bool held = !m_main.Card().groups.nodes.isEmpty();
    const bool another = held && !card.Lab_path.isEmpty() && !card.Percorso.isEmpty()
                         && card.Lab_path != card.Percorso;
    const SecureBytes key = TypedKey();
    if (held && !another) {
        UnlockCard(key);
    } else if (OpenCard(key, another)) {
        m_main.State().EdRic.clear();
        m_main.CardSt().Lab_mod = 2;
    }
}

bool TFrmApri::OpenCard(const SecureBytes& key, bool overLockedCard)
{
    // The card is read into a staging copy; the window's card (a locked one too) is replaced
    // only when the read has worked.
    CardModel staged;
    CardState stagedState = m_main.CardSt();
    SessionKeys stagedKeys = m_main.Keys();
    CardOutcome outcome;
    const QString path = m_main.CardSt().Lab_path;
    const CardCiphers ciphers = m_main.Ciphers();
    const int rounds = m_main.State().KeyRounds;

    m_labAes->show();
    m_buttons.ok->setEnabled(false);
    m_buttons.close->setEnabled(false);
    m_edit1->setEnabled(false);
    m_roundsCaptionShown = m_labAes->isVisible();
    m_main.RunKeyRounds([&] {
        outcome = CardFile::OpenCard(path, key, staged, stagedState, stagedKeys, ciphers, rounds);
    });
    m_labAes->hide();
    m_buttons.ok->setEnabled(true);
    m_buttons.close->setEnabled(true);
    m_edit1->setEnabled(true);

    if (!outcome.ok()) {
        m_labClose = false;
        if (outcome.result == CardResult::PasswordMismatch) {
            KeyRefused();
        } else {
            m_main.CardCmds().ShowOutcome(outcome);
            m_edit1->setFocus();
        }
        return false;
    }

    if (overLockedCard) {
        // The locked card goes only now, after its changes were offered for saving.
        const QString chosen = m_main.CardSt().Lab_path;
        m_main.CardSt().Lab_path = m_main.CardSt().Percorso;
        const bool go = m_main.CardCmds().AskToKeepChanges();
        m_main.CardSt().Lab_path = chosen;
        if (!go) {
            MasterKeyField::Wipe(m_edit1);
            m_labClose = false;
            return false;
        }
    }

    SessionKeys& keys = m_main.Keys();
    m_main.Card() = std::move(staged);
    m_main.CardSt() = stagedState;
    keys.WrappedSessionKey = stagedKeys.WrappedSessionKey;
    keys.ForgetMasterPassphrase();
    keys.WrappedMasterPassphrase = stagedKeys.WrappedMasterPassphrase;
    stagedKeys.ForgetMasterPassphrase();
    keys.lab_cripta = stagedKeys.lab_cripta;

    m_label2 = m_main.CardSt().Lab_path;
    MasterKeyField::Wipe(m_edit1);
    m_main.CardCmds().ShowOpenedCard();
    accept();
    return true;
}

void TFrmApri::UnlockCard(const SecureBytes& key)
{
    SessionKeys& keys = m_main.Keys();
    bool match = false;
    try {
        // The held passphrase must unwrap; a failure here is reported, not taken for a wrong key.
        if (keys.WrappedMasterPassphrase.isEmpty())
            throw std::runtime_error("no master passphrase held");
        (void)keys.UnwrapMasterPassphrase();
        match = keys.MatchMasterPassphrase(key);
    } catch (const std::exception&) {
        m_app.Msgs().MsgCannotPerform();
        MasterKeyField::Wipe(m_edit1);
        m_labClose = false;
        return;
    }
    if (!match) {
        KeyRefused();
        return;
    }
    m_main.Lock().ShowUnlocked();
    m_main.State().EdRic.clear();
    m_main.CardSt().Lab_mod = 2;
    MasterKeyField::Wipe(m_edit1);
    accept();
}

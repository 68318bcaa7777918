#include "card/ui/cardactions.h"

#include "app/eventsounds.h"
#include "app/messageboxhost.h"
#include "app/messages.h"
#include "app/tmodulo1.h"
#include "app/ui/cardlock.h"
#include "app/ui/grayoverlay.h"
#include "app/ui/mainlayout.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "card/cardfile.h"
#include "card/sessionkeys.h"
#include "card/ui/recentcardsmenu.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

CardActions::CardActions(TFrmMain& main) : m_main(main) {}

bool CardActions::Ask(int row)
{
    m_main.App().Sounds().PlaySongMessage();
    return m_main.App().Box().Show(MessageBoxHost::Type::Warning, m_main.App().Lingua(row),
                                   MessageBoxHost::Buttons::YesNo)
           == MessageBoxHost::Answer::Yes;
}

bool CardActions::AskToKeepChanges()
{
    if (!m_main.CardDirty())
        return true;
    if (m_main.CardSt().Lab_Opcl) {
        if (!Ask(230))
            return true;
        m_main.GrayForm2()->Ungray();
        m_main.ShowNewCardDialog(160);
        return !m_main.CardDirty();
    }
    if (!Ask(231))
        return true;
    return SaveCard();
}

void CardActions::ShowOutcome(const CardOutcome& outcome)
{
    Messages& msgs = m_main.App().Msgs();
    switch (outcome.result) {
    case CardResult::Ok:
        break;
    case CardResult::CannotOpenFile:
        msgs.MsgCannotOpenFile();
        break;
    case CardResult::CannotPerform:
        msgs.MsgCannotPerform();
        break;
    case CardResult::CannotOpenDestination:
        msgs.MsgCannotOpenDestination();
        break;
    case CardResult::PasswordMismatch:
        msgs.MsgPasswordMismatch();
        break;
    }
}

// ---------------------------------------------------------------- new card

void CardActions::NuovaschedaExecute()
{
    MainState& st = m_main.State();
    CardState& card = m_main.CardSt();
    m_main.DropPendingClipboard();
    m_main.EnableActions({"Crealfa"}, false);
    if (m_main.App().hooks.removeSearchGroup)
        m_main.App().hooks.removeSearchGroup();
    if (st.Lab_lok)
        return;
    m_main.Recent().BuildRecentMenu();
    // A card with unsaved changes, also a new one never saved, is not dropped unasked.
    if (m_main.CardDirty()) {
        if (!AskToKeepChanges())
            return;
        m_main.EnableActions({"Salvscheda"}, false);
    }

    card.Lab_mod = 1;
    st.Pan1 = st.Pan2 = false;
    st.Pan3 = true;
    for (QString& panel : st.Status1)
        panel.clear();
    st.ListBox12.clear();
    m_main.Card().Clear();
    m_main.Card().groups = m_main.NewCardGroups();
    card.Lista_alfa.clear();
    card.Lab_Opcl = true;
    card.Lab_salvico = false;
    m_main.Keys().ForgetMasterPassphrase();
    card.Lab_path.clear();
    card.Lab_Alg = 0;

    m_main.EnableActions({"Chiudischeda", "Salvscheda", "Salvaconnome", "Gruppo", "Sottogruppo", "Modifica",
                          "Cancella", "Inseriscipas"},
                         true);
    m_main.EnableActions({"Modipasw", "Cancellapas", "Trovapas", "Clipbo", "Userclipbo", "Apriweb",
                          "Apriwebautologin", "Vediclipbo", "Pulclipbo", "Paswsel", "Tuttepas", "Nascondi",
                          "Analipas", "Riepilog", "Parametri", "Cambiamaster", "Sicarc", "Visualizzatutte",
                          "Bloccosche", "Vedicifratura"},
                         false);
    for (int i = 0; i < 3; ++i)
        m_main.Layout().Status1[i]->clear();

    m_main.ResetCardPanel();
    st.Image6 = st.Image7 = true;
    m_main.SyncCovers();
    // The workspace shows the new card's groups with the first one selected.
    emit m_main.CardOpened();
}

// ---------------------------------------------------------------- open

void CardActions::AprischedaExecute()
{
    MainState& st = m_main.State();
    CardState& card = m_main.CardSt();
    if (m_main.App().hooks.removeSearchGroup)
        m_main.App().hooks.removeSearchGroup();
    if (st.Lab_lok)
        return;
    // The card being left is offered for saving before the file is chosen.
    if (m_main.CardDirty() && !AskToKeepChanges())
        return;

    const int previousMode = card.Lab_mod;
    card.Lab_mod = 2;
    card.Percorso = card.Lab_path;
    card.Lab_path.clear();

    NorvellaApp::FileRequest request;
    request.title = m_main.App().Lingua(232);
    request.folder = m_main.ProgramFolder() + QStringLiteral("Schede/");
    request.defaultSuffix = QStringLiteral("tlq");
    const QString chosen = m_main.App().chooseFile ? m_main.App().chooseFile(&m_main, request) : QString();
    card.Lab_path = chosen;
    if (chosen.isEmpty()) {
        card.Lab_path = card.Percorso;
        card.Lab_mod = previousMode;
        return;
    }
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    const bool cardName = dot >= 0 && chosen.mid(dot) == QLatin1String(".tlq");
    if (!cardName || !QFileInfo(chosen).isFile()) {
        // Said plainly, and the card shown keeps its path.
        m_main.App().Msgs().MsgCannotOpenFile();
        card.Lab_path = card.Percorso;
        card.Lab_mod = previousMode;
        return;
    }
    m_main.ShowOpenDialog(160);
}

// ---------------------------------------------------------------- close

void CardActions::CloseCard(bool fromInactivity)
{
    MainState& st = m_main.State();
    const bool shown = !st.Pan2;
    if (m_main.CardDirty()) {
        if (fromInactivity)
            m_main.Lock().Cover();
        if (!AskToKeepChanges()) {
            if (!fromInactivity)
                m_main.Lock().Uncover();
            return;
        }
    }

    m_main.LoadSettings();
    if (m_main.App().hooks.removeSearchGroup)
        m_main.App().hooks.removeSearchGroup();
    m_main.Card().records.clear();
    m_main.Card().groups.ListIndex.clear();
    m_main.Keys().lab_cripta = 2;
    if (shown) {
        CardFile::CloseCard(m_main.Card(), m_main.CardSt(), m_main.Keys());
        st.EdRic.clear();
        m_main.Layout().EdRic->clear();
        st.Lab_lok = false;
        st.Panlock = false;
        st.Imglock = -1;
        m_main.SetTrayIcon(TModulo1::kTrayUsable);
        ResetToNoCard();
        m_main.RefreshStatus();
        m_main.Recent().TidyRecentList();
        m_main.Recent().BuildRecentMenu();
    }
    m_main.ResetCardPanel();
    m_main.EnableActions({"Inchiaro", "Protetto"}, false);
    m_main.ClearRecordSummary();
    m_main.ClearCardCounts();
    st.Image6 = st.Image7 = false;
    m_main.DropPendingClipboard();
    m_main.Timer(3)->stop();
    st.Timer3 = false;
    m_main.ReClock().Reset();
    m_main.SyncCovers();
    m_main.NotifyCardChanged();
    if (shown)
        emit m_main.CardClosed();
}

// ---------------------------------------------------------------- save

void CardActions::SalvschedaExecute()
{
    MainState& st = m_main.State();
    if (st.Lab_ev7 && m_main.CardHasEntries())
        m_main.ReencryptPasswords();
    if (m_main.App().hooks.removeSearchGroup)
        m_main.App().hooks.removeSearchGroup();
    m_main.StopClipboardCountdown();
    if (st.Pan1)
        return;
    if (!m_main.CardSt().Lab_path.isEmpty())
        SaveCard();
    else
        m_main.ShowNewCardDialog();
}

void CardActions::SalvaconnomeExecute()
{
    MainState& st = m_main.State();
    if (st.Pan1)
        return;
    if (!m_main.CardSt().Lab_path.isEmpty())
        st.Lab_saveas = true;
    st.Lab_dir = m_main.CardSt().Lab_path;
    m_main.ShowNewCardDialog();
}

bool CardActions::SaveCard()
{
    MainState& st = m_main.State();
    CardOutcome outcome;
    const CardCiphers ciphers = m_main.Ciphers();
    const int rounds = st.KeyRounds;
    m_main.RunKeyRounds([&] {
        outcome = CardFile::SaveCard(m_main.Card(), m_main.CardSt(), m_main.Keys(), ciphers, rounds);
    });
    if (!outcome.ok()) {
        ShowOutcome(outcome);
        return false;
    }
    const int records = static_cast<int>(m_main.Card().records.size());
    if (records > 0)
        m_main.EnableActions({"Trovapas", "Crealfa"}, true);
    if (records > 1) {
        st.Pan3 = false;
        m_main.EnableActions({"Sicarc"}, true);
    }
    m_main.EnableActions({"Salvscheda"}, false);
    m_main.EnableActions({"Riepilog"}, true);
    m_main.Config().SetLine(153, QStringLiteral("NorvAlfaExpirationDate = ") + QString::number(st.Lab_alfaspinum));
    m_main.RefreshStatus();
    m_main.SyncCovers();
    return true;
}

CardActions::SaveAsResult CardActions::SaveCardAs(const QString& wrappedMaster, QWidget* dialogParent)
{
    MainState& st = m_main.State();
    CardState& card = m_main.CardSt();
    NorvellaApp::FileRequest request;
    request.save = true;
    request.title = m_main.App().Lingua(229);
    request.folder = m_main.ProgramFolder() + QStringLiteral("Schede/");
    request.fileName = QStringLiteral("Talvane");
    request.defaultSuffix = QStringLiteral("tlq");
    request.filter = QStringLiteral("Talvane Ship (*.tlq)");
    const QString path = m_main.App().chooseFile ? m_main.App().chooseFile(dialogParent, request) : QString();
    if (path.isEmpty())
        return SaveAsResult::Cancelled;

    // The new master key takes over only once the card is written under it.
    SessionKeys& keys = m_main.Keys();
    const QString previous = keys.WrappedMasterPassphrase;
    keys.WrappedMasterPassphrase = wrappedMaster;
    CardOutcome outcome;
    const CardCiphers ciphers = m_main.Ciphers();
    const int rounds = st.KeyRounds;
    m_main.RunKeyRounds([&] {
        outcome = CardFile::SaveCardAs(m_main.Card(), card, keys, ciphers, path, rounds);
    });
    if (!outcome.ok()) {
        keys.WrappedMasterPassphrase = previous;
        ShowOutcome(outcome);
        return SaveAsResult::Failed;
    }

    const int records = static_cast<int>(m_main.Card().records.size());
    m_main.EnableActions({"Salvscheda"}, false);
    m_main.EnableActions({"Riepilog", "Parametri", "Cambiamaster", "Vedicifratura", "Bloccosche"}, true);
    if (records > 0)
        m_main.EnableActions({"Trovapas", "Crealfa"}, true);
    if (records > 1) {
        st.Pan3 = false;
        m_main.EnableActions({"Sicarc"}, true);
    }
    m_main.SyncCovers();

    if (!card.Lab_path.isEmpty() && !st.Lab_saveas)
        m_main.Recent().AddRecentCard();
    m_main.RefreshStatus();
    if (st.Lab_dir != card.Lab_path) {
        st.Lab_saveas = false;
        m_main.Recent().AddRecentCard();
    }
    return SaveAsResult::Saved;
}

// ---------------------------------------------------------------- after a read

void CardActions::ShowOpenedCard()
{
    MainState& st = m_main.State();
    const bool entries = m_main.CardHasEntries();
    m_main.ResetCardPanel();
    st.ListBox3.clear();
    for (int image : m_main.Card().groups.ListBox11)
        st.ListBox3.append(QString::number(image));

    st.Pan1 = st.Pan2 = false;
    st.Lab_lok = false;
    st.Panlock = false;
    st.Imglock = -1;
    m_main.SetRecentMenuVisible(true);
    m_main.SetViewTrayMenuVisible(true);
    m_main.EnableActions({"Chiudischeda", "Gruppo", "Sottogruppo", "Modifica", "Cancella", "Inseriscipas",
                          "Modipasw", "Riepilog", "Parametri", "Cambiamaster", "Bloccosche", "Vedicifratura",
                          "Salvaconnome", "Nuovascheda", "Aprischeda"},
                         true);
    m_main.EnableActions({"Salvscheda"}, false);
    if (entries) {
        m_main.EnableActions({"Crealfa", "Attive", "Inscadenza", "Scadute", "passwneutre", "Trovapas", "Sicarc",
                              "Visualizzatutte"},
                             true);
        m_main.ReClock().Reset();
        m_main.Timer(3)->start();
        st.Timer3 = true;
        st.Pan3 = false;
        st.Panscheda = true;
        m_main.Timer(5)->start();
        st.Timer5 = true;
    }
    st.Image6 = st.Image7 = true;
    m_main.ResetInactivity();
    m_main.SyncCovers();
    m_main.RefreshStatus();
    m_main.SetTrayIcon(TModulo1::kTrayUsable);
    m_main.Recent().NoteOpenedCard();
    emit m_main.CardOpened();
}

// ---------------------------------------------------------------- no card

void CardActions::ResetToNoCard()
{
    MainState& st = m_main.State();
    st.Pan1 = st.Pan2 = st.Pan3 = true;
    m_main.Card().Clear();
    m_main.CardSt().Lista_alfa.clear();
    m_main.EnableActions({"Nuovascheda", "Aprischeda"}, true);
    m_main.SetRecentMenuVisible(true);
    m_main.EnableActions({"Chiudischeda", "Salvscheda", "Salvaconnome", "Gruppo", "Sottogruppo", "Modifica",
                          "Cancella", "Inseriscipas", "Modipasw", "Cancellapas", "Paswsel", "Tuttepas", "Nascondi",
                          "Trovapas", "Clipbo", "Userclipbo", "Apriweb", "Apriwebautologin", "Vediclipbo",
                          "Pulclipbo", "Riepilog", "Parametri", "Cambiamaster", "Crealfa", "Sicarc", "Analipas",
                          "Visualizzatutte", "Bloccosche", "Vedicifratura"},
                         false);
    m_main.SyncCovers();
    m_main.RefreshCardViews();
}

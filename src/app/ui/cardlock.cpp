#include "app/ui/cardlock.h"

#include "foundation/clock.h"
#include "app/eventsounds.h"
#include "app/tmodulo1.h"
#include "app/ui/mainlayout.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "card/ui/cardactions.h"
#include "services/countdowntimer.h"
#include "workspace/ui/cardworkspace.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

QString FileNameOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

CardLock::CardLock(TFrmMain& main) : m_main(main) {}

bool CardLock::IsLocked() const
{
    return m_main.Session().IsLocked();
}

void CardLock::LockDisplay()
{
    MainState& st = m_main.State();
    m_main.SetTrayHint(QStringLiteral("Norvella Freeware\n") + FileNameOf(m_main.CardSt().Lab_path) + QLatin1Char(' ')
                       + m_main.App().Lingua(237) + QLatin1Char(' ')
                       + m_main.Time().Now().toString(QStringLiteral("hh.mm")));
    st.Pan1 = st.Pan2 = st.Pan3 = true;
    // Tree, grid, summary row and counts emptied; a value of ours leaves the clipboard.
    m_main.Workspace().CardClosed();
    m_main.SetRecentMenuVisible(false);
    m_main.EnableActions({ActionId::Nuovascheda, ActionId::Aprischeda, ActionId::Chiudischeda, ActionId::Salvscheda, ActionId::Salvaconnome, ActionId::Inchiaro,
                          ActionId::Protetto, ActionId::Gruppo, ActionId::Sottogruppo, ActionId::Modifica, ActionId::Cancella, ActionId::Inseriscipas, ActionId::Modipasw,
                          ActionId::Cancellapas, ActionId::Paswsel, ActionId::Tuttepas, ActionId::Nascondi, ActionId::Trovapas, ActionId::Clipbo, ActionId::Userclipbo,
                          ActionId::Apriweb, ActionId::Apriwebautologin, ActionId::Vediclipbo, ActionId::Pulclipbo, ActionId::Riepilog, ActionId::Parametri,
                          ActionId::Cambiamaster, ActionId::Crealfa, ActionId::Sicarc, ActionId::Analipas, ActionId::Visualizzatutte},
                         false);
    m_main.SetTrayIcon(TModulo1::kTrayLocked);
    st.Image6 = st.Image7 = false;
    st.Panlock = true;
    st.Imglock = TModulo1::kIconLock;
    m_main.SyncCovers();
}

void CardLock::ShowUnlocked()
{
    MainState& st = m_main.State();
    const bool entries = m_main.CardHasEntries();
    st.Pan1 = st.Pan2 = st.Pan3 = false;
    m_main.SetViewTrayMenuVisible(true);
    m_main.SetRecentMenuVisible(true);
    m_main.EnableActions({ActionId::Chiudischeda, ActionId::Gruppo, ActionId::Sottogruppo, ActionId::Modifica, ActionId::Cancella, ActionId::Riepilog, ActionId::Parametri,
                          ActionId::Cambiamaster, ActionId::Nuovascheda, ActionId::Aprischeda, ActionId::Salvaconnome, ActionId::Analipas, ActionId::Bloccosche},
                         true);
    if (entries) {
        m_main.EnableActions({ActionId::Crealfa, ActionId::Sicarc, ActionId::Visualizzatutte, ActionId::Inchiaro, ActionId::Protetto, ActionId::Attive, ActionId::Inscadenza,
                              ActionId::Scadute, ActionId::passwneutre, ActionId::Trovapas},
                             true);
        st.Panscheda = true;
        m_main.Timer(5)->Start();
        st.Timer5 = true;
    }
    if (m_main.Session().IsModified())
        m_main.EnableActions({ActionId::Salvscheda}, true);
    m_main.RefreshStatus();
    m_main.SetTrayIcon(TModulo1::kTrayUsable);
    st.Image6 = st.Image7 = true;
    m_main.ResetInactivity();
    m_main.StartInactivity();
    // The tree, the grid of the first group and the counts again; the record actions follow.
    m_main.Workspace().CardOpened();
    st.Imglock = -1;
    st.Panlock = false;
    m_main.SyncCovers();
}

void CardLock::InactivityReached()
{
    MainState& st = m_main.State();
    switch (st.Lab_Inat) {
    case 0:
        if (!st.Pan1 && m_main.CardSt().Lab_mod == CardMode::FromFile && !m_main.Workspace().State().Lab_del) {
            m_main.App().Sounds().PlaySongLockCard();
            m_main.CardCmds().InactivityLock();
            m_main.StopInactivity();
        }
        break;
    case 1:
        if (!st.Pan1) {
            m_main.StopInactivity();
            m_main.CardCmds().CloseCard(true);
        }
        break;
    case 2:
        // On a card locked already the lock command asks for the master key first.
        if (st.Lab_icolok)
            m_main.CardCmds().BloccoscheExecute();
        MinimizeApplication();
        break;
    case 3:
        m_main.close();
        break;
    default:
        break;
    }
}

void CardLock::ApplicationEvents1Minimize()
{
    MainState& st = m_main.State();
    if (st.Lab_status == QLatin1String("1"))
        return;
    m_main.App().Sounds().PlaySongApplicationMinimize();
    m_main.SetTrayMenu(m_main.PopupActionBarEx4());
    m_main.Riduciaicona1()->setVisible(true);
    if (QAction* separator = m_main.PopupActionBarEx4()->findChild<QAction*>(QStringLiteral("N42")))
        separator->setVisible(true);
    st.Lab_status = QStringLiteral("1");
    m_main.StopInactivity();
    // The minutes only: the seconds go on from where they were.
    st.LblMin = QStringLiteral("00");
    if (m_main.CardSt().Lab_mod == CardMode::FromFile && st.Lab_icolok && !st.Pan1)
        m_main.CardCmds().BloccoscheExecute();
    m_main.RefreshStatus();
}

void CardLock::ApplicationEvents1Restore()
{
    MainState& st = m_main.State();
    if (st.Lab_status != QLatin1String("1"))
        return;
    m_main.App().Sounds().PlaySongApplicationRestore();
    m_main.SetTrayMenu(m_main.PopupActionBarEx2());
    m_main.Riduciaicona1()->setVisible(false);
    if (QAction* separator = m_main.PopupActionBarEx4()->findChild<QAction*>(QStringLiteral("N42")))
        separator->setVisible(false);
    m_main.StartInactivity();
    st.Lab_rip = true;
    st.Lab_status = QStringLiteral("0");
    if (m_main.isHidden())
        m_main.show();
    m_main.repaint();
    if (m_main.CardSt().Lab_mod == CardMode::FromFile && st.Pan1 && IsLocked())
        m_main.ShowOpenDialog();
}

void CardLock::ApplicationEvents1Deactivate()
{
    const MainState& st = m_main.State();
    if (st.Lab_desk && !st.Pan1 && !m_main.Busy())
        m_main.CardCmds().BloccoscheExecute();
}

void CardLock::MinimizeApplication()
{
    // With a tray the window leaves the task bar: the tray icon is the way back.
    if (m_main.HasTray())
        m_main.hide();
    else
        m_main.showMinimized();
    ApplicationEvents1Minimize();
}

void CardLock::RestoreApplication()
{
    if (m_main.isMinimized() || m_main.isHidden())
        m_main.showNormal();
    m_main.raise();
    m_main.activateWindow();
    ApplicationEvents1Restore();
}

void CardLock::Ripristina1Click()
{
    if (m_main.State().Lab_status != QLatin1String("1"))
        MinimizeApplication();
    else
        RestoreApplication();
}

void CardLock::PopupActionBarEx2Popup()
{
    const bool minimised = m_main.State().Lab_status == QLatin1String("1");
    const QString caption = m_main.App().Lingua(minimised ? 180 : 179);
    m_main.Ripristina1()->setText(caption);
    m_main.Riduciaicona1()->setText(caption);
}

/*
 * Keeps the open card covered while the user is away, and shows it again after the key.
 * LockDisplay and ShowUnlocked set the shared MainState flags, withdraw or give back commands, set
 * the tray and cover or uncover held windows. The inactivity timer's ticks lead to
 * InactivityReached, which locks, closes, minimises or ends as the settings say. The minimise and
 * restore handlers share LockState, whose minimised flag makes a second call do nothing. The
 * restore paths end in WayIn, which asks for the master key on a locked file card.
 */
#include "app/ui/cardlock.h"

#include "app/eventsounds.h"
#include "app/mainstate.h"
#include "app/mainstatus.h"
#include "app/tmodulo1.h"
#include "card/cardsession.h"
#include "card/ui/cardactions.h"
#include "card/ui/cardservices.h"
#include "common/ui/heldwindows.h"
#include "services/countdowntimer.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace {

// Cuts after the last '/' or '\\', so either separator works: "/data/cards/home" gives "home".
// With neither separator, the cut is -1 and the whole path is kept.
QString FileNameOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

CardLock::CardLock(CardServices& card, CardActions& commands, Host host)
    : m_card(card), m_commands(commands), m_host(std::move(host))
{
}

bool CardLock::IsLocked() const
{
    return m_card.session.IsLocked();
}

bool CardLock::LockedCard() const
{
    // Pan1 is set by LockDisplay and cleared by ShowUnlocked, so this needs the covers up as well
    // as the session locked. A card not read from a file never counts.
    return m_card.session.State().Lab_mod == CardMode::FromFile && m_card.state.Pan1 && IsLocked();
}

void CardLock::WayIn(DialogCount::WayIn way)
{
    const bool asking = m_host.askingForKey && m_host.askingForKey();
    // Nothing happens unless AsksForKey agrees for this way in, given the locked card, a key
    // prompt already up and any modal window, and an open-dialog hook is set.
    if (!DialogCount::AsksForKey(way, LockedCard(), asking, QApplication::activeModalWidget() != nullptr) || !m_card.showOpenDialog)
        return;
    m_card.showOpenDialog(0);
    // Unlocked, the windows come back over the main window, the modal one in front with the keys.
    if (!IsLocked() && !m_state.minimised)
        HeldWindows::BringBack(m_host.window);
}

void CardLock::LockDisplay()
{
    MainState& st = m_card.state;
    // The tray hint gives the card's file name, a text from the language table and the lock time
    // as hh.mm.
    if (m_host.setTrayHint)
        m_host.setTrayHint(QStringLiteral("Norvella Freeware\n") + FileNameOf(m_card.session.State().Lab_path)
                           + QLatin1Char(' ') + m_card.Lingua(237) + QLatin1Char(' ')
                           + m_card.shell.Now().toString(QStringLiteral("hh.mm")));
    // Pan1 is raised first: from here LockedCard and the inactivity, minimise and deactivate paths
    // read it as "covered".
    st.Pan1 = st.Pan2 = st.Pan3 = true;
    // Tree, grid, summary row and counts emptied; a value of ours leaves the clipboard.
    Call(m_host.hideCard);
    Call(m_host.setRecentMenuVisible, false);
    // Withdraws the commands that reach the hidden entries. ShowUnlocked gives them back in
    // groups: those needing entries only when there are records, and saving only when there are
    // unsaved changes.
    m_card.EnableActions({ActionId::Nuovascheda, ActionId::Aprischeda, ActionId::Chiudischeda, ActionId::Salvscheda, ActionId::Salvaconnome, ActionId::Inchiaro,
                          ActionId::Protetto, ActionId::Gruppo, ActionId::Sottogruppo, ActionId::Modifica, ActionId::Cancella, ActionId::Inseriscipas, ActionId::Modipasw,
                          ActionId::Cancellapas, ActionId::Paswsel, ActionId::Tuttepas, ActionId::Nascondi, ActionId::Trovapas, ActionId::Clipbo, ActionId::Userclipbo,
                          ActionId::Apriweb, ActionId::Apriwebautologin, ActionId::Vediclipbo, ActionId::Pulclipbo, ActionId::Riepilog, ActionId::Parametri,
                          ActionId::Cambiamaster, ActionId::Crealfa, ActionId::Sicarc, ActionId::Analipas, ActionId::Visualizzatutte},
                         false);
    if (m_host.setTrayIcon)
        m_host.setTrayIcon(TModulo1::kTrayLocked);
    st.Image6 = st.Image7 = false;
    st.Panlock = true;
    st.Imglock = TModulo1::kIconLock;
    // The cover hooks run after Panlock and Imglock are set, and the held windows are covered
    // last.
    CardServices::Call(m_card.syncCovers);
    m_covers.CoverHeld(m_host.window);
}

void CardLock::ShowUnlocked()
{
    MainState& st = m_card.state;
    // Read once: the record commands and the card panel's animation come back only when the card
    // has records.
    const bool entries = m_card.session.HasRecords();
    st.Pan1 = st.Pan2 = st.Pan3 = false;
    Call(m_host.setViewTrayMenuVisible, true);
    Call(m_host.setRecentMenuVisible, true);
    m_card.EnableActions({ActionId::Chiudischeda, ActionId::Gruppo, ActionId::Sottogruppo, ActionId::Modifica, ActionId::Cancella, ActionId::Riepilog, ActionId::Parametri,
                          ActionId::Cambiamaster, ActionId::Nuovascheda, ActionId::Aprischeda, ActionId::Salvaconnome, ActionId::Analipas, ActionId::Bloccosche},
                         true);
    if (entries) {
        m_card.EnableActions({ActionId::Crealfa, ActionId::Sicarc, ActionId::Visualizzatutte, ActionId::Inchiaro, ActionId::Protetto, ActionId::Attive, ActionId::Inscadenza,
                              ActionId::Scadute, ActionId::passwneutre, ActionId::Trovapas},
                             true);
        st.Panscheda = true;
        Call(m_host.startCardPanel);
    }
    if (m_card.session.IsModified())
        m_card.EnableActions({ActionId::Salvscheda}, true);
    CardServices::Call(m_card.refreshStatus);
    if (m_host.setTrayIcon)
        m_host.setTrayIcon(TModulo1::kTrayUsable);
    st.Image6 = st.Image7 = true;
    // The idle count starts again from zero, so time spent locked does not count toward the next
    // inactivity action.
    ResetInactivity();
    StartInactivity();
    // The tree, the grid of the first group and the counts again; the record actions follow.
    Call(m_host.showCard);
    st.Imglock = -1;
    st.Panlock = false;
    CardServices::Call(m_card.syncCovers);
    m_covers.Uncover();
}

void CardLock::ResetInactivity()
{
    MainCounters::ResetInactivity(m_state);
}

void CardLock::StartInactivity()
{
    if (m_host.inactivityTimer)
        m_host.inactivityTimer->Start();
    m_state.inactivityRunning = true;
}

void CardLock::StopInactivity()
{
    if (m_host.inactivityTimer)
        m_host.inactivityTimer->Stop();
    m_state.inactivityRunning = false;
}

void CardLock::InactivityTick()
{
    // The counter moves on every tick. The action runs only when InactivitySecond reports the
    // configured minutes and the host is not busy; a tick while busy runs nothing.
    if (MainCounters::InactivitySecond(m_state, m_settings.inactivityMinutes) && !(m_host.busy && m_host.busy()))
        InactivityReached();
}

void CardLock::InactivityReached()
{
    const MainState& st = m_card.state;
    switch (m_settings.inactivityAction) {
    case InactivityAction::LockCard:
        // Locks only a file card not already covered, and not while the workspace deletes. The
        // timer stops after the lock so no later tick repeats it; if the condition fails, the
        // timer keeps running.
        if (!st.Pan1 && m_card.session.State().Lab_mod == CardMode::FromFile && !(m_host.deleting && m_host.deleting())) {
            m_card.shell.sounds.PlaySongLockCard();
            m_commands.InactivityLock();
            StopInactivity();
        }
        break;
    case InactivityAction::CloseCard:
        if (!st.Pan1) {
            // Stopped before CloseCard so no tick arrives during the close.
            StopInactivity();
            m_commands.CloseCard(true);
        }
        break;
    case InactivityAction::Minimise:
        // On a card locked already the lock command asks for the master key first.
        if (m_settings.lockOnMinimise)
            m_commands.BloccoscheExecute();
        // The minimise handler this reaches also stops the inactivity timer.
        MinimizeApplication();
        break;
    case InactivityAction::CloseProgram:
        m_host.window->close();
        break;
    }
}

void CardLock::ShowMinimiseItems(bool visible)
{
    if (m_host.minimiseItem)
        m_host.minimiseItem->setVisible(visible);
    if (m_host.minimiseSeparator)
        m_host.minimiseSeparator->setVisible(visible);
}

void CardLock::ApplicationEvents1Minimize()
{
    // The guard makes a second call do nothing, so a call from MinimizeApplication followed by a
    // minimise event plays the sound and locks only once.
    if (m_state.minimised)
        return;
    m_card.shell.sounds.PlaySongApplicationMinimize();
    Call(m_host.useTrayMenu, true);
    ShowMinimiseItems(true);
    m_state.minimised = true;
    StopInactivity();
    // The minutes only: the seconds go on from where they were.
    m_state.LblMin = QStringLiteral("00");
    // Locks on minimise only for a file card not already covered.
    if (m_card.session.State().Lab_mod == CardMode::FromFile && m_settings.lockOnMinimise && !m_card.state.Pan1)
        m_commands.BloccoscheExecute();
    CardServices::Call(m_card.refreshStatus);
}

void CardLock::ApplicationEvents1Restore()
{
    if (!m_state.minimised)
        return;
    m_card.shell.sounds.PlaySongApplicationRestore();
    Call(m_host.useTrayMenu, false);
    ShowMinimiseItems(false);
    StartInactivity();
    m_state.restored = true;
    m_state.minimised = false;
    QWidget* window = m_host.window;
    // A minimise to the tray hid the window, so it is shown again before the repaint.
    if (window->isHidden())
        window->show();
    window->repaint();
    // The windows the program holds open come back with it, the modal one in front with the
    // keys; the open dialog for a locked card comes over them.
    HeldWindows::BringBack(window);
    // Called last, so the key prompt for a locked card comes over the windows just brought back.
    WayIn(DialogCount::WayIn::TrayRestore);
}

void CardLock::ApplicationEvents1Deactivate()
{
    // Locks on losing focus only when set to, with the card not yet covered and the host not busy.
    if (m_settings.lockOnDeactivate && !m_card.state.Pan1 && !(m_host.busy && m_host.busy()))
        m_commands.BloccoscheExecute();
}

void CardLock::MinimizeApplication()
{
    // With a tray the window leaves the task bar: the tray icon is the way back.
    if (m_host.hasTray && m_host.hasTray())
        m_host.window->hide();
    else
        m_host.window->showMinimized();
    // Runs the minimise handler at once rather than waiting for an event; its guard absorbs a
    // later one.
    ApplicationEvents1Minimize();
}

void CardLock::RestoreBy(DialogCount::WayIn way)
{
    QWidget* window = m_host.window;
    // showNormal lifts both a task-bar minimise and a tray hide.
    if (window->isMinimized() || window->isHidden())
        window->showNormal();
    // When minimised, the restore handler brings the windows back and asks for the key, so
    // returning here avoids doing both twice.
    if (m_state.minimised) {
        // The restore asks for the key on a locked card.
        ApplicationEvents1Restore();
        return;
    }
    HeldWindows::BringBack(window);
    WayIn(way);
}

bool CardLock::ItemRestores() const
{
    const bool iconified = HeldWindows::ModalIconified(m_host.window);
    // Without a DialogCount, the item restores when the program is minimised or its modal window
    // is iconified. Otherwise DialogCount decides, also using the locked card.
    if (!m_host.dialogs)
        return m_state.minimised || iconified;
    return m_host.dialogs->ItemRestores(m_state.minimised, iconified, LockedCard());
}

void CardLock::Ripristina1Click()
{
    // Restores the program, brings back the modal window it waits on when that was iconified by
    // itself, or asks for the key of the card locked under a window.
    if (!ItemRestores())
        MinimizeApplication();
    else
        RestoreApplication();
}

void CardLock::PopupActionBarEx2Popup()
{
    const bool restores = ItemRestores();
    // Both tray items get the same caption, picked from the language table by ItemRestores.
    const QString caption = m_card.Lingua(restores ? 180 : 179);
    for (QAction* item : {m_host.restoreItem, m_host.minimiseItem}) {
        if (item)
            item->setText(caption);
    }
}

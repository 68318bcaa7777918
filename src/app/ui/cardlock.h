#pragma once

#include "app/dialogcount.h"
#include "app/lockstate.h"
#include "common/ui/windowcovers.h"

#include <QString>

#include <functional>

class CardActions;
class CountdownTimer;
class QAction;
class QWidget;
struct CardServices;

// Protection of the open card while the user is away: the lock action and what a successful
// unlock shows again, the inactivity counter and its actions, the application's minimise,
// restore and deactivate events and the tray items that minimise and restore.
class CardLock {
public:
    // What the lock uses of the window that hosts it, besides the card windows' services.
    struct Host {
        QWidget* window = nullptr;                 // hidden, minimised, restored and closed
        CountdownTimer* inactivityTimer = nullptr; // one tick a second while it runs
        std::function<bool()> busy;                // key rounds or an auto-typing run: no lock
        std::function<bool()> deleting;            // the workspace is deleting: no inactivity lock
        // The card's tree, grid and counts shown again, or emptied while the card is covered.
        std::function<void()> showCard;
        std::function<void()> hideCard;
        std::function<void()> startCardPanel;      // the card panel's animation of a card with entries
        std::function<void(bool visible)> setRecentMenuVisible;
        std::function<void(bool visible)> setViewTrayMenuVisible;
        // The tray: icon (large image list), hint, menu (the dialog menu while minimised) and
        // its items that minimise and restore.
        std::function<bool()> hasTray;
        std::function<void(int index)> setTrayIcon;
        std::function<void(const QString& hint)> setTrayHint;
        std::function<void(bool dialogMenu)> useTrayMenu;
        QAction* restoreItem = nullptr;   // Ripristina1
        QAction* minimiseItem = nullptr;  // Riduciaicona1
        QAction* minimiseSeparator = nullptr;
        // The dialogs and boxes open over the main window, and whether the master key is asked
        // for already (the unlock is up, straight or through the backdrop).
        const DialogCount* dialogs = nullptr;
        std::function<bool()> askingForKey;
    };

    CardLock(CardServices& card, CardActions& commands, Host host);

    // The lock's settings (read with the program's settings) and its running state.
    LockSettings& Settings() { return m_settings; }
    const LockSettings& Settings() const { return m_settings; }
    LockState& State() { return m_state; }
    const LockState& State() const { return m_state; }
    bool Minimised() const { return m_state.minimised; }
    // The idle minutes stand at the configured count (the inactivity action is under way).
    bool InactivityLimitReached() const { return m_state.LblMin == m_settings.inactivityMinutes; }

    // The card is hidden behind its covers until the master key is typed again.
    bool IsLocked() const;
    // The card of a file is locked, its covers shown: a way into the program asks for the key.
    bool LockedCard() const;
    // Whether w is a window held open over the card and covered by the lock.
    bool Covers(const QWidget* w) const { return m_covers.IsCovered(w); }
    // The user went to the program this way: while the card is locked the master key is asked
    // for (once), and after the key every window is back in front as it was.
    void WayIn(DialogCount::WayIn way);

    // The lock's display part (the session was locked): covers, commands withdrawn, lock
    // picture, tray icon and hint. Every window the program holds open over the card is covered
    // and takes no input until the unlock, however it was opened.
    void LockDisplay();
    // A successful unlock (the session was unlocked with the master key): the card is shown
    // again, its commands come back and so do the windows left open over it.
    void ShowUnlocked();
    // The windows covered by the lock given back (the locked card went: closed, or another
    // opened in its place).
    void UncoverWindows() { m_covers.Uncover(); }

    // Inactivity counters to "00"; the inactivity timer on or off.
    void ResetInactivity();
    void StartInactivity();
    void StopInactivity();
    // One second of the inactivity timer.
    void InactivityTick();
    // The inactivity minutes have reached the configured count: lock, close the card,
    // minimise or end the program.
    void InactivityReached();

    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    void ApplicationEvents1Deactivate();
    // Minimise to the tray (or the task bar where there is no tray) and restore from it: the
    // window comes back with every window the program holds open, the modal one in front; on a
    // locked card the master key is asked for, also when the program was not minimised.
    void MinimizeApplication();
    void RestoreApplication() { RestoreBy(DialogCount::WayIn::TrayRestore); }
    // Restores the program, or brings its windows to the front when it was not minimised (a
    // second start asked for it).
    void RestoreAndRaise() { RestoreBy(DialogCount::WayIn::SecondStart); }
    // The tray items "Riduci a icona" / "Ripristina", and their captions (when a tray menu opens
    // or the language changes): "Ripristina" while minimised, and while the modal window the
    // program waits on is iconified by itself (the item brings it back).
    void Ripristina1Click();
    void PopupActionBarEx2Popup();

private:
    void RestoreBy(DialogCount::WayIn way);
    // The tray menu's restore item brings the program back (or asks for the key) as things stand.
    bool ItemRestores() const;
    // The tray menu's minimise item and its separator, shown while the program is minimised.
    void ShowMinimiseItems(bool visible);
    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
    static void Call(const std::function<void(bool)>& hook, bool on)
    {
        if (hook)
            hook(on);
    }

    CardServices& m_card;
    CardActions& m_commands;
    Host m_host;
    LockSettings m_settings;
    LockState m_state;
    WindowCovers m_covers;
};

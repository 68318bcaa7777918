#pragma once

class TFrmMain;

// Protection of the open card while the user is away: the lock action and what a successful
// unlock shows again, the inactivity actions, the application's minimise, restore and
// deactivate events and the tray items that minimise and restore.
class CardLock {
public:
    explicit CardLock(TFrmMain& main);

    // The card is hidden behind its covers until the master key is typed again.
    bool IsLocked() const;

    // The lock's display part (the session was locked): covers, commands withdrawn, lock
    // picture, tray icon and hint.
    void LockDisplay();
    // A successful unlock (the session was unlocked with the master key): the card is shown
    // again and its commands come back.
    void ShowUnlocked();

    // The inactivity minutes have reached the configured count: lock, close the card,
    // minimise or end the program.
    void InactivityReached();

    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    void ApplicationEvents1Deactivate();
    // Minimise to the tray (or the task bar where there is no tray) and restore from it.
    void MinimizeApplication();
    void RestoreApplication();
    // The tray items "Riduci a icona" / "Ripristina" and their captions when a tray menu opens.
    void Ripristina1Click();
    void PopupActionBarEx2Popup();

private:
    TFrmMain& m_main;
};

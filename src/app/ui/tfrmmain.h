#pragma once

#include "app/configfile.h"
#include "app/ui/tfrmintro.h"
#include "app/mainstate.h"
#include "app/viewsettings.h"
#include "card/cardcontainer.h"
#include "card/cardmodel.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class QSystemTrayIcon;
class GrayOverlay;
class MainActions;
class MainLayout;
class NorvellaApp;
class SessionKeys;
class TFrmIntro;

// The main window: menus and tool bars over one set of actions, the work area, the summary
// row, the program panel and the status bar; it owns the program's hidden state (MainState),
// the in-memory configuration file and the five one-second timers, and it is the hub every
// dialog reports to (OnDialogShown / OnDialogClosed).
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Norvella Freeware 4.0 Professional";

    // Creation handler: program folder, icon file, session keys, the splash window (only without
    // parameters), the parameters into Memo2 and the help file.
    TFrmMain(NorvellaApp& app, const QString& programFolder, const QStringList& parameters);
    ~TFrmMain() override;

    NorvellaApp& App() { return m_app; }
    MainState& State() { return m_state; }
    ConfigFile& Config() { return m_config; }
    ViewSettings& View() { return m_view; }
    const QString& ProgramFolder() const { return m_programFolder; }
    const QString& HelpFile() const { return m_helpFile; }
    MainActions& Actions() { return *m_actions; }
    QAction* Action(const char* name) const;
    MainLayout& Layout() { return *m_layout; }
    GrayOverlay* GrayForm1() const { return m_grayForm1; }
    GrayOverlay* GrayForm2() const { return m_grayForm2; }
    QTimer* Timer(int n);  // Timer1 .. Timer5
    QMenu* TrayMenu() const { return m_trayMenu; }
    QMenu* PopupActionBarEx2() const { return m_popupNormal; }
    QMenu* PopupActionBarEx4() const { return m_popupDialog; }
    QAction* Ripristina1() const { return m_ripristina1; }
    QAction* Riduciaicona1() const { return m_riduciaicona1; }
    TFrmIntro* Splash() const { return m_splash; }

    // The open card, the one copy every window reads and changes: groups, records and
    // alphabet (Card), path, cipher and save state (CardSt), and the session keys that hold
    // the master passphrase and protect the passwords (Keys, on the data module's components).
    CardModel& Card() { return m_state.Card; }
    CardState& CardSt() { return m_state.CardSt; }
    SessionKeys& Keys() { return *m_keys; }
    // The data module's card components (key derivation and the three block ciphers).
    CardCiphers Ciphers() const;
    // Shows Card() in the group tree and the record grid.
    void RefreshCardViews();
    // After a change of Card(): refreshes the views and emits CardChanged.
    void NotifyCardChanged();
    // Every password in memory under a fresh session key; counts it and titles the chart.
    // False (and nothing changed) when a password does not decrypt.
    bool ReencryptPasswords();

    // Runs a window made on demand modally, owned by this window, and frees it when its modal
    // loop ends, by an exception too (which then reaches the caller).
    void ShowFormModal(const std::function<QDialog*(QWidget* owner)>& create);
    void ShowFormModal(const QString& className);

    // The hooks every dialog calls when it is shown and when it hides.
    void OnDialogShown();
    void OnDialogClosed();

    // Status bar, tray hint, Percorso and Lab_grup from the card path, cipher and tree.
    void RefreshStatus();
    // Captions and hints of the window from the active language table.
    void ApplyLanguage();
    void ListLanguagePacks();
    // The safety chart of the program panel from Graf1..Graf3.
    void RefreshSafetyChart();
    // Loads the settings into the state and applies what is visible of them.
    void LoadSettings();
    void SaveLayoutSettings();
    // Shows the cover panels and lock panel as the state says.
    void SyncCovers();
    // The view toggles' effect on the window and their ticks, from View().
    void ApplyView();

    // Enables the menu bar, the tool bars, the program panel and the tray menu items.
    void EnableStartupControls();
    // Starts the inactivity timer and the session clock, noting the session start.
    void StartClocks();
    // Restores and raises the window (a second start asked for it).
    void RestoreAndRaise();

    // The launchers of the menu and the panels.
    void ParametriExecute();
    void CambiamasterExecute();
    void CrealfaExecute();
    void SicarcExecute();
    void AnalipasExecute();
    void VorlexExecute();
    void CifrafileExecute();
    void OpzioniExecute();
    void BackupExecute();
    void LinguaggioExecute();
    void AboutExecute();
    void AutocompoExecute();
    void HelponlineExecute();
    void OpenOptionsPage(int page);
    // The view toggles.
    void RigadistatoExecute();
    void PannellonorvellaExecute();
    void RigadiriepilogoExecute();
    void BarrapulsantiExecute();
    void PannelloschedaExecute();
    void GrigliapasExecute();
    void AskSaveCard();
    // Shows the card dialog a routing value names (1 new card, 2 open, 3 entry editor).
    void ShowRoutedCardDialog(int routing);

    // True once the show handler has run.
    bool StartupShown() const { return m_shown; }
    bool CardHasEntries() const { return m_state.Card.HasRecords(); }

    // Texts the status refresh writes, for a path, its size (-1: unknown) and cipher number.
    static QString StatusPanel0(const QString& path, qint64 size, int alg);
    static QString StatusPanel1(const QString& path);
    static QString CipherDescription(int alg);
    // Hover hint of the summary row's expiry: "+ n" days left, "- n" days past, empty when the
    // expiry equals the insertion (less than half a day apart) or a date does not read.
    static QString ExpiryHint(const QString& inserted, const QString& expiry, const QDateTime& now);
    // A date or date-time text as the records and labels hold it; invalid when it does not read.
    static QDateTime ReadDateText(const QString& text);

signals:
    // The card's content changed (groups, records, alphabet); views refill themselves.
    void CardChanged();
    // A card was opened from a file or a new card started; and the card was closed.
    void CardOpened();
    void CardClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Wire();
    void SetPictures();
    void BuildTray();
    void WriteFolderIcon();
    void WriteSiteShortcut();
    void OpenParameters();
    void InactivityTick();
    void SessionTick();
    void LaunchPreamble();
    void ShowNewCardDialog();
    void SetTrayMenu(QMenu* menu);
    void ClearClipboardAtClose();

    NorvellaApp& m_app;
    QString m_programFolder;
    QString m_helpFile;
    MainState m_state;
    std::unique_ptr<SessionKeys> m_keys;
    ViewSettings m_view;
    ConfigFile m_config;
    std::unique_ptr<MainActions> m_actions;
    std::unique_ptr<MainLayout> m_layout;
    GrayOverlay* m_grayForm1 = nullptr;
    GrayOverlay* m_grayForm2 = nullptr;
    QTimer m_timers[5];
    QPointer<TFrmIntro> m_splash;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_popupNormal = nullptr;
    QMenu* m_popupDialog = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_ripristina1 = nullptr;
    QAction* m_riduciaicona1 = nullptr;
    bool m_shown = false;
};

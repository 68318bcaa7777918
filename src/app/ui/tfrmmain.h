#pragma once

#include "app/actionid.h"
#include "app/configfile.h"
#include "app/ui/programend.h"
#include "app/ui/tfrmintro.h"
#include "app/mainstate.h"
#include "app/dialogcount.h"
#include "app/settingssnapshot.h"
#include "app/viewsettings.h"
#include "card/cardmodel.h"
#include "card/reencryptiontriggers.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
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
class CardActions;
class CardLock;
class CardSession;
struct CardServices;
class CardWorkspace;
class CountdownTimer;
class FindingWiring;
class Clock;
class DesktopSiteOpener;
class NorvellaApp;
class QtClipboardAccess;
class RecentCardsMenu;
class SessionKeys;
class SingleInstance;
class SiteOpener;
class TFrmIntro;
class X11Clicks;
struct ShellServices;
struct WorkspaceServices;

// The main window: menus and tool bars over one set of actions, the work area, the summary
// row, the program panel and the status bar; it owns its view state (MainState), the settings
// snapshot, the dialog routing, the in-memory configuration file and the five one-second timers (made by the program object), and it is the hub every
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
    const SettingsSnapshot& Settings() const { return m_settings; }
    DialogRouting& Routing() { return m_routing; }
    // Puts settings in place of the snapshot and shows what is visible of them (icons, chart,
    // the grid's and the clipboard's settings).
    void UseSettings(const SettingsSnapshot& settings);
    // The personal alphabet's expiry choice, kept until the next save of the layout lines.
    void SetAlphabetExpiry(int days) { m_settings.Lab_alfaspinum = days; }
    ConfigFile& Config() { return m_config; }
    ViewSettings& View() { return m_view; }
    const QString& ProgramFolder() const { return m_programFolder; }
    const QString& HelpFile() const { return m_helpFile; }
    MainActions& Actions() { return *m_actions; }
    QAction* Action(ActionId id) const;
    MainLayout& Layout() { return *m_layout; }
    GrayOverlay* GrayForm1() const { return m_grayForm1; }
    GrayOverlay* GrayForm2() const { return m_grayForm2; }
    CountdownTimer* Timer(int n);  // Timer1 .. Timer5
    QMenu* TrayMenu() const { return m_trayMenu; }
    QMenu* PopupActionBarEx1() const { return m_popupTree; }
    QMenu* PopupActionBarEx2() const { return m_popupNormal; }
    QMenu* PopupActionBarEx3() const { return m_popupGrid; }
    QMenu* PopupActionBarEx4() const { return m_popupDialog; }
    QAction* Ripristina1() const { return m_ripristina1; }
    QAction* Riduciaicona1() const { return m_riduciaicona1; }
    TFrmIntro* Splash() const { return m_splash; }

    // The open card: groups, records and alphabet (Card), path, cipher and save state (CardSt),
    // the session keys (Keys, on the data module's components), the lock and the unsaved
    // changes. The window follows its notifications.
    CardSession& Session() { return *m_session; }
    CardModel& Card();
    CardState& CardSt();
    SessionKeys& Keys();
    // What the card windows use of the program.
    CardServices& CardSvc() { return *m_cardServices; }
    WorkspaceServices& WorkspaceSvc() { return *m_services; }
    // The card workspace: group tree, record grid, summary row, clipboard countdown (on
    // Timer2) and the group and entry dialogs.
    CardWorkspace& Workspace() { return *m_workspace; }
    // Search, summaries, alphabet and prints of the card.
    FindingWiring& Finding() { return *m_finding; }
    // What every window family uses of the running program.
    ShellServices& Shell() { return *m_shell; }
    // Shows Card() in the group tree and the record grid (emptied while the card is covered).
    void RefreshCardViews();
    // True while the card holds changes a close would lose: unsaved edits, or a new card that
    // was never saved and holds more than the groups every new card starts with.
    bool CardDirty() const;
    // The groups a new card starts with, captions from the language table.
    GroupModel NewCardGroups() const;

    // The card commands of the File menu, the recent cards, and lock, tray and application
    // events.
    CardActions& CardCmds() { return *m_cardActions; }
    RecentCardsMenu& Recent() { return *m_recent; }
    CardLock& Lock() { return *m_lock; }
    ReencryptionClock& ReClock() { return m_reclock; }
    // The time of day the window reads (lock hint, session start).
    const Clock& Time() const;

    // True while the session's key rounds run on their worker: the window keeps painting but
    // takes no input, and the timers that use the card or its keys skip their ticks.
    bool Busy() const;
    // While an auto-typing run plays the program is busy (nothing locks or re-keys the card)
    // and the main window takes no input.
    void SetAutoTyping(bool on);

    // The preamble of most commands: a running clipboard countdown stops and clears the
    // program's own value.
    void StopClipboardCountdown();
    // Lock, new, open and close: the pending copy ends, the countdown stops and the value the
    // program put on the clipboard leaves it (text the user copied elsewhere stays).
    void DropPendingClipboard();
    // The card panel back to rest (expiry counters, chart animation).
    void ResetCardPanel();
    // The summary row's record fields cleared.
    void ClearRecordSummary();
    // "Voci nella scheda: n" and "Password: n" of the summary row emptied.
    void ClearCardCounts();
    // Tray icon by the large image list's index (17 usable, 18 locked) and the tray hint.
    void SetTrayIcon(int index);
    void SetTrayHint(const QString& hint);
    void SetTrayMenu(QMenu* menu);
    // The tray's menu as the program stands: the dialog menu while it is minimised or a dialog or
    // message box is open (its restore item only while minimised, or while the modal window the
    // program waits on is left iconified), the normal menu otherwise.
    void FollowOpenDialogsInTray();
    void ShowTrayRestoreItem();
    bool HasTray() const { return m_tray != nullptr; }
    // Enables or disables the commands.
    void EnableActions(std::initializer_list<ActionId> actions, bool on);
    // The recent-cards submenu of the File menu and the tray's "Visualizza" submenu.
    void SetRecentMenuVisible(bool visible);
    void SetViewTrayMenuVisible(bool visible);

    // The hooks every dialog calls when it is shown and when it hides.
    void OnDialogShown();
    void OnDialogClosed();
    // A message box of the program shown and answered: while it waits it counts as an open
    // dialog for the tray's menu (help and links only), nothing else of the dialog hooks.
    void OnMessageBoxShown();
    void OnMessageBoxClosed();
    // The dialogs and message boxes open now, one within another.
    int OpenDialogs() const { return m_openDialogs.Count(); }
    // Restores the program when a later start of it asks the running one to come forward.
    void FollowLaterStarts(SingleInstance& instance);

    // Status bar, tray hint, Percorso and Lab_grup from the card path, cipher and tree.
    void RefreshStatus();
    // Captions and hints of the window from the active language table.
    void ApplyLanguage();
    void ListLanguagePacks();
    // The safety chart of the program panel from Graf1..Graf3.
    void RefreshSafetyChart();
    // Reads the settings from the configuration and applies them (UseSettings).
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

    // The view toggles.
    void RigadistatoExecute();
    void PannellonorvellaExecute();
    void RigadiriepilogoExecute();
    void BarrapulsantiExecute();
    void PannelloschedaExecute();
    void GrigliapasExecute();
    // The save question at close; false when the user wanted the card kept but it was not saved.
    bool AskSaveCard();
    // Whether a close now asks the save question before the program ends.
    bool CloseAsks() const;
    // What the end of the program asked from outside uses of this window: its close, whether the
    // close asks and whether a close waits for the user's answer now, and whether the key rounds
    // of a save run.
    ProgramEnd::Host ProgramEndHost();

    // True once the show handler has run.
    bool StartupShown() const { return m_shown; }
    bool CardHasEntries() const;

signals:
    // The card's content changed (groups, records, alphabet); views refill themselves.
    void CardChanged();
    // A card was opened from a file or a new card started; and the card was closed.
    void CardOpened();
    void CardClosed();
    // A close of the window was decided: it closed (the program ends), or the user kept the card.
    void CloseDecided(bool closed);
    // A card command's save question was answered (see CardActions::AskToKeepChanges).
    void CardQuestionDecided(bool settled);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Wire();
    void CreateSession();
    void CreateShell(SiteOpener& sites);
    void CreateWorkspace();
    void FillCardServices();
    void WaitForKeyRounds(const std::function<bool()>& finished);
    void OnSessionChanged(unsigned what);
    void ShowNewCard();
    void ShowOpenedCard();
    // The commands and the card panel of a card with entries.
    void ShowCardWithEntries();
    void ShowSavedCard();
    void ShowClosedCard();
    void ShowCardCleared();
    void ShowUnlocked();
    void WireWorkspace();
    void BuildCardPopups();
    void ShowWorkspaceDialog(QDialog* dialog);
    void ShowSummary();
    QPixmap SummaryPicture(const QString& path);
    void ApplyEnabling();
    void SetPictures();
    void BuildTray();
    // The web-site (with its updates) and partner submenus of tray menu n (1 normal, 2 dialog).
    void AddTrayWebMenus(QMenu* tray, int n);
    // A press or release on one of the program's X windows while a modal window holds back its
    // clicks: true when it is taken here and kept from Qt (see TrayRightClickUnderModal).
    bool ClickUnderModal(quintptr window, unsigned button, bool press);
    // A right press or release on the X window of the tray icon while a modal window holds back
    // its clicks: the press opens the tray's menu at the cursor; false when it is not one.
    bool TrayRightClickUnderModal(quintptr window, bool press);
    // A press on a window of a locked card that cannot take it (a covered window, the main window
    // under a modal one): the master key is asked for. True when it is so.
    bool ClickOnLockedProgram(quintptr window);
    // Opens the tray's menu at a point of the screen, once Qt has taken in that the program went
    // inactive when that is still to come (it would close the menu).
    void OpenTrayMenu(const QPoint& at);
    void CreateLock();
    void WriteFolderIcon();
    void WriteSiteShortcut();
    void OpenParameters();
    void SessionTick();
    void ReencryptionTick();
    // A trigger's re-encryption that changed nothing because a password does not decrypt: said
    // once per card.
    void ReportReencryptionFailure(int damagedRecord, const QString& error);
    void ChartTick();
    void ClearClipboardAtClose();

    NorvellaApp& m_app;
    QString m_programFolder;
    QString m_helpFile;
    MainState m_state;
    SettingsSnapshot m_settings;
    DialogRouting m_routing;
    std::unique_ptr<CardSession> m_session;
    std::unique_ptr<CardServices> m_cardServices;
    bool m_damageReported = false;
    std::unique_ptr<DesktopSiteOpener> m_desktopSites;
    bool m_autoTyping = false;
    std::unique_ptr<QtClipboardAccess> m_clipboard;
    std::unique_ptr<ShellServices> m_shell;
    std::unique_ptr<WorkspaceServices> m_services;
    std::unique_ptr<CardWorkspace> m_workspace;
    std::unique_ptr<FindingWiring> m_finding;
    std::unique_ptr<CardActions> m_cardActions;
    std::unique_ptr<RecentCardsMenu> m_recent;
    std::unique_ptr<CardLock> m_lock;
    ReencryptionClock m_reclock;
    bool m_wasMinimized = false;
    ViewSettings m_view;
    ConfigFile m_config;
    std::unique_ptr<MainActions> m_actions;
    std::unique_ptr<MainLayout> m_layout;
    GrayOverlay* m_grayForm1 = nullptr;
    GrayOverlay* m_grayForm2 = nullptr;
    std::unique_ptr<CountdownTimer> m_timers[5];
    QPointer<TFrmIntro> m_splash;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<X11Clicks> m_clicksUnderModal;
    QMenu* m_popupNormal = nullptr;
    QMenu* m_popupTree = nullptr;
    QMenu* m_popupGrid = nullptr;
    QMenu* m_popupDialog = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_ripristina1 = nullptr;
    QAction* m_riduciaicona1 = nullptr;
    bool m_shown = false;
    // The summary row's pictures by file, each read once.
    QHash<QString, QPixmap> m_summaryPictures;
    DialogCount m_openDialogs;
    // The close waits for the user's answer to its question (or for the new card's save).
    bool m_closeWaits = false;
    // A close that follows the user's answer to the card's save question: it asks nothing more.
    bool m_closeAnswered = false;
};

#pragma once

#include "app/filerequest.h"
#include "foundation/clock.h"
#include "foundation/fixedtexts.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CountdownTimer;
class CountedMessageBoxes;
class DesktopCentring;
class EventSounds;
class LanguageTable;
class MessageBoxHost;
class Messages;
class SiteOpener;
class SoundPlayer;

class QDialog;
class QWidget;
class TFrmApri;
class TFrmLanguage;
class TFrmMain;
class TFrmSalva;
class KeyInjector;
class TModulo1;
class WindowLaunchers;
class WebFetcher;

// The running program: every window made at start-up, in the start-up order, reachable from
// this one object (a test builds a fresh set in a temporary program folder), the launchers of
// every window, and the hooks through which later layers (card, workspace,
// sounds, messages) plug into the main window.
class NorvellaApp {
public:
    // Calls into the workspace and later layers; each is optional until that layer exists.
    struct Hooks {
        std::function<void()> removeSearchGroup;
        std::function<void()> checkUpdatesAndBulletin;
        std::function<void()> showNextTip;
    };

    // A file name asked of the user; the answer is empty when the user cancelled.
    using FileRequest = ::FileRequest;
    using FileChooser = std::function<QString(QWidget* parent, const FileRequest& request)>;

    // The player and the message-box host are the program's real ones, or a test's fakes.
    NorvellaApp(const QString& programFolder, const QStringList& parameters, SoundPlayer& player,
                MessageBoxHost& box);
    ~NorvellaApp();
    NorvellaApp(const NorvellaApp&) = delete;
    NorvellaApp& operator=(const NorvellaApp&) = delete;

    // Creates the data module and the windows in the start-up order.
    void Create();

    Hooks hooks;
    // The file dialogs (a test answers them).
    FileChooser chooseFile;
    // Whether Caps Lock is on now (a test sets it).
    std::function<bool()> capsLockOn;
    // The X11 key injector of the password fields' decoys; null without X11 (a test sets none).
    std::function<KeyInjector*()> keyInjector;
    // Why the password fields cannot send decoy keys through injector (empty when they can).
    static QString InjectorProblem(const KeyInjector* injector);
    // The main window's one-second timers (each calls onTick once a second while it runs);
    // Qt timers unless a test gives timers it ticks itself (set before Create).
    using TimerFactory = std::function<std::unique_ptr<CountdownTimer>(std::function<void()> onTick)>;
    TimerFactory makeTimer;
    // Opens entries' web sites; the desktop's browser when none is set (a test sets one
    // before Create).
    SiteOpener* siteOpener = nullptr;
    // Makes the fetcher of the start-up check of the project's server; without one the
    // program does not go on line (tests that do not ask for it never do).
    std::function<std::unique_ptr<WebFetcher>()> makeWebFetcher;
    // The date the update check compares releases with; the program file's date when invalid.
    QDate programDate;

    // The time of day the windows read; the system clock unless a test set one. One object for
    // the whole run, so whoever holds it reads the clock set last.
    const Clock& Time() const { return m_clock; }
    void SetClock(const Clock* clock);

    QString ProgramFolder() const { return m_programFolder; }
    QStringList Parameters() const { return m_parameters; }

    // Row n of the active language table.
    QString Lingua(int row) const;
    LanguageTable& Language() { return *m_language; }
    EventSounds& Sounds() { return *m_sounds; }
    Messages& Msgs() { return *m_messages; }
    MessageBoxHost& Box();

    // The data module: shared cipher components, secrets and image lists.
    std::unique_ptr<TModulo1> Modulo1;
    TFrmMain* FrmMain = nullptr;
    QPointer<QDialog> FrmCifrafile;
    QPointer<QDialog> FrmAutocompo;
    // The new-card, open and language windows, made at their first use (none of them shows
    // at start unless a card parameter asks for the open window).
    TFrmSalva* FrmSalva();
    TFrmApri* FrmApri();
    TFrmLanguage* FrmLanguage();

    // Makes and opens the windows (made by Create).
    WindowLaunchers& Launchers() { return *m_launchers; }

private:
    QString m_programFolder;
    QStringList m_parameters;
    // Every message box of the program goes through m_box, which counts it among the main
    // window's open dialogs while it waits, and shows it with the host it was given.
    std::unique_ptr<CountedMessageBoxes> m_box;
    std::unique_ptr<LanguageTable> m_language;
    std::unique_ptr<EventSounds> m_sounds;
    std::unique_ptr<Messages> m_messages;
    class ClockSlot : public Clock {
    public:
        QDateTime Now() const override { return current->Now(); }
        const Clock* current = &Clock::System();
    };
    ClockSlot m_clock;
    DesktopCentring* m_centring = nullptr; // owned by the main window
    QPointer<TFrmSalva> m_frmSalva;
    QPointer<TFrmApri> m_frmApri;
    QPointer<TFrmLanguage> m_frmLanguage;
    std::unique_ptr<WindowLaunchers> m_launchers;
};

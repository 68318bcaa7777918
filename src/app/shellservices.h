#pragma once

#include "app/filerequest.h"
#include "app/messageboxhost.h"
#include "crypto/securebytes.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class ClipboardAccess;
class ClipboardGuard;
class Clock;
class ConfigFile;
class CountdownTimer;
class EventSounds;
class ImageList;
class KeyInjector;
class LanguageTable;
class Messages;
class QDialog;
class QWidget;
class RandomSource;
class SiteOpener;
struct SettingsSnapshot;
struct TempPasswordLists;

// What every window family uses of the running program, whatever the family: texts, messages,
// sounds, the configuration, the clipboard and its guard, timers, the site opener, the key
// injector, the file dialogs and the dialog backdrop. The program fills one of these; a test
// fills one with the fakes of tests/support. Each family's services struct holds it by
// reference next to what only that family needs. Hooks left empty do nothing (or answer no).
struct ShellServices {
    ShellServices(ConfigFile& config_, const LanguageTable& language_, Messages& messages_, MessageBoxHost& box_,
                  EventSounds& sounds_, ClipboardAccess& clipboard_, SiteOpener& sites_, QString programFolder_)
        : config(config_), language(language_), messages(messages_), box(box_), sounds(sounds_),
          clipboard(clipboard_), sites(sites_), programFolder(std::move(programFolder_))
    {
    }

    ConfigFile& config;
    const LanguageTable& language;
    Messages& messages;
    MessageBoxHost& box;
    EventSounds& sounds;
    ClipboardAccess& clipboard;
    SiteOpener& sites;
    QString programFolder;

    // The one clipboard guard of the program (every timed copy of a secret goes through it);
    // null in tests that copy nothing.
    ClipboardGuard* clipboardGuard = nullptr;
    // ImageList1 (null: no pictures).
    const ImageList* icons = nullptr;
    // ImageList3, the 32-pixel pictures (null: none).
    const ImageList* largeIcons = nullptr;
    // The system's random source when null.
    RandomSource* random = nullptr;
    // The time of day; the system clock when null.
    const Clock* clock = nullptr;
    // The data module's FileSecret for key files; null: the built-in value.
    const SecureBytes* fileSecret = nullptr;
    // The settings as last read (the defaults of a fresh snapshot when null).
    const SettingsSnapshot* settings = nullptr;
    // The run's temporary password lists (null: nothing is listed).
    TempPasswordLists* tempLists = nullptr;
    // Where the password fields type their decoy keys (X11); null where keys cannot be sent,
    // and then keyInjectorProblem says why. Read them through Keys() and KeysProblem().
    KeyInjector* keyInjector = nullptr;
    QString keyInjectorProblem;
    // When set, fills keyInjector and keyInjectorProblem at the first call of Keys() or
    // KeysProblem(): the program's injector opens a connection of its own to the display,
    // which no window needs before a password field shows.
    std::function<void(ShellServices&)> findKeyInjector;

    KeyInjector* Keys()
    {
        FindKeyInjector();
        return keyInjector;
    }
    const QString& KeysProblem()
    {
        FindKeyInjector();
        return keyInjectorProblem;
    }

    // A one-second timer that calls onTick while it runs (Qt's in the program, a test's own in tests).
    std::function<std::unique_ptr<CountdownTimer>(std::function<void()> onTick)> makeTimer;
    // The file dialogs; answers empty when empty.
    std::function<QString(QWidget* parent, const FileRequest& request)> chooseFile;
    // Runs a dialog modally (exec() when empty).
    std::function<void(QDialog*)> showModal;
    // The main window's anti-keylogger mode (off when empty).
    std::function<bool()> antiKeylogger;
    // The hooks every dialog calls when it is shown and when it hides (backdrop, inactivity).
    std::function<void()> onDialogShown;
    std::function<void()> onDialogClosed;
    // Dims the main window (true) or shows it normally again (false), as the backdrop does;
    // the refusal dialog keeps it dimmed while it shows.
    std::function<void(bool on)> dimMainWindow;
    // Opens help topic `context`.
    std::function<void(int context)> showHelp;
    // The settings read again from the configuration file (after the options window's OK).
    std::function<void()> reloadSettings;

    QString Lingua(int row) const;
    // Starts showing folder in the desktop's file manager and returns at once; when nothing can
    // show it, says notShown in a box of the given type, at once or when the desktop's opener
    // gives up (which may take seconds: the box host outlives the window that asked).
    void ShowFolder(const QString& folder, MessageBoxHost::Type type, const QString& notShown);
    const SettingsSnapshot& Settings() const;
    QDateTime Now() const;
    bool AntiKeylogger() const { return antiKeylogger && antiKeylogger(); }
    void ShowHelp(int context) const
    {
        if (showHelp)
            showHelp(context);
    }
    void FindKeyInjector()
    {
        if (findKeyInjector)
            std::exchange(findKeyInjector, nullptr)(*this);
    }

    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    // The dialog hooks around a modal window that is not one of the program's own (the print
    // previews, the printer and page setup): onDialogShown now, onDialogClosed when it goes.
    class DialogHooks {
    public:
        explicit DialogHooks(const ShellServices& shell) : shell_(shell) { Call(shell_.onDialogShown); }
        ~DialogHooks() { Call(shell_.onDialogClosed); }
        DialogHooks(const DialogHooks&) = delete;
        DialogHooks& operator=(const DialogHooks&) = delete;

    private:
        const ShellServices& shell_;
    };
};

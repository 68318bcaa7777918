#pragma once

#include <functional>
#include <memory>

class CardSession;
class QWidget;
struct WorkspaceServices;

class AutoTypeEngine;
class EntryAutoTyping;
class QtAutoTypeNotifier;
class TFrmAutocompo;
class X11Display;
class X11KeyInjector;
class X11WindowSystem;
struct AutoTypeServices;
struct ShellServices;

// Auto-typing for the program: the recipe player on the X display's keys and windows, made at
// its first use; the recipe window; the entry editor's auto-typing page; and the main window's
// command that plays the recipe of the highlighted entry ("Apri pagina Web con auto
// digitazione", Ctrl+T). While a run plays, the main window holds its inactivity lock, its lock
// on leaving the program and its re-encryption clock, and takes no input.
class AutoTypeLauncher {
public:
    // What a run needs of the window that hosts the command.
    struct Host {
        QWidget* owner = nullptr;                // parent of the recipe window
        CardSession* session = nullptr;          // the card whose entries are typed
        std::function<bool()> covered;           // the card is covered (locked): no run
        std::function<int()> selectedRecord;     // the highlighted entry's record, or -1
        std::function<void(bool)> hold;          // holds the host's locks and clocks during a run
        std::function<bool()> endRequested;      // the program has been told to end (checked before each key)
    };

    // Adds the auto-typing page to the entry editor of workspace.
    AutoTypeLauncher(ShellServices& shell, WorkspaceServices& workspace, Host host);
    ~AutoTypeLauncher();
    AutoTypeLauncher(const AutoTypeLauncher&) = delete;
    AutoTypeLauncher& operator=(const AutoTypeLauncher&) = delete;

    // ApriwebautologinExecute: plays the recipe of the entry of the highlighted grid row.
    void RunAutoTyping();
    // The player, made when first needed; null (after a box saying why) where keys cannot be sent.
    AutoTypeEngine* Player();
    // The recipe window, made at the first call.
    TFrmAutocompo* RecipeWindow();

    // A run plays: the main window's command, a test of the recipe window or of the entry
    // editor, or the recipe window's demonstration.
    bool Running() const;
    // The program ends: the run that plays stops at once, as Esc stops it, without a box.
    void StopForEnd();

private:
    Host host_;
    std::unique_ptr<AutoTypeServices> services_;
    std::unique_ptr<QtAutoTypeNotifier> notifier_;
    std::shared_ptr<X11Display> display_;
    std::unique_ptr<X11KeyInjector> keys_;
    std::unique_ptr<X11WindowSystem> windows_;
    std::unique_ptr<AutoTypeEngine> engine_;
    std::unique_ptr<EntryAutoTyping> entry_;
    TFrmAutocompo* recipeWindow_ = nullptr;
};

#pragma once

#include <memory>

class AutoTypeEngine;
class EntryAutoTyping;
class NorvellaApp;
class QtAutoTypeNotifier;
class QtClipboardAccess;
class TFrmAutocompo;
struct AutoTypeServices;
struct ShellServices;
class X11Display;
class X11KeyInjector;
class X11WindowSystem;

// Auto-typing for the program: the recipe player on the X display's keys and windows, made at
// the first run, and the main window's command that plays the recipe of the highlighted entry
// ("Apri pagina Web con auto digitazione", Ctrl+T). While a run plays, the main window holds
// its inactivity lock, its lock on leaving the program and its re-encryption clock.
class AutoTypeLauncher {
public:
    // Connects the main window's command; app.FrmMain exists.
    explicit AutoTypeLauncher(NorvellaApp& app);
    ~AutoTypeLauncher();
    AutoTypeLauncher(const AutoTypeLauncher&) = delete;
    AutoTypeLauncher& operator=(const AutoTypeLauncher&) = delete;

    // ApriwebautologinExecute: plays the recipe of the entry of the highlighted grid row.
    void RunAutoTyping();
    // The player, made when first needed; null (after a box saying why) where keys cannot be sent.
    AutoTypeEngine* Player();
    QtAutoTypeNotifier& Notifier() { return *notifier_; }
    // The recipe window (made at its place in the start-up order), shown by "Autocomposizione
    // report..." (Shift+F5).
    TFrmAutocompo* RecipeWindow();

private:
    void FillServices();

    NorvellaApp& app_;
    std::unique_ptr<QtClipboardAccess> clipboard_;
    std::unique_ptr<ShellServices> shell_;
    std::unique_ptr<AutoTypeServices> services_;
    TFrmAutocompo* recipeWindow_ = nullptr;
    std::unique_ptr<QtAutoTypeNotifier> notifier_;
    std::shared_ptr<X11Display> display_;
    std::unique_ptr<X11KeyInjector> keys_;
    std::unique_ptr<X11WindowSystem> windows_;
    std::unique_ptr<AutoTypeEngine> engine_;
    std::unique_ptr<EntryAutoTyping> entry_;
};

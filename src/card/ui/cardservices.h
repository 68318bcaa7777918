#pragma once

#include "app/actionid.h"
#include "app/shellservices.h"
#include "services/generatorhook.h"
#include "crypto/securebytes.h"

#include <QString>

#include <functional>
#include <initializer_list>

class CardSession;
class ConfigFile;
class ImageList;
class KeyInjector;
class EventSounds;
class GroupModel;
class LanguageTable;
class MessageBoxHost;
class Messages;
class QWidget;
struct DialogRouting;
struct MainState;

// What the card windows (new-card and open dialogs, card commands, recent cards, lock) use of
// the program: the card session, the main window's view state (covers, lock panel, status
// texts), the dialog routing, the shell's services (with the settings) and a few hooks. The main window fills it
// with its own objects; tests with fakes. Hooks left empty do nothing (or answer no).
struct CardServices {
    CardServices(ShellServices& shell_, CardSession& session_, MainState& state_, DialogRouting& routing_)
        : shell(shell_), session(session_), state(state_), routing(routing_)
    {
    }

    // Texts, messages, sounds, configuration, program folder, file dialogs, key injector,
    // pictures, key-file secret, dialog hooks, help and the settings read again.
    ShellServices& shell;
    CardSession& session;
    MainState& state;       // the main window's covers, status texts and parameters
    DialogRouting& routing; // which card dialog the backdrop shows
    QWidget* window = nullptr; // the card dialogs' parent

    // The keyboard.
    std::function<bool()> capsLockOn;
    // The card dialogs, straight or through the backdrop (pause in ms before the backdrop).
    std::function<void(int pauseMs)> showNewCardDialog;
    std::function<void(int pauseMs)> showOpenDialog;
    // The password generator for the new-card dialog's password (does nothing when empty).
    OpenGenerator openGenerator;
    // The backdrops go (the dialog's own, and the one a closing program shows).
    std::function<void()> ungrayDialog;
    std::function<void()> ungrayClosing;
    // The commands' preambles.
    std::function<void()> removeSearchGroup;
    std::function<void()> stopClipboardCountdown;
    std::function<void()> dropPendingClipboard; // the countdown stops and our value leaves the clipboard
    // The commands' enabling.
    std::function<void(std::initializer_list<ActionId> actions, bool on)> enableActions;
    std::function<bool(ActionId action)> actionEnabled;
    // The window shows the covers, lock panel and status bar of the state.
    std::function<void()> syncCovers;
    std::function<void()> refreshStatus;
    // The summary row and the card panel back to rest.
    std::function<void()> clearCardDisplay;
    // Before the lock command: the card panel at rest, the tray's view submenu hidden.
    std::function<void()> beforeLock;
    // The save question of a changed card was answered: settled (saved, or dropped as the user
    // said), or kept (a save the user wanted did not happen).
    std::function<void(bool settled)> changesQuestionDecided;

    // Row n of the active language table.
    QString Lingua(int row) const;
    // The groups a new card starts with, captions from the language table.
    GroupModel NewCardGroups() const;
    // True while the open card holds changes a close would lose.
    bool CardDirty() const;
    // True when leaving the card (closing the program, opening another) asks about saving it:
    // changes a close would lose, or a new card never saved while the save command is enabled,
    // untouched or not.
    bool OffersSave() const;
    void EnableActions(std::initializer_list<ActionId> actions, bool on) const
    {
        if (enableActions)
            enableActions(actions, on);
    }
    bool ActionEnabled(ActionId action) const { return actionEnabled && actionEnabled(action); }
    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
};

#pragma once

#include "app/shellservices.h"
#include "card/cardsession.h"
#include "services/generatorhook.h"
#include "crypto/securebytes.h"
#include "secureinput/ui/safetypanel.h"

#include <QDateTime>

#include <functional>
#include <vector>

class ConfigFile;
class KeyInjector;
class EventSounds;
class ImageList;
class LanguageTable;
class MessageBoxHost;
class Messages;
class QDialog;
class QWidget;
class SiteOpener;
class TFrmPasw;
struct TempPasswordLists;
struct ReencryptionTriggers;

// What the workspace windows use of the program: the open card, its keys, the shell's
// services and the main window's hooks. The main window fills it with its own objects; tests
// with fakes. Hooks left empty do nothing.
struct WorkspaceServices {
    WorkspaceServices(ShellServices& shell_, CardSession& session_, const ImageList& icons_,
                      const ReencryptionTriggers& triggers_)
        : shell(shell_), session(session_), card(session_.Card()), keys(session_.Keys()), icons(icons_),
          triggers(triggers_)
    {
    }

    // Texts, messages, sounds, configuration, site opener, file dialogs, key injector, key-file
    // secret, temporary password lists, anti-keylogger mode, dialog hooks and help.
    ShellServices& shell;
    CardSession& session;               // MarkModified after a change of the user's
    CardModel& card;                    // the session's
    SessionKeys& keys;                  // the session's
    const ImageList& icons;             // ImageList1
    const ReencryptionTriggers& triggers;

    std::function<QDateTime()> now;     // the clock (the shell's when empty)
    std::function<bool()> cardShown;    // a card is open and not locked (true when empty)
    std::function<void(QDialog*)> showModal; // runs a dialog modally (exec() when empty)

    std::function<void()> removeSearchGroup; // RemoveSearchGroup
    std::function<void()> refreshStatus; // RefreshStatus
    std::function<void()> countExpiries; // CountExpiries, when the editor hides
    std::function<void()> openSearch;    // Trovapas: the search window
    std::function<void()> openCardSummary; // Riepilog: the card summary window
    OpenGenerator openGenerator;         // the password generator for the entry editor's password
    // Pages of other families the entry editor shows after its own (the auto-typing page lives
    // with auto-typing), in this order. Each makes its page for the editor being built; the
    // editor owns the page and captions its tab with the page's window title.
    using EditorPageFactory = std::function<QWidget*(TFrmPasw& editor)>;
    std::vector<EditorPageFactory> editorPages;
    // The main window's protection flags (off when empty).
    std::function<SafetyPanel::Flags()> safetyFlags;

    QDateTime Now() const;
    bool CardShown() const { return cardShown ? cardShown() : true; }
    void ShowModal(QDialog* dialog) const;
    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
};

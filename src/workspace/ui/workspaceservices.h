#pragma once

#include "app/filerequest.h"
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
    WorkspaceServices(CardSession& session_, ConfigFile& config_,
                      const LanguageTable& language_, Messages& messages_, MessageBoxHost& box_, EventSounds& sounds_,
                      SiteOpener& sites_, const ImageList& icons_, const ReencryptionTriggers& triggers_,
                      QString programFolder_)
        : session(session_), card(session_.Card()), keys(session_.Keys()), config(config_), language(language_), messages(messages_),
          box(box_), sounds(sounds_), sites(sites_), icons(icons_), triggers(triggers_),
          programFolder(std::move(programFolder_))
    {
    }

    CardSession& session;               // MarkModified after a change of the user's
    CardModel& card;                    // the session's
    SessionKeys& keys;                  // the session's
    ConfigFile& config;
    const LanguageTable& language;
    Messages& messages;
    MessageBoxHost& box;
    EventSounds& sounds;
    SiteOpener& sites;
    const ImageList& icons;             // ImageList1
    const ReencryptionTriggers& triggers;
    QString programFolder;

    std::function<QDateTime()> now;     // the clock (current time when empty)
    std::function<bool()> cardShown;    // a card is open and not locked (true when empty)
    std::function<void(QDialog*)> showModal; // runs a dialog modally (exec() when empty)

    std::function<void()> removeSearchGroup; // RemoveSearchGroup
    std::function<void()> refreshStatus; // RefreshStatus
    std::function<void()> onDialogShown;
    std::function<void()> onDialogClosed;
    std::function<void()> countExpiries; // CountExpiries, when the editor hides
    std::function<void()> openSearch;    // Trovapas: the search window
    std::function<void()> openCardSummary; // Riepilog: the card summary window
    std::function<void(int)> showHelp;   // help context
    OpenGenerator openGenerator;         // the password generator for the entry editor's password
    // Pages of other families the entry editor shows after its own (the auto-typing page lives
    // with auto-typing), in this order. Each makes its page for the editor being built; the
    // editor owns the page and captions its tab with the page's window title.
    using EditorPageFactory = std::function<QWidget*(TFrmPasw& editor)>;
    std::vector<EditorPageFactory> editorPages;
    TempPasswordLists* tempLists = nullptr; // the run's temporary password lists (none: empty pages)
    // Where the password fields type their decoy keys (X11); null where keys cannot be sent,
    // and then keyInjectorProblem says why.
    KeyInjector* keyInjector = nullptr;
    QString keyInjectorProblem;
    // The data module's FileSecret for key files; null: the built-in value.
    const SecureBytes* fileSecret = nullptr;
    // The file dialogs (the key-file button); answers empty when empty.
    std::function<QString(QWidget* parent, const FileRequest& request)> chooseFile;
    // The main window's anti-keylogger mode and protection flags (off when empty).
    std::function<bool()> antiKeylogger;
    std::function<SafetyPanel::Flags()> safetyFlags;

    QDateTime Now() const { return now ? now() : QDateTime::currentDateTime(); }
    bool CardShown() const { return cardShown ? cardShown() : true; }
    void ShowModal(QDialog* dialog) const;
    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
};

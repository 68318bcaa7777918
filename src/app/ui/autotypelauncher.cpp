/*
 * Makes the auto-typing parts as late as it can and keeps them while the launcher lives. The
 * constructor only wires the services and the editor page. Player opens the X display once and
 * builds the key injector, window system and engine on it. RunAutoTyping makes one EntryAutoTyping
 * over that engine and plays the highlighted record. Members are destroyed in reverse order of
 * declaration, so entry_ and engine_ go before the keys_, windows_ and display_ they were built
 * on.
 */
#include "app/ui/autotypelauncher.h"

#include "app/shellservices.h"
#include "autotype/autotypeengine.h"
#include "autotype/entryautotyping.h"
#include "autotype/ui/autotypeservices.h"
#include "autotype/ui/entryautotypingpage.h"
#include "autotype/ui/qtautotypenotifier.h"
#include "autotype/ui/tfrmautocompo.h"
#include "foundation/fixedtexts.h"
#include "platform/platformavailability.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "platform/x11windowsystem.h"
#include "workspace/ui/workspaceservices.h"

#include <utility>

AutoTypeLauncher::AutoTypeLauncher(ShellServices& shell, WorkspaceServices& w, Host host)
    : host_(std::move(host)), services_(std::make_unique<AutoTypeServices>(shell)),
      notifier_(std::make_unique<QtAutoTypeNotifier>(shell.box))
{
    AutoTypeServices& s = *services_;
    // Pages and windows reach the player only through this lambda, so the display is opened at the
    // first use, not here.
    s.player = [this] { return Player(); };
    s.openGenerator = w.openGenerator;
    s.safetyFlags = w.safetyFlags;
    // The recipe builder and tester go onto the entry editor's "Internet..." page (no tab of
    // their own).
    w.editorPages.push_back([this](TFrmPasw& editor) -> QWidget* {
        new EntryAutoTypingPage(editor, *services_);
        return nullptr;
    });
}

AutoTypeLauncher::~AutoTypeLauncher() = default;

TFrmAutocompo* AutoTypeLauncher::RecipeWindow()
{
    if (!recipeWindow_)
        recipeWindow_ = new TFrmAutocompo(*services_, host_.owner);
    return recipeWindow_;
}

AutoTypeEngine* AutoTypeLauncher::Player()
{
    if (!engine_) {
        // A display already opened is kept, even one without a handle. A failed call leaves
        // engine_ null, so each later call tries again and shows the box again.
        if (!display_ && PlatformAvailability::HasX11Display())
            display_ = X11Display::Open();
        if (!display_ || !display_->Handle()) {
            notifier_->ShowMessage(AutoTypeEngine::Caption(), FixedTexts::Text(FixedTexts::Id::KeystrokesNeedX11));
            return nullptr;
        }
        keys_ = std::make_unique<X11KeyInjector>(display_);
        windows_ = std::make_unique<X11WindowSystem>(display_);
        engine_ = std::make_unique<AutoTypeEngine>(*keys_, *windows_, services_->shell.sites, *notifier_);
        engine_->SetEndRequested(host_.endRequested);
    }
    return engine_.get();
}

void AutoTypeLauncher::RunAutoTyping()
{
    if (host_.covered())
        return;
    const int record = host_.selectedRecord();
    // No run when no entry is highlighted, or while the previous entry run still plays.
    if (record < 0 || (entry_ && entry_->Running()))
        return;
    AutoTypeEngine* engine = Player();
    if (!engine)
        return;
    if (!entry_) {
        // Made once on the engine and kept for every later run.
        entry_ = std::make_unique<EntryAutoTyping>(*host_.session, *engine, *notifier_);
        entry_->hold = host_.hold;
    }
    (void)entry_->RunAutoTyping(record);
}

bool AutoTypeLauncher::Running() const
{
    return (engine_ && engine_->Running()) || (recipeWindow_ && recipeWindow_->DemonstrationRunning());
}

void AutoTypeLauncher::StopForEnd()
{
    if (engine_)
        engine_->StopForEnd();
    if (recipeWindow_)
        recipeWindow_->StopDemonstration();
}

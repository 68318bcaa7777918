#include "app/ui/autotypelauncher.h"

#include "app/actionid.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "autotype/autotypeengine.h"
#include "autotype/entryautotyping.h"
#include "app/shellservices.h"
#include "app/tmodulo1.h"
#include "autotype/ui/autotypeservices.h"
#include "autotype/ui/entryautotypingpage.h"
#include "autotype/ui/qtautotypenotifier.h"
#include "autotype/ui/tfrmautocompo.h"
#include "foundation/fixedtexts.h"
#include "platform/platformavailability.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "platform/x11windowsystem.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/qtclipboardaccess.h"
#include "workspace/ui/workspaceservices.h"

#include <QAction>

AutoTypeLauncher::AutoTypeLauncher(NorvellaApp& app)
    : app_(app), notifier_(std::make_unique<QtAutoTypeNotifier>(app.Box()))
{
    QAction* action = app_.FrmMain->Action(ActionId::Apriwebautologin);
    QObject::connect(action, &QAction::triggered, app_.FrmMain, [this] { RunAutoTyping(); });
    // The entry editor's "Internet..." page gets its recipe builder and tester when it is made.
    app_.FrmMain->WorkspaceSvc().onEditorMade = [this](TFrmPasw* editor) {
        if (!services_)
            FillServices();
        new EntryAutoTypingPage(*editor, *services_);
    };
}

AutoTypeLauncher::~AutoTypeLauncher() = default;

void AutoTypeLauncher::FillServices()
{
    TFrmMain& main = *app_.FrmMain;
    WorkspaceServices& w = main.WorkspaceSvc();
    clipboard_ = std::make_unique<QtClipboardAccess>();
    shell_ = std::make_unique<ShellServices>(main.Config(), app_.Language(), app_.Msgs(), app_.Box(), app_.Sounds(),
                                             *clipboard_, w.sites, app_.ProgramFolder());
    ShellServices& sh = *shell_;
    sh.icons = &app_.Modulo1->ImageList1;
    sh.tempLists = w.tempLists;
    sh.chooseFile = [this](QWidget* parent, const FileRequest& request) {
        return app_.chooseFile ? app_.chooseFile(parent, request) : QString();
    };
    sh.antiKeylogger = [&main] { return main.State().lab_akl; };
    sh.onDialogShown = [&main] { main.OnDialogShown(); };
    sh.onDialogClosed = [&main] { main.OnDialogClosed(); };
    sh.showHelp = [this](int context) { app_.ShowHelp(context); };
    services_ = std::make_unique<AutoTypeServices>(sh);
    AutoTypeServices& s = *services_;
    s.player = [this] { return Player(); };
    s.decoyKeys = w.keyInjector;
    s.decoyProblem = w.keyInjectorProblem;
    s.openGenerator = w.openGenerator;
    s.safetyFlags = w.safetyFlags;
}

TFrmAutocompo* AutoTypeLauncher::RecipeWindow()
{
    if (!recipeWindow_) {
        if (!services_)
            FillServices();
        recipeWindow_ = new TFrmAutocompo(*services_, app_.FrmMain);
    }
    return recipeWindow_;
}

AutoTypeEngine* AutoTypeLauncher::Player()
{
    if (!engine_) {
        if (!display_ && PlatformAvailability::HasX11Display())
            display_ = X11Display::Open();
        QString problem;
        if (!display_ || !display_->Handle())
            problem = FixedTexts::Text(FixedTexts::Id::KeystrokesNeedX11);
        if (problem.isEmpty()) {
            keys_ = std::make_unique<X11KeyInjector>(display_);
            windows_ = std::make_unique<X11WindowSystem>(display_);
            engine_ = std::make_unique<AutoTypeEngine>(*keys_, *windows_, app_.FrmMain->WorkspaceSvc().sites, *notifier_);
        } else {
            notifier_->ShowMessage(AutoTypeEngine::Caption(), problem);
        }
    }
    return engine_.get();
}

void AutoTypeLauncher::RunAutoTyping()
{
    TFrmMain& main = *app_.FrmMain;
    if (main.State().Pan1)
        return;
    const int record = main.Workspace().SelectedRecord();
    if (record < 0 || (entry_ && entry_->Running()))
        return;
    AutoTypeEngine* engine = Player();
    if (!engine)
        return;
    if (!entry_) {
        entry_ = std::make_unique<EntryAutoTyping>(main.Session(), *engine, *notifier_);
        entry_->hold = [&main](bool on) { main.SetAutoTyping(on); };
    }
    (void)entry_->RunAutoTyping(record);
}

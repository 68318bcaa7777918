/*
 * Builds the program's windows on demand and runs them modally from the main window's commands.
 * The constructor creates the sub-launchers (generator, extras, options, file encryption,
 * auto-typing) in an order that lets each later one use an earlier one, and fills the factories
 * and hooks that other parts of the program call back through. Wire() then connects the main
 * window's actions and option buttons to the Show methods, most of which run Preamble and test the
 * main window's state flags before opening anything. Card dialogs take their own path which, with
 * lab_akl on, runs them over a TFrmGlass backdrop that greys the main window.
 */
#include "app/ui/windowlaunchers.h"
#include "services/webfetcher.h"

#include "app/actionid.h"
#include "app/configfile.h"
#include "app/languagetable.h"
#include "app/mainstate.h"
#include "app/shellservices.h"
#include "app/ui/autotypelauncher.h"
#include "autotype/ui/tfrmautocompo.h"
#include "app/ui/fileencryptionlauncher.h"
#include "app/tmodulo1.h"
#include "analysis/ui/tfrmanalizza.h"
#include "analysis/ui/tfrmglobal.h"
#include "app/ui/extraswiring.h"
#include "app/ui/findingwiring.h"
#include "app/ui/tfrmabout.h"
#include "app/ui/generatorlauncher.h"
#include "app/ui/grayoverlay.h"
#include "app/ui/mainlayout.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/programend.h"
#include "app/ui/options/optionslauncher.h"
#include "app/ui/tfrmglass.h"
#include "app/ui/tfrmlanguage.h"
#include "app/ui/tfrmmain.h"
#include "card/ui/cardservices.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "card/ui/tfrmsetting.h"
#include "files/ui/backupservices.h"
#include "files/ui/tfrmbackup.h"
#include "foundation/fixedtexts.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/tfrmpasw.h"
#include "workspace/ui/workspaceservices.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QToolButton>

#include <QFile>
#include <QThread>

#include <utility>

namespace {

// The picture the desktop shows for the program's file types and launchers.
QByteArray ProgramIcon(const TModulo1& modulo)
{
    // An icon file that cannot be opened gives an empty byte array instead of an error.
    QFile icon(modulo.ImageList3.IconFile(TModulo1::kTrayUsable));
    return icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
}

} // namespace

// With the main window as parent, Qt deletes this object, and with it every launcher it owns, when
// the main window goes. generator_ is made before the openGenerator hooks and the file launcher
// that use it, and extras_ before the factories and hooks that reach it.
WindowLaunchers::WindowLaunchers(NorvellaApp& app, TFrmMain& main, ShellServices& shell_)
    : QObject(&main), shell(shell_), app_(app), main_(main)
{
    shell.showHelp = [this](int context) { ShowHelp(context); };
    factories.setting = [this](QWidget* owner) -> QDialog* { return new TFrmSetting(main_.CardSvc(), owner); };
    generator_ = std::make_unique<GeneratorLauncher>(shell, *this);
    // One callback serves both the card and the workspace services, so every generator request
    // from them goes through the same GeneratorLauncher.
    const OpenGenerator openGenerator = [this](GeneratorCaller caller, PasswordTaker take) {
        generator_->Open(caller, std::move(take));
    };
    main_.CardSvc().openGenerator = openGenerator;
    main_.WorkspaceSvc().openGenerator = openGenerator;
    factories.generator = [this](QWidget* owner) -> QDialog* { return generator_->MakeForMainWindow(owner); };
    ExtrasWiring::Host extras;
    extras.window = &main_;
    extras.session = &main_.Session();
    extras.workspace = &main_.Workspace();
    extras.state = &main_.State();
    extras.settings = &main_.Settings();
    extras.actions = &main_.Actions();
    extras.layout = &main_.Layout();
    // With no makeWebFetcher set on the app, this gives null instead of calling an empty function.
    extras.makeWebFetcher = [&app = app_] { return app.makeWebFetcher ? app.makeWebFetcher() : nullptr; };
    extras.programDate = app_.programDate;
    extras_ = std::make_unique<ExtrasWiring>(shell, std::move(extras));
    // These hooks hold a raw pointer to extras_, which stays valid as long as this object owns it.
    app_.hooks.checkUpdatesAndBulletin = [e = extras_.get()] { e->ScheduleUpdateCheck(); };
    app_.hooks.showNextTip = [e = extras_.get()] { e->ShowFirstTip(); };
    // extras_->Analysis() is read each time a window is made, not when the factory is set.
    factories.global = [this](QWidget* owner) -> QDialog* { return new TFrmGlobal(extras_->Analysis(), owner); };
    factories.analysis = [this](QWidget* owner) -> QDialog* { return new TFrmAnalizza(extras_->Analysis(), owner); };
    options_ = std::make_unique<OptionsLauncher>(shell, main_.State().Lab_opzioni, [this] { main_.SaveLayoutSettings(); },
                                                 ProgramIcon(*app_.Modulo1));
    factories.options = [this](QWidget* owner) -> QDialog* { return options_->Make(owner); };
    factories.backup = [this](QWidget* owner) -> QDialog* {
        return new TFrmBackup(std::make_unique<BackupServices>(shell), owner);
    };
    factories.about = [this](QWidget* owner) -> QDialog* { return new TFrmAbout(app_.ProgramFolder(), owner); };

    // The file-encryption and recipe windows are made when first opened.
    files_ = std::make_unique<FileEncryptionLauncher>(
        shell, *app_.Modulo1, *generator_, [this] { return std::exchange(main_.State().Memo2, {}); },
        main_.WorkspaceSvc().safetyFlags, &main_);
    // The host reads the main window through callbacks at each use, so it sees the current Pan1,
    // selected record and end request, not copies taken here.
    AutoTypeLauncher::Host host;
    host.owner = &main_;
    host.session = &main_.Session();
    host.covered = [this] { return main_.State().Pan1; };
    host.selectedRecord = [this] { return main_.Workspace().SelectedRecord(); };
    host.hold = [this](bool on) { main_.SetAutoTyping(on); };
    host.endRequested = &ProgramEnd::SignalPending;
    autoType_ = std::make_unique<AutoTypeLauncher>(shell, main_.WorkspaceSvc(), std::move(host));
}

// Defined here and not in the header because the unique_ptr members hold types that are only
// forward-declared there and must be complete where they are destroyed.
WindowLaunchers::~WindowLaunchers() = default;

void WindowLaunchers::Wire()
{
    // A slot with no parameters can take triggered(bool); Qt drops the checked flag.
    auto on = [this](ActionId id, void (WindowLaunchers::*launch)()) {
        connect(main_.Action(id), &QAction::triggered, this, launch);
    };
    on(ActionId::Parametri, &WindowLaunchers::ShowSetting);
    on(ActionId::Cambiamaster, &WindowLaunchers::ShowChangeMaster);
    on(ActionId::Crealfa, &WindowLaunchers::ShowAlphabet);
    on(ActionId::Sicarc, &WindowLaunchers::ShowGlobal);
    on(ActionId::Analipas, &WindowLaunchers::ShowAnalysis);
    on(ActionId::Vorlex, &WindowLaunchers::ShowGenerator);
    on(ActionId::Cifrafile, &WindowLaunchers::ShowFileEncryption);
    on(ActionId::Opzioni, &WindowLaunchers::ShowOptions);
    on(ActionId::Backup, &WindowLaunchers::ShowBackup);
    on(ActionId::Linguaggio, &WindowLaunchers::ShowLanguage);
    on(ActionId::About, &WindowLaunchers::ShowAbout);
    on(ActionId::Autocompo, &WindowLaunchers::ShowRecipes);
    // This command runs a method of the auto-typing launcher, not of this class, so it needs a
    // lambda instead of the on helper.
    connect(main_.Action(ActionId::Apriwebautologin), &QAction::triggered, this, [this] { autoType_->RunAutoTyping(); });
    on(ActionId::Helponline, &WindowLaunchers::ShowHelpOnline);

    // Help topics by context number (contents and topic search open the index).
    const std::pair<ActionId, int> topics[] = {{ActionId::Contenuti, 0}, {ActionId::Cercaperargomento, -1},
                                               {ActionId::Iniziareconnorvella, 21}, {ActionId::Cifratura, 5},
                                               {ActionId::Condizioniutilizzo, 29}};
    for (const auto& [id, context] : topics) {
        // A structured binding cannot be captured by a lambda before C++20, so the context is
        // first copied into a plain variable.
        const int topic = context;
        QAction* action = main_.Action(id);
        connect(action, &QAction::triggered, this, [this, topic] { ShowHelp(topic); });
    }

    MainLayout& layout = main_.Layout();
    // Option buttons of the program panel open the options window on their page.
    for (int i = 0; i < layout.optionButtons.size(); ++i) {
        // Pages count from 1: the button at index 0 opens page 1, the one at index 2 opens page 3.
        const int page = i + 1;
        connect(layout.optionButtons[i], &QToolButton::clicked, this, [this, page] { ShowOptionsPage(page); });
    }
    // Web links, the update program, printer setup and the tip arrows.
    extras_->Wire();
}

void WindowLaunchers::ShowModal(const Factory& create)
{
    // An empty factory, or one that returns null, opens nothing.
    if (!create)
        return;
    std::unique_ptr<QDialog> form(create(&main_));
    if (!form)
        return;
    // The unique_ptr must be the dialog's only owner: with WA_DeleteOnClose set, Qt would also
    // delete the dialog on close, and the unique_ptr would then delete it a second time.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->exec();
}

void WindowLaunchers::ShowHelp(int context)
{
    extras_->ShowHelp(context);
}

void WindowLaunchers::CloseHelp()
{
    extras_->CloseHelp();
}

void WindowLaunchers::Preamble()
{
    main_.StopClipboardCountdown();
    // The search-group hook is optional; when it is not set, only the countdown stops.
    if (app_.hooks.removeSearchGroup)
        app_.hooks.removeSearchGroup();
}

void WindowLaunchers::ShowSetting()
{
    // With Pan1 set nothing happens, not even the Preamble; Panel7 is tested only after the
    // Preamble, so then the countdown stops and the search group goes although no window opens.
    if (main_.State().Pan1)
        return;
    Preamble();
    if (!main_.State().Panel7)
        ShowModal(factories.setting);
}

void WindowLaunchers::ShowChangeMaster()
{
    // The action's state is tested here because this public method can also be called without the
    // action being triggered.
    if (!main_.Action(ActionId::Cambiamaster)->isEnabled())
        return;
    Preamble();
    if (main_.State().Panel7)
        return;
    // Lab_master is set in the shared routing state before the NewCard dialog is shown, so it is
    // already in place while that dialog runs.
    main_.Routing().Lab_master = true;
    ShowCardDialog(CardDialogRoute::NewCard);
}

void WindowLaunchers::ShowCardDialog(CardDialogRoute route, int pauseMs)
{
    // Asked once: a second request while the dialog is open adds nothing.
    QDialog* dialog = CardDialog(route);
    if (dialog && dialog->isVisible())
        return;
    if (main_.Settings().lab_akl) {
        // The pause blocks the interface thread, so no events are handled while it sleeps; the
        // default of 0 adds no pause.
        if (pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMs));
        // In this mode the backdrop runs even when CardDialog gave null; its showDialog hook then
        // shows nothing.
        ShowThroughBackdrop(route);
        // The backdrop is never on the screen, so the window system hands the keyboard back to
        // no window when it closes: the main window takes it again, as after a dialog shown
        // straight, unless another dialog is still open.
        if (!QApplication::activeModalWidget() && main_.isVisible())
            main_.activateWindow();
        return;
    }
    if (dialog)
        dialog->exec();
}

void WindowLaunchers::ShowThroughBackdrop(CardDialogRoute route)
{
    // The route is stored before the backdrop is made because the routing hook reads it back from
    // the shared routing state, not from this argument.
    main_.Routing().Lab_virtual = route;
    TFrmGlass::Hooks hooks;
    hooks.routing = [this] { return main_.Routing().Lab_virtual; };
    hooks.showDialog = [this](CardDialogRoute routing) { ShowRoutedCardDialog(routing); };
    // repaint, unlike update, paints the greyed window at once, before the backdrop's modal loop
    // starts; the GrayForm1 flag follows the grey state both ways.
    hooks.gray = [this] {
        main_.GrayForm1()->Gray();
        main_.Routing().GrayForm1 = true;
        main_.repaint();
    };
    hooks.ungray = [this] {
        main_.GrayForm1()->Ungray();
        main_.Routing().GrayForm1 = false;
    };
    // A backdrop of its own for every dialog shown through one: the dialog may need another card
    // dialog over it (the unlock of a card locked under the entry editor, the save of a new card
    // asked when the program is told to end), and a modal window cannot run again within its own
    // modal loop. Its owner may go while it runs: the guard frees it only if it is still there.
    QPointer<TFrmGlass> glass = new TFrmGlass(std::move(hooks), &main_);
    glass->exec();
    delete glass.data();
}

void WindowLaunchers::ShowRoutedCardDialog(CardDialogRoute route)
{
    // A dialog already on screen is left alone, so its running modal loop is not entered a second
    // time.
    if (QDialog* dialog = CardDialog(route); dialog && !dialog->isVisible())
        dialog->exec();
}

QDialog* WindowLaunchers::CardDialog(CardDialogRoute route) const
{
    switch (route) {
    case CardDialogRoute::NewCard:
        return app_.FrmSalva();
    case CardDialogRoute::Open:
        return app_.FrmApri();
    case CardDialogRoute::EntryEditor:
        return main_.Workspace().FrmPasw();
    case CardDialogRoute::None:
        break;
    }
    return nullptr;
}

void WindowLaunchers::ShowAlphabet()
{
    Preamble();
    if (!main_.State().Panel7)
        main_.Finding().CrealfaExecute();
}

void WindowLaunchers::ShowGlobal()
{
    // A running countdown ends first, whether the window opens or not.
    main_.StopClipboardCountdown();
    // Pan1 set, or a card with no entries, ends here: after the countdown but before the Preamble.
    if (main_.State().Pan1 || !main_.CardHasEntries())
        return;
    Preamble();
    if (!main_.State().Panel7)
        ShowModal(factories.global);
}

void WindowLaunchers::ShowAnalysis()
{
    main_.StopClipboardCountdown();
    // A negative SelectedRecord() or Pan1 set ends here, before the Preamble.
    if (main_.Workspace().SelectedRecord() < 0 || main_.State().Pan1)
        return;
    Preamble();
    if (!main_.State().Panel7)
        ShowModal(factories.analysis);
}

void WindowLaunchers::ShowGenerator()
{
    Preamble();
    // The generator, options and backup windows open whatever Panel7 is, unlike the windows over
    // the card.
    ShowModal(factories.generator);
}

void WindowLaunchers::ShowFileEncryption()
{
    Preamble();
    // The window the file launcher gives is kept in app_.FrmCifrafile and run modally, whatever
    // Panel7 is.
    app_.FrmCifrafile = files_->Window();
    app_.FrmCifrafile->exec();
}

void WindowLaunchers::OpenFileEncryption(const QStringList& files)
{
    // The list goes into Memo2, where the taker lambda given to the file launcher in the
    // constructor reads it with std::exchange, which leaves Memo2 empty after each read. This path
    // skips the Preamble.
    main_.State().Memo2 = files;
    app_.FrmCifrafile = files_->Window();
    app_.FrmCifrafile->exec();
}

void WindowLaunchers::ShowOptions()
{
    Preamble();
    ShowModal(factories.options);
}

void WindowLaunchers::ShowOptionsPage(int page)
{
    // The page is written to the same Lab_opzioni that was handed to the options launcher in the
    // constructor; this path skips the Preamble.
    main_.State().Lab_opzioni = page;
    ShowModal(factories.options);
}

void WindowLaunchers::ShowBackup()
{
    Preamble();
    ShowModal(factories.backup);
}

void WindowLaunchers::ShowLanguage()
{
    Preamble();
    if (!main_.State().Panel7)
        app_.FrmLanguage()->exec();
}

void WindowLaunchers::ShowAbout()
{
    if (!main_.State().Panel7)
        ShowModal(factories.about);
}

void WindowLaunchers::ShowRecipes()
{
    // Only the countdown stops here: the search group is not removed, as it is by the Preamble.
    main_.StopClipboardCountdown();
    if (main_.State().Panel7)
        return;
    app_.FrmAutocompo = autoType_->RecipeWindow();
    app_.FrmAutocompo->exec();
}

void WindowLaunchers::ShowHelpOnline()
{
    ShowHelp(48);
}

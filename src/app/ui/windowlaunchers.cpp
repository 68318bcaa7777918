#include "app/ui/windowlaunchers.h"

#include "app/actionid.h"
#include "app/configfile.h"
#include "app/languagetable.h"
#include "app/mainstate.h"
#include "app/shellservices.h"
#include "analysis/ui/tfrmanalizza.h"
#include "analysis/ui/tfrmglobal.h"
#include "app/ui/extraswiring.h"
#include "app/ui/findingwiring.h"
#include "app/ui/tfrmabout.h"
#include "app/ui/generatorlauncher.h"
#include "app/ui/mainlayout.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmglass.h"
#include "app/ui/tfrmlanguage.h"
#include "app/ui/tfrmmain.h"
#include "app/ui/tfrmstandin.h"
#include "card/ui/tfrmsalva.h"
#include "card/ui/tfrmsetting.h"
#include "foundation/fixedtexts.h"
#include "workspace/ui/cardworkspace.h"

#include <QAction>
#include <QDialog>
#include <QToolButton>

#include <utility>

WindowLaunchers::WindowLaunchers(NorvellaApp& app, TFrmMain& main, ShellServices& shell_)
    : QObject(&main), shell(shell_), app_(app), main_(main)
{
    shell.showHelp = [this](int context) { ShowHelp(context); };
    factories.setting = [this](QWidget* owner) -> QDialog* { return new TFrmSetting(main_.CardSvc(), owner); };
    generator_ = std::make_unique<GeneratorLauncher>(app_, *this);
    factories.generator = [this](QWidget* owner) -> QDialog* { return generator_->MakeForMainWindow(owner); };
    extras_ = std::make_unique<ExtrasWiring>(app_, main_, shell);
    factories.global = [this](QWidget* owner) -> QDialog* { return new TFrmGlobal(extras_->Analysis(), owner); };
    factories.analysis = [this](QWidget* owner) -> QDialog* { return new TFrmAnalizza(extras_->Analysis(), owner); };
    factories.options = Placeholder("TFrmOpzioni", 55);
    factories.backup = Placeholder("TFrmBackup", 54);
    factories.about = [this](QWidget* owner) -> QDialog* { return new TFrmAbout(app_.ProgramFolder(), owner); };

    // The windows made at start-up that a later part of the program builds.
    TFrmStandIn* cifra = StandIn(QStringLiteral("TFrmCifrafile"), 52);
    cifra->onShow = [this, cifra] {
        main_.Config().EnsureIniFile();
        main_.OnDialogShown();
        // Takes over every parameter that is not a card.
        QStringList files;
        for (const QString& line : main_.State().Memo2) {
            if (line.right(3) != QLatin1String("tlq"))
                files << line;
        }
        main_.State().Memo2.clear();
        cifra->setProperty("Lw2", files);
        cifra->SetDetail(files.join(QLatin1Char('\n')));
    };
    app_.FrmCifrafile = cifra;
    app_.FrmAutocompo = StandIn(QStringLiteral("TFrmAutocompo"), 53);
}

WindowLaunchers::~WindowLaunchers() = default;

WindowLaunchers::Factory WindowLaunchers::Placeholder(const char* className, int titleRow)
{
    const QString name = QString::fromLatin1(className);
    return [this, name, titleRow](QWidget* owner) -> QDialog* { return StandIn(name, titleRow, owner); };
}

TFrmStandIn* WindowLaunchers::StandIn(const QString& className, const QString& title, QWidget* owner)
{
    auto* standIn = new TFrmStandIn(className, title, owner ? owner : &main_);
    standIn->onShow = [this] { main_.OnDialogShown(); };
    standIn->onHide = [this] { main_.OnDialogClosed(); };
    return standIn;
}

TFrmStandIn* WindowLaunchers::StandIn(const QString& className, int titleRow, QWidget* owner)
{
    TFrmStandIn* standIn = StandIn(className, TFrmStandIn::CommandTitle(shell.Lingua(titleRow)), owner);
    standIn->titleOf = [this, titleRow] { return TFrmStandIn::CommandTitle(shell.Lingua(titleRow)); };
    return standIn;
}

void WindowLaunchers::Wire()
{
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
    on(ActionId::Helponline, &WindowLaunchers::ShowHelpOnline);

    // Help topics by context number (contents and topic search open the index).
    const std::pair<ActionId, int> topics[] = {{ActionId::Contenuti, 0}, {ActionId::Cercaperargomento, -1},
                                               {ActionId::Iniziareconnorvella, 21}, {ActionId::Cifratura, 5},
                                               {ActionId::Condizioniutilizzo, 29}};
    for (const auto& [id, context] : topics) {
        const int topic = context;
        QAction* action = main_.Action(id);
        connect(action, &QAction::triggered, this, [this, topic] { ShowHelp(topic); });
    }

    // Every other command opens what a later version builds.
    const ActionId pending[] = {ActionId::Apriwebautologin};
    for (ActionId id : pending) {
        QAction* action = main_.Action(id);
        connect(action, &QAction::triggered, this, [this, action] {
            ShowNotBuilt(action->objectName(), TFrmStandIn::CommandTitle(action->text()));
        });
    }

    MainLayout& layout = main_.Layout();
    // Option buttons of the program panel open the options window on their page.
    for (int i = 0; i < layout.optionButtons.size(); ++i) {
        const int page = i + 1;
        connect(layout.optionButtons[i], &QToolButton::clicked, this, [this, page] { ShowOptionsPage(page); });
    }
    // Web links, the update program, printer setup and the tip arrows.
    extras_->Wire();
}

void WindowLaunchers::ShowModal(const Factory& create)
{
    if (!create)
        return;
    std::unique_ptr<QDialog> form(create(&main_));
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->exec();
}

void WindowLaunchers::ShowNotBuilt(const QString& command, const QString& title)
{
    ShowModal([command, title](QWidget* owner) -> QDialog* { return new TFrmStandIn(command, title, owner); });
}

void WindowLaunchers::ShowHelp(int context)
{
    extras_->ShowHelp(context);
}

void WindowLaunchers::Preamble()
{
    main_.StopClipboardCountdown();
    if (app_.hooks.removeSearchGroup)
        app_.hooks.removeSearchGroup();
}

void WindowLaunchers::ShowSetting()
{
    if (main_.State().Pan1)
        return;
    Preamble();
    if (!main_.State().Panel7)
        ShowModal(factories.setting);
}

void WindowLaunchers::ShowChangeMaster()
{
    if (!main_.Action(ActionId::Cambiamaster)->isEnabled())
        return;
    Preamble();
    MainState& state = main_.State();
    if (state.Panel7)
        return;
    state.Lab_master = true;
    if (state.lab_akl) {
        state.Lab_virtual = 1;
        if (app_.FrmGlass)
            app_.FrmGlass->exec();
    } else if (app_.FrmSalva) {
        app_.FrmSalva->exec();
    }
}

void WindowLaunchers::ShowAlphabet()
{
    Preamble();
    if (!main_.State().Panel7)
        main_.Finding().CrealfaExecute();
}

void WindowLaunchers::ShowGlobal()
{
    if (main_.State().Pan1 || !main_.CardHasEntries())
        return;
    Preamble();
    if (!main_.State().Panel7)
        ShowModal(factories.global);
}

void WindowLaunchers::ShowAnalysis()
{
    if (main_.Workspace().SelectedRecord() < 0 || main_.State().Pan1)
        return;
    Preamble();
    if (!main_.State().Panel7)
        ShowModal(factories.analysis);
}

void WindowLaunchers::ShowGenerator()
{
    Preamble();
    ShowModal(factories.generator);
}

void WindowLaunchers::ShowFileEncryption()
{
    Preamble();
    if (app_.FrmCifrafile)
        app_.FrmCifrafile->exec();
}

void WindowLaunchers::ShowOptions()
{
    Preamble();
    ShowModal(factories.options);
}

void WindowLaunchers::ShowOptionsPage(int page)
{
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
    if (!main_.State().Panel7 && app_.FrmLanguage)
        app_.FrmLanguage->exec();
}

void WindowLaunchers::ShowAbout()
{
    if (!main_.State().Panel7)
        ShowModal(factories.about);
}

void WindowLaunchers::ShowRecipes()
{
    main_.StopClipboardCountdown();
    if (!main_.State().Panel7 && app_.FrmAutocompo)
        app_.FrmAutocompo->exec();
}

void WindowLaunchers::ShowHelpOnline()
{
    ShowHelp(48);
}

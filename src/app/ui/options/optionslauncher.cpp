#include "app/ui/options/optionslauncher.h"

#include "app/mainstate.h"
#include "app/shellservices.h"
#include "app/tmodulo1.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/options/optionsservices.h"
#include "app/ui/options/tfrmopzioni.h"
#include "app/ui/tfrmmain.h"
#include "platform/desktopsiteopener.h"
#include "workspace/ui/qtclipboardaccess.h"

#include <QCoreApplication>
#include <QFile>

namespace {

QByteArray ProgramIcon(const TModulo1& modulo)
{
    QFile icon(modulo.ImageList3.IconFile(TModulo1::kTrayUsable));
    return icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
}

} // namespace

OptionsLauncher::OptionsLauncher(NorvellaApp& app)
    : app_(app), clipboard_(std::make_unique<QtClipboardAccess>()), sites_(std::make_unique<DesktopSiteOpener>())
{
    app_.SetFormFactory(QStringLiteral("TFrmOpzioni"),
                        [this](QWidget* owner) -> QDialog* { return new TFrmOpzioni(Prepare(), owner); });
}

OptionsLauncher::~OptionsLauncher() = default;

OptionsServices& OptionsLauncher::Prepare()
{
    TFrmMain& main = *app_.FrmMain;
    SiteOpener& sites = app_.siteOpener ? *app_.siteOpener : *sites_;
    shell_ = std::make_unique<ShellServices>(main.Config(), app_.Language(), app_.Msgs(), app_.Box(), app_.Sounds(),
                                             *clipboard_, sites, app_.ProgramFolder());
    ShellServices& shell = *shell_;
    shell.icons = &app_.Modulo1->ImageList1;
    shell.onDialogShown = [&main] { main.OnDialogShown(); };
    shell.onDialogClosed = [&main] { main.OnDialogClosed(); };
    shell.reloadSettings = [&main] { main.LoadSettings(); };
    shell.showHelp = [this](int context) {
        if (app_.hooks.showHelp)
            app_.hooks.showHelp(context);
    };
    shell.antiKeylogger = [&main] { return main.State().lab_akl; };

    services_ = std::make_unique<OptionsServices>(shell);
    OptionsServices& s = *services_;
    s.startPage = main.State().Lab_opzioni;
    s.resetStartPage = [&main] { main.State().Lab_opzioni = 0; };
    s.desktopRoots = DesktopIntegration::Roots::FromEnvironment();
    s.program.executable = QCoreApplication::applicationFilePath();
    s.program.folder = QCoreApplication::applicationDirPath();
    s.program.iconPng = ProgramIcon(*app_.Modulo1);
    s.saveLayout = [&main] { main.SaveLayoutSettings(); };
    return s;
}

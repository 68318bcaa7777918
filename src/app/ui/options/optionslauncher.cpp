#include "app/ui/options/optionslauncher.h"

#include "app/mainstate.h"
#include "app/ui/options/optionsservices.h"
#include "app/ui/options/tfrmopzioni.h"
#include "app/ui/tfrmmain.h"

#include <QCoreApplication>

OptionsLauncher::OptionsLauncher(TFrmMain& main, ShellServices& shell, QByteArray programIconPng)
    : main_(main), shell_(shell), icon_(std::move(programIconPng))
{
}

OptionsLauncher::~OptionsLauncher() = default;

QDialog* OptionsLauncher::Make(QWidget* owner)
{
    services_ = std::make_unique<OptionsServices>(shell_);
    OptionsServices& s = *services_;
    TFrmMain& main = main_;
    s.startPage = main.State().Lab_opzioni;
    s.resetStartPage = [&main] { main.State().Lab_opzioni = 0; };
    s.desktopRoots = DesktopIntegration::Roots::FromEnvironment();
    s.program.executable = QCoreApplication::applicationFilePath();
    s.program.folder = QCoreApplication::applicationDirPath();
    s.program.iconPng = icon_;
    s.saveLayout = [&main] { main.SaveLayoutSettings(); };
    return new TFrmOpzioni(s, owner);
}

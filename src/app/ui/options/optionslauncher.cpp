/*
 * Builds a new options window on each request. It fills a fresh services object from the shell,
 * with the launcher's start page, layout saver and program icon.
 */
#include "app/ui/options/optionslauncher.h"

#include "app/ui/options/optionsservices.h"
#include "app/ui/options/tfrmopzioni.h"

#include <QCoreApplication>

OptionsLauncher::OptionsLauncher(ShellServices& shell, int& startPage, std::function<void()> saveLayout,
                                 QByteArray programIconPng)
    : shell_(shell), startPage_(startPage), saveLayout_(std::move(saveLayout)), icon_(std::move(programIconPng))
{
}

OptionsLauncher::~OptionsLauncher() = default;

QDialog* OptionsLauncher::Make(QWidget* owner)
{
    // Replacing services_ destroys the object handed to the window made by the previous call.
    services_ = std::make_unique<OptionsServices>(shell_);
    OptionsServices& s = *services_;
    s.startPage = startPage_;
    // The window holds only a copy of the page number, so this lambda is how it sets the
    // launcher's own counter back to 0.
    s.resetStartPage = [this] { startPage_ = 0; };
    s.desktopRoots = DesktopIntegration::Roots::FromEnvironment();
    s.program.executable = QCoreApplication::applicationFilePath();
    s.program.folder = QCoreApplication::applicationDirPath();
    s.program.iconPng = icon_;
    s.saveLayout = saveLayout_;
    return new TFrmOpzioni(s, owner);
}

#pragma once

#include <memory>

class NorvellaApp;
class DesktopSiteOpener;
class QtClipboardAccess;
struct OptionsServices;
struct ShellServices;

// Opens the options window for the program: registers it under "TFrmOpzioni" (the menu command
// and the ten buttons of the program panel, which set `Lab_opzioni` first) and fills its services
// from the main window.
class OptionsLauncher {
public:
    // app.FrmMain exists.
    explicit OptionsLauncher(NorvellaApp& app);
    ~OptionsLauncher();
    OptionsLauncher(const OptionsLauncher&) = delete;
    OptionsLauncher& operator=(const OptionsLauncher&) = delete;

private:
    OptionsServices& Prepare();

    NorvellaApp& app_;
    std::unique_ptr<QtClipboardAccess> clipboard_;
    std::unique_ptr<DesktopSiteOpener> sites_;
    std::unique_ptr<ShellServices> shell_;
    std::unique_ptr<OptionsServices> services_;
};

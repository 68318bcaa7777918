#pragma once

#include "services/generatorhook.h"

#include <memory>

class NorvellaApp;
class QDialog;
class QtClipboardAccess;
class QWidget;
class WindowLaunchers;
struct GeneratorServices;

// Opens the password generator for the program: the main window's and the tray's command (nobody
// receives the password) and the password fields of the card and workspace windows, through the
// `openGenerator` hook of their services. It fills the generator's services from the main
// window and keeps `Lab_gen` in step with the caller while the window is open.
class GeneratorLauncher {
public:
    // Fills the card and workspace services' openGenerator; app.FrmMain exists.
    GeneratorLauncher(NorvellaApp& app, WindowLaunchers& launchers);
    ~GeneratorLauncher();
    GeneratorLauncher(const GeneratorLauncher&) = delete;
    GeneratorLauncher& operator=(const GeneratorLauncher&) = delete;

    // Shows the generator modally for caller (`Lab_gen`: 0 main window or tray, 1 entry editor,
    // 2 new-card dialog, 3 file-encryption window, 4 recipe window); Ok hands the chosen password
    // to take.
    void Open(int caller, PasswordTaker take);
    // The window of the main window's and the tray's command: nobody receives the password.
    QDialog* MakeForMainWindow(QWidget* owner);

private:
    // The services of one opening.
    GeneratorServices& Prepare(int caller, PasswordTaker take);

    NorvellaApp& app_;
    WindowLaunchers& launchers_;
    std::unique_ptr<QtClipboardAccess> clipboard_;
    std::unique_ptr<GeneratorServices> services_;
};

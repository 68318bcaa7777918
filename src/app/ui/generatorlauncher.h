#pragma once

#include "services/generatorhook.h"

#include <memory>

class QDialog;
class QWidget;
class WindowLaunchers;
struct GeneratorServices;
struct ShellServices;

// Opens the password generator for the program: the main window's and the tray's command (nobody
// receives the password) and the password fields of the card and workspace windows, through the
// `openGenerator` hook of their services. It fills the generator's services from the shell's
// and keeps `Lab_gen` in step with the caller while the window is open.
class GeneratorLauncher {
public:
    GeneratorLauncher(ShellServices& shell, WindowLaunchers& launchers);
    ~GeneratorLauncher();
    GeneratorLauncher(const GeneratorLauncher&) = delete;
    GeneratorLauncher& operator=(const GeneratorLauncher&) = delete;

    // Shows the generator modally for caller (kept in `Lab_gen` while it is open); Ok hands the
    // chosen password to take.
    void Open(GeneratorCaller caller, PasswordTaker take);
    // The window of the main window's and the tray's command: nobody receives the password.
    QDialog* MakeForMainWindow(QWidget* owner);
    // `Lab_gen`: who the open generator hands its password to (the main window when none is open).
    GeneratorCaller Caller() const { return Lab_gen; }

private:
    // The services of one opening.
    GeneratorServices& Prepare(GeneratorCaller caller, PasswordTaker take);

    ShellServices& shell_;
    WindowLaunchers& launchers_;
    std::unique_ptr<GeneratorServices> services_;
    GeneratorCaller Lab_gen = GeneratorCaller::MainWindow;
};

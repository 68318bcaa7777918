#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class QDialog;
class QWidget;
struct OptionsServices;
struct ShellServices;

// Makes the options window for the program (the menu command and the ten buttons of the program
// panel, which set the start page first), with its services filled from the shell's.
class OptionsLauncher {
public:
    // startPage: the page the next window opens on (`Lab_opzioni`), back to 0 once it is shown;
    // saveLayout: the main window's layout written to the configuration.
    OptionsLauncher(ShellServices& shell, int& startPage, std::function<void()> saveLayout, QByteArray programIconPng);
    ~OptionsLauncher();
    OptionsLauncher(const OptionsLauncher&) = delete;
    OptionsLauncher& operator=(const OptionsLauncher&) = delete;

    QDialog* Make(QWidget* owner);

private:
    ShellServices& shell_;
    int& startPage_;
    std::function<void()> saveLayout_;
    QByteArray icon_;
    std::unique_ptr<OptionsServices> services_;
};

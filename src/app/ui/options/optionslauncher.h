#pragma once

#include <QByteArray>

#include <memory>

class QDialog;
class QWidget;
class TFrmMain;
struct OptionsServices;
struct ShellServices;

// Makes the options window for the program (the menu command and the ten buttons of the program
// panel, which set `Lab_opzioni` first), with its services filled from the main window's.
class OptionsLauncher {
public:
    OptionsLauncher(TFrmMain& main, ShellServices& shell, QByteArray programIconPng);
    ~OptionsLauncher();
    OptionsLauncher(const OptionsLauncher&) = delete;
    OptionsLauncher& operator=(const OptionsLauncher&) = delete;

    QDialog* Make(QWidget* owner);

private:
    TFrmMain& main_;
    ShellServices& shell_;
    QByteArray icon_;
    std::unique_ptr<OptionsServices> services_;
};

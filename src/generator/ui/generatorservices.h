#pragma once

#include "services/generatorhook.h"

#include <QString>

#include <cstdint>
#include <functional>

struct ShellServices;
class QWidget;

// What the generator window uses of the program: the shell's services and what only the
// generator needs. The launcher (or a test) fills it; the window reaches nothing else. Hooks
// left empty do nothing.
struct GeneratorServices {
    explicit GeneratorServices(ShellServices& shell_) : shell(shell_) {}

    // Texts, messages, the configuration, the clipboard, the key injector, the random source,
    // the dialog hooks and the help.
    ShellServices& shell;

    // Who opened the window (`Lab_gen`).
    GeneratorCaller caller = GeneratorCaller::MainWindow;
    int clipboardSeconds = 5;           // Lab_nmclip1

    // The hand-back of Ok to the caller; the password's memory is wiped after the call.
    std::function<void(const GeneratedPassword&)> handBack;
    // "Cifra alla creazione": the file-encryption window with the saved list in its file list.
    std::function<void(const QString& path)> openFileEncryption;
    // The save dialog: the chosen path, empty when cancelled (a QFileDialog when empty).
    std::function<QString(QWidget* parent, const QString& title, const QString& note)> askSavePath;
};

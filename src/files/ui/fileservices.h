#pragma once

#include "app/filerequest.h"
#include "app/shellservices.h"
#include "secureinput/ui/safetypanel.h"
#include "services/generatorhook.h"

#include <QString>
#include <QStringList>

#include <functional>

class FilePacker;
class QWidget;

// What the file-encryption window and its dialogs use of the program: the shell's services and
// the few hooks only this family needs. The program fills it; tests fill it with fakes. Hooks
// left empty do nothing (or answer no).
struct FileServices {
    explicit FileServices(ShellServices& shell_) : shell(shell_) {}

    ShellServices& shell;

    // The files handed over at the window's show (command-line parameters that are not cards,
    // the list the generator just saved), taken once: the source forgets them.
    std::function<QStringList()> takeHandedOver;
    // The password generator, asked as the file-encryption window.
    OpenGenerator openGenerator;
    // The main window's protection flags for the safety panel.
    std::function<SafetyPanel::Flags()> safetyFlags;
    // Packs small files before they are encrypted; with none, nothing is packed.
    FilePacker* packer = nullptr;
    // Associates ".Criptato" files with the program on the desktop; false when refused.
    std::function<bool()> associate;
    // The open dialog with several files chosen; empty when cancelled.
    std::function<QStringList(QWidget* parent, const FileRequest& request)> chooseFiles;
    // The folder picker (title: what the folder is for); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title)> chooseFolder;
};

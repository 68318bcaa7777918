#pragma once

#include "app/filerequest.h"

#include <QString>
#include <QStringList>

#include <functional>

struct ShellServices;
class QWidget;

// What the backup window uses of the program besides the shell's services. Hooks left empty
// use the desktop's own dialogs and file manager.
struct BackupServices {
    explicit BackupServices(ShellServices& shell_) : shell(shell_) {}

    ShellServices& shell;
    // Several files chosen at once (the card chooser); empty when cancelled.
    std::function<QStringList(QWidget* parent, const FileRequest& request)> chooseFiles;
    // A folder (the restore's destination); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title)> chooseFolder;
    // Shows a folder in the desktop's file manager.
    std::function<void(const QString& folder)> openFolder;
};

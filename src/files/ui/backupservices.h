#pragma once

#include "app/filerequest.h"

#include <QString>
#include <QStringList>

#include <functional>

struct ShellServices;
class QWidget;

// What the backup window uses of the program besides the shell's services (folders are shown
// through the shell's site opener). Hooks left empty use the desktop's own dialogs.
struct BackupServices {
    explicit BackupServices(ShellServices& shell_) : shell(shell_) {}

    ShellServices& shell;
    // Several files chosen at once (the card chooser); empty when cancelled.
    std::function<QStringList(QWidget* parent, const FileRequest& request)> chooseFiles;
    // A folder (the restore's destination), the chooser starting in start; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> chooseFolder;
};

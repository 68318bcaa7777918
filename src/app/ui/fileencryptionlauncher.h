#pragma once

#include "secureinput/ui/safetypanel.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class FilePacker;
class GeneratorLauncher;
class QDialog;
class QWidget;
class TFrmCifrafile;
class TFrmShell;
class TModulo1;
struct FileServices;
struct ShellServices;

// Makes the file-encryption window when it is first opened and fills its services from the
// running program:
// the shell's services, the files handed over (command line, generator), the generator, the
// packer, the desktop association, the folder picker and the file dialogs.
class FileEncryptionLauncher {
public:
    // takeHandedOver: the files handed over to the program, taken once; safetyFlags: the
    // safety panel's flags of the main window; owner: the window's owner.
    FileEncryptionLauncher(ShellServices& shell, TModulo1& module, GeneratorLauncher& generator,
                           std::function<QStringList()> takeHandedOver, std::function<SafetyPanel::Flags()> safetyFlags,
                           QWidget* owner);
    ~FileEncryptionLauncher();
    FileEncryptionLauncher(const FileEncryptionLauncher&) = delete;
    FileEncryptionLauncher& operator=(const FileEncryptionLauncher&) = delete;

    // The window, made at the first call.
    QDialog* Window();

private:
    bool Associate();

    ShellServices& shell_;
    TModulo1& module_;
    std::unique_ptr<FilePacker> packer_;
    std::unique_ptr<FileServices> services_;
    QWidget* owner_;
    QPointer<TFrmCifrafile> window_;
    QPointer<TFrmShell> picker_;
};

#pragma once

#include <QPointer>
#include <QStringList>

#include <memory>

class NorvellaApp;
class QDialog;
class QtClipboardAccess;
class TFrmCifrafile;
class TFrmShell;
struct FileServices;
struct ShellServices;

// Makes the file-encryption window at start and fills its services from the running program:
// the shell's services, the files handed over (command line, generator), the generator, the
// folder picker and the file dialogs.
class FileEncryptionLauncher {
public:
    explicit FileEncryptionLauncher(NorvellaApp& app);
    ~FileEncryptionLauncher();

    QDialog* Window() const;

private:
    NorvellaApp& app_;
    std::unique_ptr<QtClipboardAccess> clipboard_;
    std::unique_ptr<ShellServices> shell_;
    std::unique_ptr<FileServices> services_;
    QPointer<TFrmCifrafile> window_;
    QPointer<TFrmShell> picker_;
};

#pragma once

#include <QPointer>

#include <memory>

class FilePacker;
class NorvellaApp;
class QDialog;
class TFrmCifrafile;
class TFrmMain;
class TFrmShell;
class WindowLaunchers;
struct FileServices;

// Makes the file-encryption window at start and fills its services from the running program:
// the shell's services, the files handed over (command line, generator), the generator, the
// packer, the desktop association, the folder picker and the file dialogs.
class FileEncryptionLauncher {
public:
    FileEncryptionLauncher(NorvellaApp& app, TFrmMain& main, WindowLaunchers& launchers);
    ~FileEncryptionLauncher();
    FileEncryptionLauncher(const FileEncryptionLauncher&) = delete;
    FileEncryptionLauncher& operator=(const FileEncryptionLauncher&) = delete;

    QDialog* Window() const;

private:
    bool Associate();

    NorvellaApp& app_;
    std::unique_ptr<FilePacker> packer_;
    std::unique_ptr<FileServices> services_;
    QPointer<TFrmCifrafile> window_;
    QPointer<TFrmShell> picker_;
};

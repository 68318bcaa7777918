/*
 * Builds the file-encryption window's services once, in the constructor, from the shell, the
 * generator, the packer and the desktop association, then creates the window on demand. Window
 * makes the dialog at its first call and returns the same one afterwards; the destructor deletes
 * it. The services hold raw references to the packer and to this launcher, so all of them live as
 * long as the launcher.
 */
#include "app/ui/fileencryptionlauncher.h"

#include "app/shellservices.h"
#include "app/tmodulo1.h"
#include "app/ui/generatorlauncher.h"
#include "files/ui/fileservices.h"
#include "files/ui/tfrmcifrafile.h"
#include "files/ui/tfrmshell.h"
#include "files/zipfilepacker.h"
#include "platform/desktopintegration.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>

// The packer is made from the module's file secret and owned here; the services only borrow it
// through a raw pointer.
FileEncryptionLauncher::FileEncryptionLauncher(ShellServices& shell, TModulo1& module, GeneratorLauncher& generator,
                                               std::function<QStringList()> takeHandedOver,
                                               std::function<SafetyPanel::Flags()> safetyFlags, QWidget* owner)
    : shell_(shell), module_(module), packer_(std::make_unique<ZipFilePacker>(module.FileSecret())), owner_(owner)
{
    services_ = std::make_unique<FileServices>(shell);
    FileServices& s = *services_;
    s.takeHandedOver = std::move(takeHandedOver);
    s.openGenerator = [&generator](GeneratorCaller caller, PasswordTaker take) { generator.Open(caller, std::move(take)); };
    s.safetyFlags = std::move(safetyFlags);
    s.packer = packer_.get();
    s.associate = [this] { return Associate(); };
    s.chooseFiles = [](QWidget* parent, const FileRequest& request) {
        return QFileDialog::getOpenFileNames(parent, request.title, request.folder, request.filter);
    };
    // The folder picker is made at the first call, with that call's parent, and is reused for
    // every later call whatever parent they pass.
    s.chooseFolder = [this](QWidget* parent, const QString& title) {
        if (!picker_)
            picker_ = new TFrmShell(parent);
        return picker_->Choose(title, QStringLiteral("Ok"), shell_.Lingua(275));
    };
}

FileEncryptionLauncher::~FileEncryptionLauncher()
{
    // A null QPointer, meaning the window is already gone, makes this delete do nothing. It runs
    // before the services and packer the window uses are destroyed.
    delete window_;
}

QDialog* FileEncryptionLauncher::Window()
{
    if (!window_)
        window_ = new TFrmCifrafile(*services_, owner_);
    return window_;
}

bool FileEncryptionLauncher::Associate()
{
    DesktopIntegration::Program program;
    program.executable = QCoreApplication::applicationFilePath();
    program.folder = shell_.programFolder;
    // The tray icon is encoded as PNG straight into program.iconPng through the buffer.
    QBuffer png(&program.iconPng);
    png.open(QIODevice::WriteOnly);
    QImage(module_.ImageList3.IconFile(TModulo1::kTrayUsable)).save(&png, "PNG");
    return DesktopIntegration::RegisterType(DesktopIntegration::Roots::FromEnvironment(),
                                            DesktopIntegration::FileType::Encrypted, program);
}

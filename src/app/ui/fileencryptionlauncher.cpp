#include "app/ui/fileencryptionlauncher.h"

#include "app/mainstate.h"
#include "app/shellservices.h"
#include "app/tmodulo1.h"
#include "app/ui/generatorlauncher.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "app/ui/windowlaunchers.h"
#include "files/ui/fileservices.h"
#include "files/ui/tfrmcifrafile.h"
#include "files/ui/tfrmshell.h"
#include "files/zipfilepacker.h"
#include "platform/desktopintegration.h"
#include "workspace/ui/workspaceservices.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QUrl>

FileEncryptionLauncher::FileEncryptionLauncher(NorvellaApp& app, TFrmMain& main, WindowLaunchers& launchers)
    : app_(app), packer_(std::make_unique<ZipFilePacker>(app.Modulo1->FileSecret()))
{
    services_ = std::make_unique<FileServices>(launchers.shell);
    FileServices& s = *services_;
    s.takeHandedOver = [&main] { return std::exchange(main.State().Memo2, {}); };
    GeneratorLauncher* generator = &launchers.Generator();
    s.openGenerator = [generator](int caller, PasswordTaker take) { generator->Open(caller, std::move(take)); };
    s.safetyFlags = main.WorkspaceSvc().safetyFlags;
    s.packer = packer_.get();
    s.associate = [this] { return Associate(); };
    s.chooseFiles = [](QWidget* parent, const FileRequest& request) {
        return QFileDialog::getOpenFileNames(parent, request.title, request.folder, request.filter);
    };
    s.chooseFolder = [this](QWidget* parent, const QString& title) {
        if (!picker_)
            picker_ = new TFrmShell(app_.ProgramFolder(), parent);
        return picker_->Choose(title, QStringLiteral("Ok"), app_.Lingua(275));
    };
    s.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    window_ = new TFrmCifrafile(s, &main);
}

FileEncryptionLauncher::~FileEncryptionLauncher()
{
    delete window_;
}

QDialog* FileEncryptionLauncher::Window() const
{
    return window_;
}

bool FileEncryptionLauncher::Associate()
{
    DesktopIntegration::Program program;
    program.executable = QCoreApplication::applicationFilePath();
    program.folder = app_.ProgramFolder();
    QBuffer png(&program.iconPng);
    png.open(QIODevice::WriteOnly);
    QImage(app_.Modulo1->ImageList3.IconFile(TModulo1::kTrayUsable)).save(&png, "PNG");
    return DesktopIntegration::RegisterType(DesktopIntegration::Roots::FromEnvironment(),
                                            DesktopIntegration::FileType::Encrypted, program);
}

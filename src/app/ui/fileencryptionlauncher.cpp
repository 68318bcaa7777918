#include "app/ui/fileencryptionlauncher.h"

#include "app/configfile.h"
#include "app/mainstate.h"
#include "app/tmodulo1.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "files/ui/fileservices.h"
#include "files/ui/tfrmcifrafile.h"
#include "files/ui/tfrmshell.h"
#include "services/keyinjector.h"
#include "workspace/ui/qtclipboardaccess.h"
#include "workspace/ui/workspaceservices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

FileEncryptionLauncher::FileEncryptionLauncher(NorvellaApp& app)
    : app_(app), clipboard_(std::make_unique<QtClipboardAccess>())
{
    TFrmMain& main = *app_.FrmMain;
    WorkspaceServices& ws = main.WorkspaceSvc();
    shell_ = std::make_unique<ShellServices>(main.Config(), app_.Language(), app_.Msgs(), app_.Box(), app_.Sounds(),
                                             *clipboard_, ws.sites, app_.ProgramFolder());
    ShellServices& shell = *shell_;
    shell.icons = &app_.Modulo1->ImageList1;
    shell.fileSecret = &app_.Modulo1->FileSecret();
    shell.keyInjector = ws.keyInjector;
    shell.keyInjectorProblem = ws.keyInjectorProblem;
    shell.chooseFile = ws.chooseFile;
    shell.antiKeylogger = [&main] { return main.State().lab_akl; };
    shell.onDialogShown = [this, &main] {
        // The run's temporary list is made with the workspace's finding windows.
        shell_->tempLists = main.WorkspaceSvc().tempLists;
        main.OnDialogShown();
    };
    shell.onDialogClosed = [&main] { main.OnDialogClosed(); };
    shell.showHelp = [this](int context) { app_.ShowHelp(context); };

    services_ = std::make_unique<FileServices>(shell);
    FileServices& s = *services_;
    s.takeHandedOver = [&main] {
        QStringList paths = main.State().Memo2;
        main.State().Memo2.clear();
        return paths;
    };
    s.openGenerator = [&ws](int caller, PasswordTaker take) {
        if (ws.openGenerator)
            ws.openGenerator(caller, std::move(take));
    };
    s.safetyFlags = ws.safetyFlags;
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

QDialog* FileEncryptionLauncher::Window() const
{
    return window_;
}

FileEncryptionLauncher::~FileEncryptionLauncher()
{
    delete window_;
}

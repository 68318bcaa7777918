/*
 * Builds a fresh ShellServices for each backup window from the app's parts. Its hooks report the
 * dialog's showing and closing to the main window and pass help requests on only when the app has
 * a help hook. The window is then given those services and the BackupServices made from them.
 */
#include "app/ui/backuplaunch.h"

#include "app/shellservices.h"
#include "app/tmodulo1.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "files/ui/backupservices.h"
#include "files/ui/tfrmbackup.h"
#include "platform/desktopsiteopener.h"
#include "workspace/ui/qtclipboardaccess.h"

QDialog* MakeBackupWindow(NorvellaApp& app, QWidget* owner)
{
    // Function-local statics: one clipboard access and one desktop site opener, shared by every
    // backup window. The opener is used only when the app has no siteOpener of its own.
    static QtClipboardAccess clipboard;
    static DesktopSiteOpener desktopSites;
    TFrmMain& main = *app.FrmMain;
    auto shell = std::make_unique<ShellServices>(main.Config(), app.Language(), app.Msgs(), app.Box(), app.Sounds(), clipboard,
                                                 app.siteOpener ? *app.siteOpener : desktopSites, app.ProgramFolder());
    shell->icons = &app.Modulo1->ImageList1;
    shell->chooseFile = app.chooseFile;
    shell->onDialogShown = [&main] { main.OnDialogShown(); };
    shell->onDialogClosed = [&main] { main.OnDialogClosed(); };
    shell->showHelp = [&app](int context) {
        if (app.hooks.showHelp)
            app.hooks.showHelp(context);
    };
    auto services = std::make_unique<BackupServices>(*shell);
    return new TFrmBackup(std::move(shell), std::move(services), owner);
}

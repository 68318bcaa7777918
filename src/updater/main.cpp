#include "singleinstancelock.h"
#include "tfrmmain.h"
#include "updatesettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Updater"));

    // The program folder is the folder of this executable; options only for tests and mirrors:
    // "--base-url <url>" and "--allow-http" (also "BaseUrl" and "AllowHttp=True" in Updater.ini).
    const UpdateSettings settings = UpdateSettings::Load(QCoreApplication::applicationDirPath(), app.arguments().mid(1));

    // One update program per user: a second start ends at once and leaves the first alone.
    SingleInstanceLock lock(settings.lockFilePath);
    if (!lock.TryAcquire())
        return 0;

    TFrmMain window(settings);
    window.show();
    return app.exec();
}

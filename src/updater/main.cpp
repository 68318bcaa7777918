#include "foundation/privateruntimefolder.h"
#include "singleinstancelock.h"
#include "tfrmmain.h"
#include "updatesettings.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// Qt aborts when its platform is X11 or Wayland (the default) and no display is set: without a
// desktop, this program says so and ends with status 1.
bool DesktopReachable(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    }
    const QByteArray first = platform.split(';').first().split(':').first().trimmed();
    return !first.isEmpty() && first != "xcb" && !first.startsWith("wayland");
}

} // namespace

int main(int argc, char** argv)
{
    if (!DesktopReachable(argc, argv)) {
        std::fputs("Updater richiede una sessione grafica del desktop (X11 o Wayland): nessuno schermo "
                   "disponibile.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Updater"));

    // The program folder is the folder of this executable; options only for tests and mirrors:
    // "--base-url <url>" and "--allow-http" (also "BaseUrl" and "AllowHttp=True" in Updater.ini).
    const UpdateSettings settings = UpdateSettings::Load(QCoreApplication::applicationDirPath(), app.arguments().mid(1));

    // One update program per user: a second start ends at once and leaves the first alone.
    // Without a private folder for the locks nothing could keep the main program from starting
    // during an install: the program says so and does not start.
    if (settings.lockFilePath.isEmpty() || PrivateRuntimeFolder::ChannelLockPath(settings.channelName).isEmpty()) {
        std::fprintf(stderr, "%s\n", PrivateRuntimeFolder::UnavailableText().toUtf8().constData());
        return 1;
    }
    SingleInstanceLock lock(settings.lockFilePath);
    if (!lock.TryAcquire())
        return 0;

    // An install that was killed is finished or undone before anything else is done (the
    // window does it as it is shown, and says so): the folder is wholly the old program or
    // wholly the new one again.
    TFrmMain window(settings);
    window.show();
    return app.exec();
}

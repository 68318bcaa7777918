// The real update window with a test's server and key, as a program of its own on the display of
// its environment, for the tests that put it among a window manager's and the main program's
// windows:
//   updater_window_helper <program folder> <server base url> <public key in hex>
// The channel and the lock come from the environment as for the update program
// (NORVELLA_INSTANCE_NAME, NORVELLA_UPDATER_LOCK); the step machine ticks every 5 ms. Prints
// "offered" or "none" once the window shows the check's verdict.
#include "tfrmmain.h"
#include "updatecheck.h"
#include "updatesettings.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Updater"));
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: updater_window_helper <program folder> <server base url> <public key in hex>\n", stderr);
        return 2;
    }
    UpdateSettings settings =
        UpdateSettings::Load(arguments[1], {QStringLiteral("--base-url"), arguments[2], QStringLiteral("--allow-http")});
    settings.publicKey = UpdateSettings::FromHex(arguments[3]);
    settings.tickIntervalMs = 5;
    TFrmMain window(settings);
    // After the window's own handler of the verdict, which was connected first.
    QObject::connect(window.Check(), &UpdateCheck::Finished, &window, [&window] {
        std::puts(window.Lab_ag ? "offered" : "none");
        std::fflush(stdout);
    });
    window.show();
    return app.exec();
}

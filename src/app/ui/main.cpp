#include "app/processhardening.h"
#include "crypto/securebytes.h"
#include "foundation/executablelock.h"
#include "foundation/fixedtexts.h"
#include "foundation/privateruntimefolder.h"
#include "app/ui/modulesoundplayer.h"
#include "app/ui/modulewebfetcher.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/qtmessageboxhost.h"
#include "app/ui/programend.h"
#include "app/ui/singleinstance.h"
#include "app/ui/cardlock.h"
#include "app/ui/deferrediconstyle.h"
#include "app/ui/tfrmmain.h"
#include "platform/platformavailability.h"
#include "platform/x11bringforward.h"

#include "app/qtsettingsfolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>


#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The folder of the executable; when it cannot be written, the user's data folder instead.
QString ProgramFolder(MessageBoxHost& box)
{
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (QFileInfo(folder).isWritable())
        return folder;
    const QString fallback =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Norvella/");
    QDir().mkpath(fallback);
    box.Show(MessageBoxHost::Type::Warning,
             FixedTexts::Text(FixedTexts::Id::ReadOnlyProgramFolder)
                 .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(fallback)),
             MessageBoxHost::Buttons::Ok);
    return fallback;
}

// For the start-up benchmark: reports the monotonic clock when the main window has been shown
// and at the first idle of the event loop, then ends the program.
void ProbeStamp(const char* what)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

void StartupProbe()
{
    auto stamp = ProbeStamp;
    stamp("shown");
    QTimer::singleShot(0, [stamp] {
        stamp("idle");
        QCoreApplication::exit(0);
    });
}

// The program, once Qt is up; returns its exit status. Everything it made is gone when it
// returns, and the single-instance lock is given back.
int RunProgram(QApplication& app)
{
    // No display name: Qt would append it to every window's caption, which is each window's own.
    QApplication::setApplicationName(QStringLiteral("Norvella"));

    // One instance per user: a later start asks the running one to come forward and ends
    // at once, with no window and without touching any file. Without a private folder for the
    // lock the program says so and does not start. The lock goes with this object, last.
    SingleInstance instance;
    switch (instance.TryBecomeFirst()) {
    case SingleInstance::Start::First:
        break;
    case SingleInstance::Start::Second:
        SingleInstance::SendCommand(instance.Name(), "raise");
        return 0;
    case SingleInstance::Start::NoPrivateFolder:
        std::fprintf(stderr, "%s\n", PrivateRuntimeFolder::UnavailableText().toUtf8().constData());
        return 1;
    }
    // The update program of this folder finds this program by the lock on its executable,
    // whatever private folder either of them uses.
    ExecutableLock running;
    running.HoldShared(QCoreApplication::applicationFilePath());

    DeferredIconStyle::Install();
    ModuleSoundPlayer player(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                             ModuleSoundPlayer::ModuleFileName());
    QtMessageBoxHost box;
    const QString programFolder = ProgramFolder(box);
    QtSettingsFolder::KeepIn(programFolder); // Qt's dialogs keep their history there too
    NorvellaApp norvella(programFolder, QCoreApplication::arguments().mid(1), player, box);
    // The start-up check of the project's server goes through the network module.
    norvella.makeWebFetcher = [] {
        return std::unique_ptr<WebFetcher>(std::make_unique<ModuleWebFetcher>(
            QCoreApplication::applicationDirPath() + QLatin1Char('/') + ModuleWebFetcher::ModuleFileName()));
    };
    norvella.Create();
    TFrmMain* main = norvella.FrmMain;
    box.SetParent(main);
    main->FollowLaterStarts(instance);
    // Every end asked from outside (the update program over the channel, a termination signal,
    // the session manager) is the main window's close, with its question about a changed card.
    ProgramEnd::Host endHost = main->ProgramEndHost();
    endHost.endProgram = [] { QCoreApplication::exit(0); };
    endHost.bringForward = X11BringForward;
    ProgramEnd end(std::move(endHost));
    QObject::connect(main, &TFrmMain::CloseDecided, &end, &ProgramEnd::MainCloseDecided);
    QObject::connect(main, &TFrmMain::CardQuestionDecided, &end, &ProgramEnd::CardQuestionDecided);
    if (!end.WatchSignals())
        qWarning("The termination signals cannot be watched: they end the program without a question");
    // A close asked over the channel is answered once it is decided: "kept" when the user keeps
    // the card open, "closed" when the program is ending (after the loop, below).
    QObject::connect(&instance, &SingleInstance::CloseRequested, &end, &ProgramEnd::Request);
    QObject::connect(&end, &ProgramEnd::Kept, &instance, [&instance] { instance.AnswerClose(false); });
    main->show();
    if (qEnvironmentVariableIsSet("NORVELLA_STARTUP_PROBE"))
        StartupProbe();
    const int status = app.exec();
    instance.AnswerClose(true);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any secret exists: no core dump of this process, no ptrace by other processes.
    ProcessHardening::Apply(ProcessHardening::DebuggingAllowedByEnvironment());
    if (qEnvironmentVariableIsSet("NORVELLA_STARTUP_PROBE"))
        ProbeStamp("main");
    SetUpSecretPool();
    if (!PlatformAvailability::DesktopReachable(argc, argv)) {
        std::fprintf(stderr, "%s\n", FixedTexts::Text(FixedTexts::Id::NoDesktopSession).toUtf8().constData());
        return 1;
    }
    QApplication app(argc, argv);
    const int status = RunProgram(app);
    // A host-name lookup of the start-up check that may still be running (a slow or unreachable
    // name server) would hold the process, its windows gone, until the lookup gives up: Qt
    // Network waits for its lookup threads as Qt ends. Everything of the program is closed and
    // wiped by now, so the process ends without taking Qt down.
    if (ModuleWebFetcher::LookupMayBeRunning()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

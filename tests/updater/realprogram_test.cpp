// The update against the real main program and the program folder the build makes, not
// stand-ins: the program is asked over its channel, ends, and only then is anything installed; it
// is started again after. The folder lists the program's own files, and no update replaces
// another.
#include "installrun.h"
#include "instancechannel.h"
#include "packageinstaller.h"
#include "testhttpserver.h"
#include "testpackage.h"
#include "testprinters.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace {

// Every process still running the copied program. The copy started again by the update inherits
// this test's output, and CTest waits for that to close: none may outlive the test.
QList<pid_t> RunningCopiesOf(const QString& exe)
{
    QList<pid_t> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)) == exe)
            pids.append(pid);
    }
    return pids;
}

struct EndCopiesAtExit {
    QString exe;
    ~EndCopiesAtExit()
    {
        if (!QTest::qWaitFor([&] { return RunningCopiesOf(exe).isEmpty(); }, 30000)) {
            for (const pid_t pid : RunningCopiesOf(exe))
                ::kill(pid, SIGKILL);
            std::fprintf(stderr, "note: a copy of the program still ran 30 s after the test; ended\n");
        }
    }
};

bool Answers(const QString& channel)
{
    return InstanceChannel::Request(channel, QStringLiteral("where"), 500).has_value();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The files of a folder, relative to it.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// Copies every file of the program folder the build made, with its mode.
bool CopyBuiltFolder(const QString& to)
{
    const QString built = QStringLiteral(NORVELLA_PROGRAM_DIR);
    for (const QString& file : FilesUnder(built)) {
        const QString target = to + QLatin1Char('/') + file;
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(built + QLatin1Char('/') + file, target))
            return false;
    }
    return true;
}

// The build's program folder lists every file the build put there, as it is there.
TEST(TheBuiltProgramFolder, ListsEveryFileTheBuildPutsThere)
{
    const QString built = QStringLiteral(NORVELLA_PROGRAM_DIR);
    const std::optional<PackageInstaller::Manifest> list =
        PackageInstaller::ParseManifest(ReadAll(built + QLatin1Char('/') + QLatin1String(PackageInstaller::ManifestName)));
    ASSERT_TRUE(list.has_value()) << "no readable list in " << built.toStdString();
    // The executables, the modules and every file of the folders the build fills.
    QStringList expected{QStringLiteral("Norvella"), QStringLiteral("Updater")};
    for (const QString& file : FilesUnder(built)) {
        if (file.endsWith(QLatin1String(".so")) || file.startsWith(QLatin1String("Aiuto/")) ||
            file.startsWith(QLatin1String("Licenze/")) || file.startsWith(QLatin1String("Dizionari/")))
            expected << file;
    }
    for (const QString& file : expected)
        EXPECT_TRUE(list->files.contains(file)) << file.toStdString();
    for (auto it = list->files.cbegin(); it != list->files.cend(); ++it)
        EXPECT_EQ(QCryptographicHash::hash(ReadAll(built + QLatin1Char('/') + it.key()), QCryptographicHash::Sha256).toHex(),
                  it.value())
            << it.key().toStdString();
    EXPECT_FALSE(list->files.contains(QStringLiteral("Norvella.ini")));
    // It names the build's release, so that only a newer package is installed over it.
    ASSERT_TRUE(list->release.has_value());
    EXPECT_EQ(list->release->Compare(*ReleaseNumber::Parse(QStringLiteral("0"))), 1);
}

// A signed package that ships a file of the user's name is refused in a copy of the folder the
// build makes, with its list and without it; without the list nothing tells the program's files
// from the user's, so every package is refused for that reason. With the list, a package that
// ships some of the program's files leaves the others listed: a later one still replaces them.
TEST(TheBuiltProgramFolder, AnUpdateNeverReplacesAFileOfTheUsers)
{
    const TestPackage::Entry page{QStringLiteral("Aiuto/indice.html"), "<p>nuova pagina</p>"};
    const TestPackage::Entry notes{QStringLiteral("note-utente.txt"), "sostituito", 0100755};
    const struct {
        const char* what;
        bool withList;
        QList<TestPackage::Entry> entries;
        bool installs;
        PackageInstaller::Failure failure;
    } cases[] = {
        {"the user's file, with the list", true, {page, notes}, false, PackageInstaller::Failure::UserData},
        {"the user's file, without the list", false, {page, notes}, false, PackageInstaller::Failure::NoInstalledList},
        {"the program's own page, with the list", true, {page}, true, PackageInstaller::Failure::None},
        {"the program's own page, without the list", false, {page}, false, PackageInstaller::Failure::NoInstalledList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(CopyBuiltFolder(dir.path()));
        const QString folder = dir.path() + QLatin1Char('/');
        const QByteArray oldPage = ReadAll(folder + page.name);
        ASSERT_NE(oldPage, QByteArray("<missing>"));
        QFile user(folder + notes.name);
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
        user.write("le mie note");
        user.close();
        ASSERT_TRUE(user.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (!c.withList) {
            ASSERT_TRUE(QFile::remove(folder + QLatin1String(PackageInstaller::ManifestName)));
        }
        const QStringList before = FilesUnder(dir.path());

        PackageInstaller installer(dir.path());
        EXPECT_EQ(installer.Install(TestPackage::Zip(c.entries)), c.installs) << installer.ErrorText().toStdString();
        EXPECT_EQ(installer.LastFailure(), c.failure);
        if (!c.installs) {
            EXPECT_EQ(FilesUnder(dir.path()), before) << "nothing is written";
        } else {
            // A later package with a licence the build installed still installs.
            const TestPackage::Entry licence{QStringLiteral("Licenze/Qt.txt"), "nuova licenza"};
            ASSERT_NE(ReadAll(folder + licence.name), QByteArray("<missing>"));
            EXPECT_TRUE(installer.Install(TestPackage::Zip({licence}, true, QStringLiteral("%1.1").arg(TestPackage::NewRelease))))
                << installer.ErrorText().toStdString();
            EXPECT_EQ(ReadAll(folder + licence.name), licence.data);
        }
        EXPECT_EQ(ReadAll(folder + notes.name), QByteArray("le mie note"));
        EXPECT_EQ(QFileInfo(folder + notes.name).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(ReadAll(folder + page.name), c.installs ? page.data : oldPage);
    }
}

TEST(UpdateAgainstTheRealProgram, InstallsNothingUntilTheProgramHasEnded)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Programma"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString exe = folder + QStringLiteral("/Norvella");
    ASSERT_TRUE(QFile::copy(QStringLiteral(NORVELLA_EXE), exe));
    TestPackage::ListInstalled(folder, {QStringLiteral("Norvella")});
    const EndCopiesAtExit endCopies{QFileInfo(exe).canonicalFilePath()};
    const QString channel = QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128);
    // The program started again by the update takes the same environment.
    qputenv("NORVELLA_INSTANCE_NAME", channel.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QProcess program;
    program.start(exe, {QStringLiteral("--placeholder-arg")});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Answers(channel); }, 30000));

    TestHttpServer server;
    const TestPackage::KeyPair key = TestPackage::NewKeyPair();
    const QByteArray package = TestPackage::Zip({{QStringLiteral("leggimi.txt"), "nuovo"}});
    server.Set(QStringLiteral("/download/Portable/Norvella.rar"), package);
    server.Set(QStringLiteral("/download/Portable/Norvella.rar.sig"), TestPackage::Sign(package, key));
    UpdateSettings settings = UpdateSettings::Defaults(folder);
    settings.baseUrl = server.BaseUrl();
    settings.allowHttp = true;
    settings.publicKey = key.publicKey;
    settings.channelName = channel;
    settings.closeWaitMs = 30000;
    settings.releaseWaitMs = 30000;

    QNetworkAccessManager network;
    InstallRun run(settings, &network);
    // At the first file moved the program has closed, answered and let go of its lock: it no
    // longer answers on its channel.
    bool closedAtTheFirstMove = false;
    int moves = 0;
    run.SetBeforeMove([&](const QString&) {
        if (moves++ == 0)
            closedAtTheFirstMove = !Answers(channel);
        return true;
    });
    QSignalSpy finished(&run, &InstallRun::Finished);
    run.Start();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(run.LastOutcome(), InstallRun::Outcome::Success) << run.ErrorText().toStdString();
    EXPECT_GT(moves, 0);
    EXPECT_TRUE(closedAtTheFirstMove) << "nothing is installed while the program runs";
    // waitForFinished answers false for a process already seen to end.
    EXPECT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    QFile installed(folder + QStringLiteral("/leggimi.txt"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), QByteArray("nuovo"));

    // Started again: it answers on its channel; it is asked to close as the update asked it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Answers(channel); }, 30000));
    EXPECT_EQ(InstanceChannel::Request(channel, QStringLiteral("close"), 10000), std::optional<QString>(QStringLiteral("closed")));
    qunsetenv("NORVELLA_INSTANCE_NAME");
}

// The program runs with a private folder of its own and the update program with another: the
// channel does not reach the program, yet the update finds it by the lock on its executable,
// installs nothing and starts no second copy.
TEST(UpdateAgainstTheRealProgram, FindsTheProgramOfItsFolderWhateverItsPrivateFolder)
{
    QTemporaryDir root, programRuntime, updateRuntime;
    const QString folder = root.filePath(QStringLiteral("Programma"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString exe = folder + QStringLiteral("/Norvella");
    ASSERT_TRUE(QFile::copy(QStringLiteral(NORVELLA_EXE), exe));
    TestPackage::ListInstalled(folder, {QStringLiteral("Norvella")});
    const EndCopiesAtExit endCopies{QFileInfo(exe).canonicalFilePath()};
    const QString channel = QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString programChannel = programRuntime.path() + QLatin1Char('/') + channel;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), programRuntime.path());
    env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), channel);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(exe, {QStringLiteral("--placeholder-arg")});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Answers(programChannel); }, 30000));

    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const bool runtimeWasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(updateRuntime.path()));
    qputenv("NORVELLA_INSTANCE_NAME", channel.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_FALSE(Answers(channel)) << "the channel of the update's private folder is empty";

    TestHttpServer server;
    const TestPackage::KeyPair key = TestPackage::NewKeyPair();
    const QByteArray package = TestPackage::Zip({{QStringLiteral("leggimi.txt"), "nuovo"}});
    server.Set(QStringLiteral("/download/Portable/Norvella.rar"), package);
    server.Set(QStringLiteral("/download/Portable/Norvella.rar.sig"), TestPackage::Sign(package, key));
    UpdateSettings settings = UpdateSettings::Defaults(folder);
    settings.baseUrl = server.BaseUrl();
    settings.allowHttp = true;
    settings.publicKey = key.publicKey;
    settings.channelName = channel;
    settings.closeWaitMs = 2000;
    settings.releaseWaitMs = 2000;

    QNetworkAccessManager network;
    InstallRun run(settings, &network);
    int moves = 0;
    run.SetBeforeMove([&](const QString&) {
        ++moves;
        return true;
    });
    QSignalSpy finished(&run, &InstallRun::Finished);
    run.Start();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(run.LastOutcome(), InstallRun::Outcome::CloseFailed) << run.ErrorText().toStdString();
    EXPECT_EQ(moves, 0);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/leggimi.txt")));
    EXPECT_EQ(program.state(), QProcess::Running);
    QTest::qWait(500); // a fixed time on purpose: a copy started by mistake gets this long to show up
    EXPECT_EQ(RunningCopiesOf(QFileInfo(exe).canonicalFilePath()).size(), 1) << "no second copy started";

    // Once the program has ended, the same update installs.
    EXPECT_EQ(InstanceChannel::Request(programChannel, QStringLiteral("close"), 10000),
              std::optional<QString>(QStringLiteral("closed")));
    EXPECT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(30000));
    InstallRun second(settings, &network);
    QSignalSpy again(&second, &InstallRun::Finished);
    second.Start();
    ASSERT_TRUE(again.wait(60000));
    EXPECT_EQ(second.LastOutcome(), InstallRun::Outcome::Success) << second.ErrorText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/leggimi.txt")));
    // The copy the update started runs in the update's environment: it is asked to close there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Answers(channel); }, 30000));
    EXPECT_EQ(InstanceChannel::Request(channel, QStringLiteral("close"), 10000),
              std::optional<QString>(QStringLiteral("closed")));

    qunsetenv("NORVELLA_INSTANCE_NAME");
    if (runtimeWasSet)
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace

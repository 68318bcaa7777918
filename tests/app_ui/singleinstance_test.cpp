#include "app/ui/singleinstance.h"
#include "app_ui/programcopy.h"
#include "foundation/privateruntimefolder.h"
#include "updater/instancechannel.h"
#include "updater/updatesettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <future>

#include <sys/stat.h>

namespace {

QString UniqueName()
{
    return QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Runs SendCommand on a worker so this thread can keep serving the in-process server.
QByteArray SendWhileServing(const QString& name, const QByteArray& command)
{
    auto answer = std::async(std::launch::async, [&] { return SingleInstance::SendCommand(name, command); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return answer.get();
}

TEST(SingleInstance, FirstTakesTheChannelAndSecondIsRefused)
{
    const QString name = UniqueName();
    SingleInstance first(name);
    ASSERT_EQ(first.TryBecomeFirst(), SingleInstance::Start::First);
    SingleInstance second(name);
    EXPECT_EQ(second.TryBecomeFirst(), SingleInstance::Start::Second);
    EXPECT_FALSE(second.IsFirst());
}

TEST(SingleInstance, AnswersTheThreeCommands)
{
    const QString name = UniqueName();
    SingleInstance first(name);
    ASSERT_EQ(first.TryBecomeFirst(), SingleInstance::Start::First);
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    QSignalSpy closed(&first, &SingleInstance::CloseRequested);

    EXPECT_EQ(SendWhileServing(name, "raise"), QByteArray("ok"));
    EXPECT_TRUE(raised.wait(2000) || raised.count() == 1);
    EXPECT_EQ(raised.count(), 1);
    // Every start raises again: there is no "already shown" shortcut.
    EXPECT_EQ(SendWhileServing(name, "raise"), QByteArray("ok"));
    QTRY_COMPARE(raised.count(), 2);

    EXPECT_EQ(SendWhileServing(name, "where"), QCoreApplication::applicationFilePath().toUtf8());
    EXPECT_EQ(closed.count(), 0);

    // "close" is answered only once the program has decided: kept open, or ending.
    bool keep = true;
    QObject::connect(&first, &SingleInstance::CloseRequested, &first, [&] { first.AnswerClose(!keep); });
    EXPECT_EQ(SendWhileServing(name, "close"), QByteArray("kept"));
    keep = false;
    EXPECT_EQ(SendWhileServing(name, "close"), QByteArray("closed"));
    EXPECT_EQ(closed.count(), 2);

    EXPECT_EQ(SendWhileServing(name, "format disk"), QByteArray("unknown"));
    EXPECT_EQ(raised.count(), 2);
    EXPECT_EQ(closed.count(), 2);
}

TEST(SingleInstance, NobodyListeningGivesAnEmptyAnswer)
{
    EXPECT_TRUE(SingleInstance::SendCommand(UniqueName(), "raise", 300).isEmpty());
}

TEST(SingleInstance, LeftoverSocketOfACrashedInstanceIsReplaced)
{
    const QString name = UniqueName();
    // A socket file with nobody behind it, as a killed process leaves it.
    const QString socketPath = SingleInstance::SocketPath(name);
    QFile leftover(socketPath);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SingleInstance first(name);
    ASSERT_EQ(first.TryBecomeFirst(), SingleInstance::Start::First);
    EXPECT_EQ(SendWhileServing(name, "raise"), QByteArray("ok"));
}

// The update program's own client (a QLocalSocket) finds the socket under the same name and
// gets the same answers; the socket file is private to the user and goes with the instance.
TEST(SingleInstance, TheUpdateProgramsClientIsAnswered)
{
    const QString name = UniqueName();
    const QByteArray socketPath = QFile::encodeName(SingleInstance::SocketPath(name));
    {
        SingleInstance first(name);
        ASSERT_EQ(first.TryBecomeFirst(), SingleInstance::Start::First);
        ASSERT_TRUE(first.IsListening());
        struct stat st {};
        ASSERT_EQ(::stat(socketPath.constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        QSignalSpy closed(&first, &SingleInstance::CloseRequested);
        QObject::connect(&first, &SingleInstance::CloseRequested, &first, [&] { first.AnswerClose(true); });
        auto ask = [&](const QString& command) {
            auto answer = std::async(std::launch::async, [&] { return InstanceChannel::Request(name, command, 3000); });
            while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
                QCoreApplication::processEvents();
            return answer.get();
        };
        EXPECT_EQ(ask(QStringLiteral("where")), std::optional<QString>(QCoreApplication::applicationFilePath()));
        EXPECT_EQ(closed.count(), 0);
        EXPECT_EQ(ask(QStringLiteral("close")), std::optional<QString>(QStringLiteral("closed")));
        EXPECT_EQ(closed.count(), 1);
    }
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(socketPath)));
    EXPECT_FALSE(InstanceChannel::Request(name, QStringLiteral("where"), 300).has_value());
}

// Sets an environment variable (or unsets it, for a null value) for the life of the object.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// Both programs take the channel's name and folder from the one shared piece of code: with no
// name given, the update program's client reaches the main program wherever the folder is.
TEST(SingleInstance, BothProgramsFindTheSameChannel)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    // The temporary folder of the fallback is the test's own, so no real instance is met.
    const EnvironmentValue temp("TMPDIR", QFile::encodeName(dir.path()));
    const EnvironmentValue name("NORVELLA_INSTANCE_NAME", QByteArray());
    const QString fallback = dir.path() + QStringLiteral("/norvella-") + QString::number(::getuid());
    const struct {
        const char* what;
        QByteArray runtimeDir;  // null: unset
        QString folder;
    } cases[] = {
        {"private runtime folder", QFile::encodeName(runtime), runtime},
        {"no runtime folder", QByteArray(), fallback},
        {"runtime folder others may enter", QFile::encodeName(open), fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EnvironmentValue set("XDG_RUNTIME_DIR", c.runtimeDir);
        SingleInstance first;
        const UpdateSettings updater = UpdateSettings::Defaults(dir.path());
        EXPECT_EQ(first.Name(), QStringLiteral("Norvella-") + QString::number(::getuid()));
        EXPECT_EQ(updater.channelName, first.Name());
        ASSERT_EQ(first.TryBecomeFirst(), SingleInstance::Start::First);
        EXPECT_EQ(SingleInstance::SocketPath(first.Name()), c.folder + QLatin1Char('/') + first.Name());
        EXPECT_TRUE(QFile::exists(SingleInstance::LockFilePath(first.Name())));
        auto answer = std::async(std::launch::async, [&] {
            return InstanceChannel::Request(updater.channelName, QStringLiteral("where"), 3000);
        });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        EXPECT_EQ(answer.get(), std::optional<QString>(QCoreApplication::applicationFilePath()));
    }
}

TEST(SingleInstance, LockAndSocketLiveInAFolderOnlyTheUserCanEnter)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    {
        EnvironmentValue set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        EXPECT_EQ(PrivateRuntimeFolder::Path(), runtime);
        EXPECT_EQ(SingleInstance::LockFilePath(QStringLiteral("N")), runtime + QStringLiteral("/N.lock"));
    }
    // A runtime folder others may enter is not used: the per-user folder of the temporary folder
    // is, with mode 0700.
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
    EnvironmentValue set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString fallback = PrivateRuntimeFolder::Path();
    EXPECT_EQ(fallback, QDir::tempPath() + QStringLiteral("/norvella-") + QString::number(::getuid()));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A per-user folder that another user made is not used at all: no lock anywhere else (never
    // a relative path), and the program does not start.
    PrivateRuntimeFolder::SetOwnerLookup([&](const QByteArray& path, uid_t real) {
        return path == QFile::encodeName(fallback) ? uid_t(4242) : real;
    });
    EXPECT_EQ(PrivateRuntimeFolder::Path(), QString());
    EXPECT_EQ(SingleInstance::LockFilePath(QStringLiteral("N")), QString());
    SingleInstance alone(UniqueName());
    EXPECT_EQ(alone.TryBecomeFirst(), SingleInstance::Start::NoPrivateFolder);
    PrivateRuntimeFolder::SetOwnerLookup(nullptr);
}

TEST(SingleInstance, ALockOrSocketOfAnotherUserIsNeverTrusted)
{
    const QString name = UniqueName();
    const QByteArray lock = QFile::encodeName(SingleInstance::LockFilePath(name));
    const QByteArray socket = QFile::encodeName(SingleInstance::SocketPath(name));
    uid_t plantedBy = ::getuid();
    PrivateRuntimeFolder::SetOwnerLookup([&](const QByteArray& path, uid_t real) {
        return path == lock || path == socket ? plantedBy : real;
    });

    // Another user's live instance: its lock and its socket, as they would stand.
    {
        SingleInstance other(name);
        ASSERT_EQ(other.TryBecomeFirst(), SingleInstance::Start::First);
        plantedBy = 4242;
        EXPECT_TRUE(SingleInstance::SendCommand(name, "where", 300).isEmpty()) << "another user's socket is not asked";
        SingleInstance mine(name);
        EXPECT_EQ(mine.TryBecomeFirst(), SingleInstance::Start::First) << "another user's lock does not stop this start";
        plantedBy = ::getuid();
        EXPECT_TRUE(mine.IsListening());
        EXPECT_EQ(SendWhileServing(name, "where"), QCoreApplication::applicationFilePath().toUtf8());
    }
    PrivateRuntimeFolder::SetOwnerLookup(nullptr);
}

QByteArray WaitForWhere(const QString& name)
{
    for (int i = 0; i < 100; ++i) {
        const QByteArray where = SingleInstance::SendCommand(name, "where", 500);
        if (!where.isEmpty())
            return where;
        QTest::qWait(50);
    }
    return {};
}

TEST(SingleInstanceProcess, SecondStartExitsAtOnceAndTouchesNothing)
{
    const QString name = UniqueName();
    ProgramCopy a;
    ProgramCopy b;
    QProcess first;
    a.Start(first, name, {QStringLiteral("--placeholder-arg")});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_EQ(WaitForWhere(name), a.Exe().toUtf8());

    const QStringList before = b.Files();
    QProcess second;
    b.Start(second, name);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(b.Files(), before);
    EXPECT_EQ(first.state(), QProcess::Running);

    EXPECT_EQ(SingleInstance::SendCommand(name, "close", 10000), QByteArray("closed"));
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(SingleInstanceProcess, AfterAKilledFirstInstanceANewStartRunsAsFirst)
{
    const QString name = UniqueName();
    ProgramCopy a;
    ProgramCopy c;
    QProcess first;
    a.Start(first, name, {QStringLiteral("--placeholder-arg")});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_EQ(WaitForWhere(name), a.Exe().toUtf8());
    first.kill();  // SIGKILL: the lock file and the socket stay behind
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(QFile::exists(SingleInstance::LockFilePath(name)));

    QProcess next;
    c.Start(next, name, {QStringLiteral("--placeholder-arg")});
    ASSERT_TRUE(next.waitForStarted());
    EXPECT_EQ(WaitForWhere(name), c.Exe().toUtf8());
    EXPECT_EQ(SingleInstance::SendCommand(name, "close", 10000), QByteArray("closed"));
    ASSERT_TRUE(next.waitForFinished(10000));
    EXPECT_EQ(next.exitCode(), 0);
}

// Without a private folder for the lock neither program starts: each says so in one Italian line
// and ends with status 1, whatever lies in the folder it was started from (never a relative
// lock). The temporary folder's per-user folder here is one others may enter.
TEST(SingleInstanceProcess, WithoutAPrivateFolderNeitherProgramStarts)
{
    QTemporaryDir dir;
    const EnvironmentValue temp("TMPDIR", QFile::encodeName(dir.path()));
    const QString fallback = dir.path() + QStringLiteral("/norvella-") + QString::number(::getuid());
    ASSERT_TRUE(QDir().mkpath(fallback));
    ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0755), 0);
    const QString cwd = dir.filePath(QStringLiteral("cwd"));
    ASSERT_TRUE(QDir().mkpath(cwd));
    QFile unrelated(cwd + QStringLiteral("/.lock"));
    ASSERT_TRUE(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();
    ProgramCopy norvella;
    const QString updater = norvella.Folder() + QStringLiteral("/Updater");
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATER_EXE), updater));
    for (const QString& exe : {norvella.Exe(), updater}) {
        SCOPED_TRACE(exe.toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("NORVELLA_UPDATER_LOCK"));
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), UniqueName());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(cwd);
        p.start(exe, {QStringLiteral("--placeholder-arg")});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 1);
        // Qt may add notes of its own; the program's is one line, the last.
        const QStringList lines = QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), PrivateRuntimeFolder::UnavailableText());
        EXPECT_EQ(lines.filter(QStringLiteral("Avvio impossibile")).size(), 1);
        EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral(".lock")});
        EXPECT_EQ(QDir(norvella.Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("Norvella"), QStringLiteral("Updater")}));
    }
}

// Without $XDG_RUNTIME_DIR the lock and the channel are in the temporary folder's private folder:
// starts from two working folders still make one instance.
TEST(SingleInstanceProcess, WithoutARuntimeFolderStartsFromTwoFoldersMakeOneInstance)
{
    QTemporaryDir dir;
    const QString name = UniqueName();
    const EnvironmentValue temp("TMPDIR", QFile::encodeName(dir.path()));
    const EnvironmentValue runtime("XDG_RUNTIME_DIR", QByteArray());
    ProgramCopy a;
    ProgramCopy b;
    QProcess first;
    first.setWorkingDirectory(a.Folder());
    a.Start(first, name, {QStringLiteral("--placeholder-arg")});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_EQ(WaitForWhere(name), a.Exe().toUtf8());
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/norvella-") + QString::number(::getuid()) + QLatin1Char('/') + name));

    QProcess second;
    second.setWorkingDirectory(b.Folder());
    b.Start(second, name);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(SingleInstance::SendCommand(name, "close", 10000), QByteArray("closed"));
    ASSERT_TRUE(first.waitForFinished(10000));
}

}  // namespace

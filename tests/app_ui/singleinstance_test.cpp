#include "app/ui/singleinstance.h"
#include "updater/instancechannel.h"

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
    ASSERT_TRUE(first.TryBecomeFirst());
    SingleInstance second(name);
    EXPECT_FALSE(second.TryBecomeFirst());
    EXPECT_FALSE(second.IsFirst());
}

TEST(SingleInstance, AnswersTheThreeCommands)
{
    const QString name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.TryBecomeFirst());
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

    EXPECT_EQ(SendWhileServing(name, "close"), QByteArray("ok"));
    QTRY_COMPARE(closed.count(), 1);

    EXPECT_EQ(SendWhileServing(name, "format disk"), QByteArray("unknown"));
    EXPECT_EQ(raised.count(), 2);
    EXPECT_EQ(closed.count(), 1);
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
    ASSERT_TRUE(first.TryBecomeFirst());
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
        ASSERT_TRUE(first.TryBecomeFirst());
        ASSERT_TRUE(first.IsListening());
        struct stat st {};
        ASSERT_EQ(::stat(socketPath.constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        QSignalSpy closed(&first, &SingleInstance::CloseRequested);
        auto ask = [&](const QString& command) {
            auto answer = std::async(std::launch::async, [&] { return InstanceChannel::Request(name, command, 3000); });
            while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
                QCoreApplication::processEvents();
            return answer.get();
        };
        EXPECT_EQ(ask(QStringLiteral("where")), std::optional<QString>(QCoreApplication::applicationFilePath()));
        EXPECT_EQ(closed.count(), 0);
        EXPECT_EQ(ask(QStringLiteral("close")), std::optional<QString>(QStringLiteral("ok")));
        QTRY_COMPARE(closed.count(), 1);
    }
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(socketPath)));
    EXPECT_FALSE(InstanceChannel::Request(name, QStringLiteral("where"), 300).has_value());
}

// Sets XDG_RUNTIME_DIR for the life of the object.
class RuntimeDir {
public:
    explicit RuntimeDir(const QByteArray& value) : m_old(qgetenv("XDG_RUNTIME_DIR")), m_had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", value);
    }
    ~RuntimeDir()
    {
        if (m_had)
            qputenv("XDG_RUNTIME_DIR", m_old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QByteArray m_old;
    bool m_had;
};

TEST(SingleInstance, LockAndSocketLiveInAFolderOnlyTheUserCanEnter)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    {
        RuntimeDir set(QFile::encodeName(runtime));
        EXPECT_EQ(SingleInstance::PrivateFolder(), runtime);
        EXPECT_EQ(SingleInstance::LockFilePath(QStringLiteral("N")), runtime + QStringLiteral("/N.lock"));
    }
    // A runtime folder others may enter is not used: the per-user folder of the temporary folder
    // is, with mode 0700.
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
    RuntimeDir set(QFile::encodeName(runtime));
    const QString fallback = SingleInstance::PrivateFolder();
    EXPECT_EQ(fallback, QDir::tempPath() + QStringLiteral("/norvella-") + QString::number(::getuid()));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A per-user folder that another user made is not used at all, and the program still starts.
    SingleInstance::SetOwnerLookup([&](const QByteArray& path, uid_t real) {
        return path == QFile::encodeName(fallback) ? uid_t(4242) : real;
    });
    EXPECT_EQ(SingleInstance::PrivateFolder(), QString());
    SingleInstance alone(UniqueName());
    EXPECT_TRUE(alone.TryBecomeFirst());
    SingleInstance::SetOwnerLookup(nullptr);
}

TEST(SingleInstance, ALockOrSocketOfAnotherUserIsNeverTrusted)
{
    const QString name = UniqueName();
    const QByteArray lock = QFile::encodeName(SingleInstance::LockFilePath(name));
    const QByteArray socket = QFile::encodeName(SingleInstance::SocketPath(name));
    uid_t plantedBy = ::getuid();
    SingleInstance::SetOwnerLookup([&](const QByteArray& path, uid_t real) {
        return path == lock || path == socket ? plantedBy : real;
    });

    // Another user's live instance: its lock and its socket, as they would stand.
    {
        SingleInstance other(name);
        ASSERT_TRUE(other.TryBecomeFirst());
        plantedBy = 4242;
        EXPECT_TRUE(SingleInstance::SendCommand(name, "where", 300).isEmpty()) << "another user's socket is not asked";
        SingleInstance mine(name);
        EXPECT_TRUE(mine.TryBecomeFirst()) << "another user's lock does not stop this start";
        plantedBy = ::getuid();
        EXPECT_TRUE(mine.IsListening());
        EXPECT_EQ(SendWhileServing(name, "where"), QCoreApplication::applicationFilePath().toUtf8());
    }
    SingleInstance::SetOwnerLookup(nullptr);
}

// The real program, copied into its own folder so its files land in a temporary folder.
class ProgramCopy {
public:
    ProgramCopy()
    {
        m_exe = m_dir.path() + QStringLiteral("/Norvella");
        QFile::copy(QStringLiteral(NORVELLA_EXE), m_exe);
    }
    QString Folder() const { return m_dir.path(); }
    QString Exe() const { return m_exe; }
    QStringList Files() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void Start(QProcess& p, const QString& instanceName, const QStringList& args = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), instanceName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(m_exe, args);
    }

private:
    QTemporaryDir m_dir;
    QString m_exe;
};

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

    EXPECT_EQ(SingleInstance::SendCommand(name, "close"), QByteArray("ok"));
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
    EXPECT_EQ(SingleInstance::SendCommand(name, "close"), QByteArray("ok"));
    ASSERT_TRUE(next.waitForFinished(10000));
    EXPECT_EQ(next.exitCode(), 0);
}

}  // namespace

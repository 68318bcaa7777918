#include "fixtureprocesses.h"
#include "installrun.h"
#include "testhttpserver.h"
#include "testpackage.h"
#include "testprinters.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

namespace {

// Where Publish puts the package and its signature on the test server.
const QString PackagePath = QStringLiteral("/download/Portable/Norvella.rar");
const QString SignaturePath = QStringLiteral("/download/Portable/Norvella.rar.sig");

QByteArray FixtureBytes()
{
    QFile file(QStringLiteral(NORVELLA_FIXTURE_PATH));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& data, QFileDevice::Permissions mode)
{
    QDir().mkpath(QFileInfo(path).path());
    // An earlier write may have left the file read-only; making it owner-writable first lets the
    // open below truncate it. For a file that does not exist yet, this call fails and changes
    // nothing.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(path);
    // A fatal assertion in a void helper returns only from this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    ASSERT_TRUE(QFile::setPermissions(path, mode));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as "<missing>", so it never equals the empty or expected contents it is
    // compared with.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool IsExecutable(const QString& path)
{
    return QFileInfo(path).permissions() & QFileDevice::ExeOwner;
}

const QFileDevice::Permissions ReadOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Adds owner write and execute to ReadOnly; group and others keep only read.
const QFileDevice::Permissions Executable = ReadOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::ExeOwner | QFileDevice::ExeUser;

class InstallRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_channel = QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128);
        m_log = m_root.filePath(QStringLiteral("fixture.log"));
        // Created once m_log is known, since the fixture reads that log and scans for processes
        // under its folder.
        m_fixtures = std::make_unique<FixtureProcesses>(m_log);
        // The update program starts the main program with its own environment: the restarted
        // stand-in must find the same channel and log.
        qputenv("NORVELLA_INSTANCE_NAME", m_channel.toUtf8());
        qputenv("NORVELLA_FIXTURE_LOG", m_log.toUtf8());
    }

    void TearDown() override
    {
        m_fixtures.reset();
        qunsetenv("NORVELLA_INSTANCE_NAME");
        qunsetenv("NORVELLA_FIXTURE_LOG");
    }

    // A program folder with an installed main program and a few files.
    QString MakeProgramFolder(const QString& name)
    {
        const QString folder = m_root.filePath(name);
        QDir().mkpath(folder);
        EXPECT_TRUE(FixtureProcesses::Install(folder));
        WriteFile(folder + QStringLiteral("/readme.txt"), "old readme", ReadOnly);
        WriteFile(folder + QStringLiteral("/tool.sh"), "old tool", Executable);
        // Absent from the installed list below and from every package, so the tests expect it to
        // survive an install.
        WriteFile(folder + QStringLiteral("/Lingue/Italiano.pkg"), "keep", ReadOnly | QFileDevice::WriteOwner);
        TestPackage::ListInstalled(folder, {QStringLiteral("Norvella"), QStringLiteral("readme.txt"), QStringLiteral("tool.sh")});
        // The canonical path is returned because Start, the log and /proc compare resolved paths;
        // a temporary folder reached through a symbolic link would otherwise not match.
        return QFileInfo(folder).canonicalFilePath();
    }

    UpdateSettings SettingsFor(const QString& folder) const
    {
        UpdateSettings s = UpdateSettings::Defaults(folder);
        s.baseUrl = m_server.BaseUrl();
        s.allowHttp = true;
        s.publicKey = m_key.publicKey;
        s.channelName = m_channel;
        // Short waits keep failing cases quick. The bounds are 50 entries and 8 << 20 = 8,388,608
        // unpacked bytes, which the 50-file and 16 MiB cases below exceed.
        s.transferTimeoutMs = 3000;
        s.closeWaitMs = 3000;
        s.releaseWaitMs = 3000;
        s.maxPackageEntries = 50;
        s.maxUnpackedBytes = 8 << 20;
        return s;
    }

    void Publish(const QByteArray& package, const QByteArray& signature)
    {
        m_server.Set(PackagePath, package);
        // A null signature, QByteArray(), takes the signature off the server, so a case can have
        // it missing rather than empty.
        if (signature.isNull())
            m_server.Remove(SignaturePath);
        else
            m_server.Set(SignaturePath, signature);
    }

    struct RunResult
    {
        InstallRun::Outcome outcome = InstallRun::Outcome::Success;
        // Each StepFinished signal in arrival order with its success flag, compared whole against
        // an expected sequence.
        QList<QPair<InstallRun::Step, bool>> steps;
        QString error;
    };

    RunResult Run(const QString& folder)
    {
        InstallRun run(SettingsFor(folder), &m_network);
        RunResult result;
        // The lambda captures result by reference; run is destroyed at the end of this function,
        // so no later signal can reach it.
        QObject::connect(&run, &InstallRun::StepFinished, [&](InstallRun::Step step, bool ok) { result.steps.append({step, ok}); });
        QSignalSpy finished(&run, &InstallRun::Finished);
        run.Start();
        // QSignalSpy::wait runs the event loop that the download and the close request need;
        // outcome and error are read even if the wait timed out.
        EXPECT_TRUE(finished.wait(20000));
        result.outcome = run.LastOutcome();
        result.error = run.ErrorText();
        return result;
    }

    // An exact whole-line match, so "close 12" does not match "close 123".
    bool LogHas(const QString& line) const { return m_fixtures->LogLines().contains(line); }

    QTemporaryDir m_root;
    TestHttpServer m_server;
    QNetworkAccessManager m_network;
    TestPackage::KeyPair m_key = TestPackage::NewKeyPair();
    QString m_channel;
    QString m_log;
    std::unique_ptr<FixtureProcesses> m_fixtures;
};

using Step = InstallRun::Step;

TEST_F(InstallRunTest, InstallsASignedPackageAndRestartsTheMainProgram)
{
    const QString folder = MakeProgramFolder(QStringLiteral("A"));
    const QString exe = folder + QStringLiteral("/Norvella");
    // The default mode answers a close request and ends, so the run can close it.
    const qint64 running = m_fixtures->Start(folder, m_channel);
    ASSERT_GT(running, 0);

    // The entries mix a directory entry (bin/), a file under it, and a file under two new folders;
    // Lingue is not in the package at all.
    const QByteArray package = TestPackage::Zip({
        {QStringLiteral("Norvella"), FixtureBytes(), 0100644},   // executable because the old one was
        {QStringLiteral("readme.txt"), "new readme"},            // replaces a read-only file
        {QStringLiteral("tool.sh"), "new tool", 0},              // no Unix attributes at all
        {QStringLiteral("bin/"), {}, 040755},
        {QStringLiteral("bin/helper"), "helper", 0100755},
        {QStringLiteral("Dizionari/Italiano/it.vdt"), "parole"},
    });
    Publish(package, TestPackage::Sign(package, m_key));

    const RunResult result = Run(folder);
    EXPECT_EQ(result.outcome, InstallRun::Outcome::Success) << result.error.toStdString();
    // Every step succeeds, in this order: the main program is closed only after the package is
    // downloaded, verified and checked.
    const QList<QPair<Step, bool>> expected{{Step::Download, true}, {Step::Verify, true}, {Step::CheckContent, true},
                                            {Step::CloseMain, true}, {Step::Install, true}, {Step::Restart, true}};
    EXPECT_EQ(result.steps, expected);

    EXPECT_TRUE(LogHas(QStringLiteral("close %1").arg(running))) << "asked to close through the channel";
    // It has answered and let go of its lock; the process itself may still be on its way out (a
    // sanitizer build checks for leaks at exit).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_fixtures->IsAlive(running); }, 10000));
    // Two start lines for exe are needed: the one this test made and the one the update program
    // made after installing.
    EXPECT_TRUE(m_fixtures->WaitForStart(exe, 2, FixtureProcesses::kStartTimeoutMs)) << "started again";
    // Exactly one copy from the folder runs: the closed one is gone, and the restarted one is
    // alive.
    EXPECT_EQ(m_fixtures->Alive(exe).size(), 1);

    EXPECT_EQ(ReadFile(exe), FixtureBytes());
    EXPECT_TRUE(IsExecutable(exe));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/readme.txt")), QByteArray("new readme"));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/tool.sh")), QByteArray("new tool"));
    EXPECT_TRUE(IsExecutable(folder + QStringLiteral("/tool.sh")));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/bin/helper")), QByteArray("helper"));
    EXPECT_TRUE(IsExecutable(folder + QStringLiteral("/bin/helper")));
    // readme.txt came without attributes and replaced a read-only file; it must not gain an
    // execute bit.
    EXPECT_FALSE(IsExecutable(folder + QStringLiteral("/readme.txt")));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/Dizionari/Italiano/it.vdt")), QByteArray("parole"));
    // Lingue/Italiano.pkg was neither listed as installed nor in the package, so it stays as it
    // was.
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/Lingue/Italiano.pkg")), QByteArray("keep"));

    // No package, signature, staging or backup left behind.
    const QStringList top = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // Besides the package's files and folders, only Norvella.manifest is present at the top of the
    // folder.
    EXPECT_EQ(top, (QStringList{QStringLiteral("Dizionari"), QStringLiteral("Lingue"), QStringLiteral("Norvella"),
                                QStringLiteral("Norvella.manifest"), QStringLiteral("bin"), QStringLiteral("readme.txt"),
                                QStringLiteral("tool.sh")}));
}

TEST_F(InstallRunTest, ABadPackageChangesNothingAndLeavesTheMainProgramRunning)
{
    // A second key pair, whose signature must not pass for m_key.
    const TestPackage::KeyPair stranger = TestPackage::NewKeyPair();
    const QByteArray good = TestPackage::Zip({{QStringLiteral("Norvella"), FixtureBytes()}, {QStringLiteral("readme.txt"), "new"}});
    // Half the bytes. With its own signature it passes verification and is rejected as a package;
    // with the whole package's signature it fails verification.
    const QByteArray truncated = good.left(good.size() / 2);
    const QString absoluteTarget = m_root.filePath(QStringLiteral("absolute-target"));
    // "../escape" unpacked from Pn would land in m_root, which the root listing check below
    // catches.
    const QByteArray escaping = TestPackage::Zip({{QStringLiteral("readme.txt"), "new"}, {QStringLiteral("../escape"), "x"}});
    const QByteArray absolute = TestPackage::Zip({{QStringLiteral("readme.txt"), "new"}, {absoluteTarget, "x"}});
    // Mode 0120777 marks a symbolic link whose target is /etc.
    const QByteArray linking = TestPackage::Zip({{QStringLiteral("readme.txt"), "new"}, {QStringLiteral("Lingue/link"), "/etc", 0120777}});
    // 16 << 20 = 16,777,216 zero bytes, twice maxUnpackedBytes.
    const QByteArray bomb = TestPackage::Zip({{QStringLiteral("readme.txt"), "new"}, {QStringLiteral("bomb.bin"), QByteArray(16 << 20, '\0')}});
    QList<TestPackage::Entry> manyEntries;   // with the package's list: one entry more than the bound
    for (int i = 0; i < 50; ++i)
        manyEntries.append({QStringLiteral("f%1").arg(i), "x"});
    const QByteArray many = TestPackage::Zip(manyEntries);
    // Two names that differ only in case.
    const QByteArray caseClash = TestPackage::Zip({{QStringLiteral("A.TXT"), "1"}, {QStringLiteral("a.txt"), "2"}});
    // A package entry under Schede is refused, whatever the rest of the package holds.
    const QByteArray card = TestPackage::Zip({{QStringLiteral("readme.txt"), "new"}, {QStringLiteral("Schede/banca.tlq"), "not yours"}});
    // Signed packages not newer than the folder's release (an old package offered as new).
    const QByteArray older = TestPackage::Zip({{QStringLiteral("Norvella"), FixtureBytes()}, {QStringLiteral("readme.txt"), "old"}},
                                              true, QStringLiteral("0.9"));
    const QByteArray same = TestPackage::Zip({{QStringLiteral("readme.txt"), "new"}}, true, QLatin1String(TestPackage::InstalledRelease));
    const QByteArray unnamed = TestPackage::Zip({{QStringLiteral("readme.txt"), "new"}}, true, QString());
    // tool.sh is a file in every program folder, so tool.sh/dentro can fail only once files are
    // being placed, after the main program was closed.
    const QByteArray conflicting = TestPackage::Zip({{QStringLiteral("Norvella"), FixtureBytes()},
                                                     {QStringLiteral("readme.txt"), "new"},
                                                     {QStringLiteral("tool.sh/dentro"), "a folder where a file is"}});

    struct Case
    {
        const char* what;
        QByteArray package;
        QByteArray signature;   // null: not on the server
        bool packageOnServer;
        InstallRun::Outcome outcome;
        bool mainClosed;        // the failure comes after the close request
    } cases[] = {
        {"truncated", truncated, TestPackage::Sign(truncated, m_key), true, InstallRun::Outcome::PackageRejected, false},
        {"truncated, signature of the whole", truncated, TestPackage::Sign(good, m_key), true, InstallRun::Outcome::SignatureInvalid, false},
        {"other key", good, TestPackage::Sign(good, stranger), true, InstallRun::Outcome::SignatureInvalid, false},
        {"no signature", good, QByteArray(), true, InstallRun::Outcome::SignatureInvalid, false},
        {"no package", good, TestPackage::Sign(good, m_key), false, InstallRun::Outcome::DownloadFailed, false},
        {"../escape", escaping, TestPackage::Sign(escaping, m_key), true, InstallRun::Outcome::PackageRejected, false},
        {"absolute", absolute, TestPackage::Sign(absolute, m_key), true, InstallRun::Outcome::PackageRejected, false},
        {"link", linking, TestPackage::Sign(linking, m_key), true, InstallRun::Outcome::PackageRejected, false},
        {"bomb", bomb, TestPackage::Sign(bomb, m_key), true, InstallRun::Outcome::PackageRejected, false},
        {"too many entries", many, TestPackage::Sign(many, m_key), true, InstallRun::Outcome::PackageRejected, false},
        {"case clash", caseClash, TestPackage::Sign(caseClash, m_key), true, InstallRun::Outcome::PackageRejected, false},
        {"a card in Schede", card, TestPackage::Sign(card, m_key), true, InstallRun::Outcome::PackageRejected, false},
        {"an older release", older, TestPackage::Sign(older, m_key), true, InstallRun::Outcome::NotNewer, false},
        {"the installed release", same, TestPackage::Sign(same, m_key), true, InstallRun::Outcome::NotNewer, false},
        {"no release named", unnamed, TestPackage::Sign(unnamed, m_key), true, InstallRun::Outcome::NotNewer, false},
        {"conflict during install", conflicting, TestPackage::Sign(conflicting, m_key), true, InstallRun::Outcome::InstallFailed, true},
    };
    // Each case gets its own folder, P1, P2 and so on, so nothing one case leaves behind is seen
    // by the next.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = MakeProgramFolder(QStringLiteral("P%1").arg(++n));
        const QString exe = folder + QStringLiteral("/Norvella");
        // Each case starts its own main program, since the previous case ended its copy.
        const qint64 running = m_fixtures->Start(folder, m_channel);
        ASSERT_GT(running, 0);
        Publish(c.package, c.signature);
        // Publish puts the package up, and it is taken off again for the download failure case.
        if (!c.packageOnServer)
            m_server.Remove(PackagePath);
        const QMap<QString, QString> before = TestPackage::Snapshot(folder);
        // Listed to catch anything an install writes beside the program folder, such as ../escape
        // resolved from Pn.
        const QStringList rootBefore = QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const RunResult result = Run(folder);
        EXPECT_EQ(result.outcome, c.outcome) << result.error.toStdString();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_FALSE(result.steps.isEmpty());
        // At least one step must report false, whichever step failed.
        EXPECT_TRUE(std::any_of(result.steps.cbegin(), result.steps.cend(), [](const auto& s) { return !s.second; }))
            << "a failed step is reported as failed";

        // The folder must compare equal to the snapshot taken before the run.
        EXPECT_EQ(TestPackage::Snapshot(folder), before);
        EXPECT_EQ(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), rootBefore);
        EXPECT_FALSE(QFile::exists(absoluteTarget));

        // Only the conflict during install gets past the close request; the main program is then
        // started again, so a second start line appears.
        if (c.mainClosed) {
            EXPECT_TRUE(LogHas(QStringLiteral("close %1").arg(running)));
            EXPECT_TRUE(m_fixtures->WaitForStart(exe, 2, FixtureProcesses::kStartTimeoutMs)) << "the closed main program is started again";
            // The closed one answered and let its lock go before it ended: on a busy machine it
            // may still be on its way out when the new one starts.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !m_fixtures->IsAlive(running); }, FixtureProcesses::kStartTimeoutMs))
                << "the closed main program ends";
        } else {
            EXPECT_FALSE(LogHas(QStringLiteral("close %1").arg(running))) << "nothing is closed for a bad package";
            // With no close request sent, the original pid keeps running.
            EXPECT_TRUE(m_fixtures->IsAlive(running));
        }
        // In both branches, exactly one copy from this folder is alive.
        EXPECT_EQ(m_fixtures->Alive(exe).size(), 1);
        // Leave the channel to the next case's main program.
        for (const qint64 pid : m_fixtures->Alive(exe))
            m_fixtures->End(pid);
    }
}

// The main program is known to have ended only from its own answer and its lock: one that keeps
// its card open, or holds its lock without answering, is never installed over, and nothing is
// started beside it.
TEST_F(InstallRunTest, NothingIsInstalledWhileTheMainProgramRuns)
{
    struct Case
    {
        const char* what;
        FixtureProcesses::Mode mode;
        bool askedToClose;
    } cases[] = {
        {"the user keeps the card open", FixtureProcesses::Mode::KeepsOpen, true},
        {"holds the lock, never answers", FixtureProcesses::Mode::Silent, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = MakeProgramFolder(QStringLiteral("K%1").arg(++n));
        const QString exe = folder + QStringLiteral("/Norvella");
        // The mode decides how this copy reacts to the close request that the run sends.
        const qint64 running = m_fixtures->Start(folder, m_channel, c.mode);
        ASSERT_GT(running, 0);
        const QByteArray package = TestPackage::Zip({{QStringLiteral("readme.txt"), "new readme"}});
        Publish(package, TestPackage::Sign(package, m_key));
        const QMap<QString, QString> before = TestPackage::Snapshot(folder);

        const RunResult result = Run(folder);
        // In either mode the run cannot learn that the main program ended, so it stops at the
        // close.
        EXPECT_EQ(result.outcome, InstallRun::Outcome::CloseFailed) << result.error.toStdString();
        EXPECT_TRUE(result.steps.contains(qMakePair(Step::CloseMain, false)));
        // Install may be absent or reported as failed; only a successful Install is ruled out.
        EXPECT_FALSE(result.steps.contains(qMakePair(Step::Install, true)));
        EXPECT_EQ(TestPackage::Snapshot(folder), before);
        EXPECT_TRUE(m_fixtures->IsAlive(running));
        // No log line may start with "second ": no other copy was started while this one runs.
        EXPECT_EQ(m_fixtures->LogLines().filter(QStringLiteral("second ")).size(), 0) << "nothing started beside it";
        // The running pid is the only live copy from this folder.
        EXPECT_EQ(m_fixtures->Alive(exe), QList<qint64>{running});
        for (const qint64 pid : m_fixtures->Alive(exe))
            m_fixtures->End(pid);
    }
}

// The channel is per user: a copy of the program in another folder that holds it is neither
// asked to close nor installed over, and this folder's copy cannot run beside it.
TEST_F(InstallRunTest, ACopyInAnotherFolderIsLeftAlone)
{
    // Only B's copy runs, so the channel is held by a program in another folder while A has none
    // running.
    const QString folder = MakeProgramFolder(QStringLiteral("A"));
    const QString other = MakeProgramFolder(QStringLiteral("B"));
    const qint64 otherPid = m_fixtures->Start(other, m_channel);
    ASSERT_GT(otherPid, 0);

    const QByteArray package = TestPackage::Zip({{QStringLiteral("readme.txt"), "new readme"}});
    Publish(package, TestPackage::Sign(package, m_key));
    // The install into A is expected to succeed even though B holds the channel.
    const RunResult result = Run(folder);
    EXPECT_EQ(result.outcome, InstallRun::Outcome::Success) << result.error.toStdString();

    // On failure, the whole log is printed to show which pids started and which were asked to
    // close.
    EXPECT_TRUE(m_fixtures->IsAlive(otherPid)) << "log:\n" << m_fixtures->LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(LogHas(QStringLiteral("close %1").arg(otherPid)));
    EXPECT_EQ(ReadFile(other + QStringLiteral("/readme.txt")), QByteArray("old readme"));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/readme.txt")), QByteArray("new readme"));
    // No copy from A is alive afterwards, so A's program does not run beside B's.
    EXPECT_EQ(m_fixtures->Alive(folder + QStringLiteral("/Norvella")).size(), 0) << "no second instance runs";
}

} // namespace

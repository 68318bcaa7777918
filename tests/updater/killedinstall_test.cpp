// An install killed at any point: once the next start has recovered the program folder, it is
// wholly as it was or wholly as the package makes it, with nothing of the install left over, and
// the same package then installs (or, when the killed install was already complete, is refused as
// not newer). The installer runs in a process of its own (updater_install_helper), killed with
// SIGKILL at each of its checkpoints in turn, at random points of a large install, and once
// before the real update program starts over the folder. The update program's window shows the
// recovery while it runs.
#include "packageinstaller.h"
#include "testpackage.h"
#include "testprinters.h"
#include "tfrmmain.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <cstdio>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& data, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    if (executable) {
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }
}

bool CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target)))
            return false;
    }
    return true;
}

// What an install leaves in the folder that it should not.
QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".Updater-*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class KilledInstallTest : public ::testing::Test
{
protected:
    // The installed program: an executable, pages, a language pack and a dictionary, listed at
    // the installed release (with the update program too, when given).
    void MakeInstalled(const QString& folder, const QString& updater = {})
    {
        Write(folder + QStringLiteral("/Norvella"), "\x7f" "ELF old program", true);
        Write(folder + QStringLiteral("/readme.txt"), "old readme");
        Write(folder + QStringLiteral("/Aiuto/indice.html"), "<p>old index</p>");
        Write(folder + QStringLiteral("/Lingue/Italiano.pkg"), "old pack");
        Write(folder + QStringLiteral("/Dizionari/Italiano/ita.vdt"), "old words");
        Write(folder + QStringLiteral("/Schede/mia.tlq"), "the user's card");
        QStringList listed{QStringLiteral("Norvella"), QStringLiteral("readme.txt"), QStringLiteral("Aiuto/indice.html"),
                           QStringLiteral("Lingue/Italiano.pkg"), QStringLiteral("Dizionari/Italiano/ita.vdt")};
        if (!updater.isEmpty()) {
            ASSERT_TRUE(QFile::copy(updater, folder + QStringLiteral("/Updater")));
            listed << QStringLiteral("Updater");
        }
        TestPackage::ListInstalled(folder, listed);
    }

    // A package that replaces files, adds files in new folders, and adds extra files more.
    static QByteArray Package(int extraFiles)
    {
        QList<TestPackage::Entry> entries{
            {QStringLiteral("Norvella"), "\x7f" "ELF new program", 0100755},
            {QStringLiteral("readme.txt"), "new readme"},
            {QStringLiteral("Aiuto/indice.html"), "<p>new index</p>"},
            {QStringLiteral("Aiuto/nuova.html"), "<p>a new page</p>"},
            {QStringLiteral("Lingue/Italiano.pkg"), "new pack"},
            {QStringLiteral("Nuova/cartella/file.txt"), "in new folders"},
        };
        for (int i = 0; i < extraFiles; ++i)
            entries.append({QStringLiteral("Extra/%1/file-%2.txt").arg(i / 100).arg(i), QByteArray::number(i)});
        return TestPackage::Zip(entries);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
    }

    // A fresh program folder: a copy of the installed one.
    QString Fresh(const QString& from)
    {
        const QString folder = m_root.filePath(QStringLiteral("run%1").arg(++m_runs));
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(CopyFolder(from, folder));
        return folder;
    }

    QString SavePackage(const QByteArray& package)
    {
        const QString path = m_root.filePath(QStringLiteral("package%1.zip").arg(++m_runs));
        Write(path, package);
        return path;
    }

    struct HelperRun
    {
        QStringList points;
        bool killed = false;
        int exitCode = -1;
    };

    // Runs the installer in its own process, killed at its n-th checkpoint (0: never).
    static HelperRun RunHelper(const QString& folder, const QString& package, int killAt)
    {
        QProcess helper;
        QStringList arguments{folder, package};
        if (killAt > 0)
            arguments << QString::number(killAt);
        helper.start(QStringLiteral(INSTALL_HELPER_PATH), arguments);
        HelperRun run;
        EXPECT_TRUE(helper.waitForFinished(120000)) << "the install helper ended";
        run.points = QString::fromUtf8(helper.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run.killed = helper.exitStatus() == QProcess::CrashExit;
        run.exitCode = helper.exitCode();
        return run;
    }

    // The installed program (with the update program, when given) and a package with extraFiles
    // new files beside a new program, installed once whole: the folder before and after, and
    // the checkpoints of that install.
    struct InstallOnce
    {
        QString installedFolder;
        QString package;
        QMap<QString, QString> old;
        QMap<QString, QString> installed;
        HelperRun full;
    };
    void MakeInstallOnce(InstallOnce& run, int extraFiles = 3000, const QString& updater = {})
    {
        run.installedFolder = m_root.filePath(QStringLiteral("installed"));
        MakeInstalled(run.installedFolder, updater);
        run.package = SavePackage(Package(extraFiles));
        run.old = TestPackage::Snapshot(run.installedFolder);
        const QString whole = Fresh(run.installedFolder);
        run.full = RunHelper(whole, run.package, 0);
        ASSERT_EQ(run.full.exitCode, 0);
        run.installed = TestPackage::Snapshot(whole);
    }

    // After the recovery: wholly old or wholly new, nothing left over; and the same package then
    // installs (or is not newer, when it is installed already). Returns whether it was new.
    bool ExpectWholeAndInstallable(const QString& folder, const QString& package, const QMap<QString, QString>& old,
                                   const QMap<QString, QString>& installed)
    {
        const QMap<QString, QString> after = TestPackage::Snapshot(folder);
        const bool isNew = after == installed;
        EXPECT_TRUE(after == old || isNew) << "a mixed folder";
        EXPECT_EQ(Leftovers(folder), QStringList{});
        PackageInstaller again(folder);
        EXPECT_EQ(again.Install(package), !isNew) << again.ErrorText().toStdString();
        if (isNew) {
            EXPECT_EQ(again.LastFailure(), PackageInstaller::Failure::NotNewer);
        }
        EXPECT_EQ(TestPackage::Snapshot(folder), installed);
        return isNew;
    }

    QTemporaryDir m_root;
    int m_runs = 0;
};

TEST_F(KilledInstallTest, AKillAtAnyCheckpointIsFinishedOrUndoneAtTheNextStart)
{
    const QString installedFolder = m_root.filePath(QStringLiteral("installed"));
    MakeInstalled(installedFolder);
    const QString package = SavePackage(Package(0));
    const QMap<QString, QString> old = TestPackage::Snapshot(installedFolder);

    // The install as it runs when nothing stops it.
    const QString whole = Fresh(installedFolder);
    const HelperRun full = RunHelper(whole, package, 0);
    ASSERT_EQ(full.exitCode, 0) << full.points.join(QLatin1Char('\n')).toStdString();
    const QMap<QString, QString> installed = TestPackage::Snapshot(whole);
    ASSERT_NE(installed, old);
    EXPECT_EQ(Leftovers(whole), QStringList{});
    const qsizetype committed = full.points.indexOf(QStringLiteral("committed"));
    ASSERT_GT(committed, full.points.indexOf(QStringLiteral("journal")));
    ASSERT_GT(full.points.indexOf(QStringLiteral("journal")), 0) << "files are staged first";

    for (int n = 1; n <= full.points.size(); ++n) {
        const QString point = full.points[n - 1];
        SCOPED_TRACE("killed at " + point.toStdString());
        const QString folder = Fresh(installedFolder);
        const HelperRun run = RunHelper(folder, package, n);
        ASSERT_TRUE(run.killed);
        ASSERT_EQ(run.points.size(), n);
        PackageInstaller recovery(folder);
        const PackageInstaller::Recovery recovered = recovery.Recover();
        EXPECT_NE(recovered, PackageInstaller::Recovery::Incomplete) << recovery.ErrorText().toStdString();
        // Until every file is in place the install is undone; after, it is finished.
        EXPECT_EQ(recovered, n - 1 >= committed ? PackageInstaller::Recovery::Finished : PackageInstaller::Recovery::RolledBack);
        EXPECT_EQ(ExpectWholeAndInstallable(folder, package, old, installed), n - 1 >= committed);
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/Schede/mia.tlq")), QByteArray("the user's card"));
        QDir(folder).removeRecursively();
    }
}

// A package of 3,000 new files beside a new program, killed from outside at random points.
TEST_F(KilledInstallTest, KillsAtRandomPointsOfALargeInstall)
{
    InstallOnce large;
    ASSERT_NO_FATAL_FAILURE(MakeInstallOnce(large));
    const QString& installedFolder = large.installedFolder;
    const QString& package = large.package;
    const QMap<QString, QString>& old = large.old;
    const QMap<QString, QString>& installed = large.installed;
    const HelperRun& full = large.full;

    QRandomGenerator random(49);
    int wasNew = 0;
    const int kills = 6;
    for (int i = 0; i < kills; ++i) {
        const int target = static_cast<int>(random.bounded(static_cast<quint32>(full.points.size())));
        SCOPED_TRACE("kill after line " + std::to_string(target));
        const QString folder = Fresh(installedFolder);
        QProcess helper;
        helper.start(QStringLiteral(INSTALL_HELPER_PATH), {folder, package});
        ASSERT_TRUE(helper.waitForStarted(10000));
        qsizetype seen = 0;
        while (seen < target && helper.state() != QProcess::NotRunning) {
            helper.waitForReadyRead(100);
            seen += helper.readAllStandardOutput().count('\n');
        }
        helper.kill();   // SIGKILL, to the process this test started
        ASSERT_TRUE(helper.waitForFinished(30000));

        PackageInstaller recovery(folder);
        EXPECT_NE(recovery.Recover(), PackageInstaller::Recovery::Incomplete) << recovery.ErrorText().toStdString();
        wasNew += ExpectWholeAndInstallable(folder, package, old, installed) ? 1 : 0;
        QDir(folder).removeRecursively();
    }
    std::printf("note: %d of %d killed installs were finished, the others undone\n", wasNew, kills);
}

// The update program's own start recovers the folder, before anything else.
TEST_F(KilledInstallTest, TheUpdateProgramsStartRecoversAKilledInstall)
{
    InstallOnce large;
    ASSERT_NO_FATAL_FAILURE(MakeInstallOnce(large, 0, QStringLiteral(UPDATER_PATH)));
    const QString& installedFolder = large.installedFolder;
    const QString& package = large.package;
    const QMap<QString, QString>& old = large.old;
    const QMap<QString, QString>& installed = large.installed;
    const HelperRun& full = large.full;

    const QString folder = Fresh(installedFolder);
    const HelperRun killed = RunHelper(folder, package, static_cast<int>(full.points.indexOf(QStringLiteral("placed Norvella"))) + 1);
    ASSERT_TRUE(killed.killed);
    ASSERT_EQ(ReadAll(folder + QStringLiteral("/Norvella")), QByteArray("\x7f" "ELF new program")) << "killed half-way";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("NORVELLA_UPDATER_LOCK"), m_root.filePath(QStringLiteral("Updater.lock")));
    env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128));
    QProcess updater;
    updater.setProcessEnvironment(env);
    updater.start(folder + QStringLiteral("/Updater"), {QStringLiteral("--base-url"), QStringLiteral("http://127.0.0.1:1"), QStringLiteral("--allow-http")});
    ASSERT_TRUE(updater.waitForStarted(10000));
    // The window's check creates "Downloads": the recovery came before it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder + QStringLiteral("/Downloads")); }, 30000))
        << "the update program's window";
    updater.kill();   // the process this test started
    updater.waitForFinished(10000);
    QDir(folder).rmdir(QStringLiteral("Downloads"));

    EXPECT_EQ(TestPackage::Snapshot(folder), old);
    EXPECT_FALSE(ExpectWholeAndInstallable(folder, package, old, installed));
}

// The update program's window for a folder, offline (nothing is fetched).
class RecoveryWindowTest : public KilledInstallTest
{
protected:
    std::unique_ptr<TFrmMain> Window(const QString& folder)
    {
        UpdateSettings settings = UpdateSettings::Defaults(folder);
        settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
        settings.allowHttp = true;
        settings.channelName = QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128);
        auto window = std::make_unique<TFrmMain>(settings);
        window->Connection()->SetForcedState(ConnectionMonitor::State::Offline);
        return window;
    }

    static QString Cell(const TFrmMain& w, int column) { return w.Lw1->item(0, column)->text(); }
};

// A large install killed half-way is undone after the window is up: the window shows a row for it
// and is painted while the files move back, and the folder comes out as it was.
TEST_F(RecoveryWindowTest, TheWindowShowsTheRecoveryWhileItRuns)
{
    InstallOnce large;
    ASSERT_NO_FATAL_FAILURE(MakeInstallOnce(large));
    const QString& installedFolder = large.installedFolder;
    const QString& package = large.package;
    const QMap<QString, QString>& old = large.old;
    const QMap<QString, QString>& installed = large.installed;
    const HelperRun& full = large.full;
    const qsizetype halfWay = full.points.indexOf(QStringLiteral("placed Extra/15/file-1500.txt"));
    ASSERT_GT(halfWay, full.points.indexOf(QStringLiteral("journal")));
    ASSERT_LT(halfWay, full.points.indexOf(QStringLiteral("committed")));
    const QString folder = Fresh(installedFolder);
    ASSERT_TRUE(RunHelper(folder, package, static_cast<int>(halfWay) + 1).killed);
    const QString journal = folder + QLatin1Char('/') + QLatin1String(PackageInstaller::JournalName);
    ASSERT_TRUE(QFile::exists(journal));

    // The recovery is held at its first file put back until the test has seen the window.
    std::atomic<int> undone{0};
    QSemaphore go;
    const auto w = Window(folder);
    const auto release = qScopeGuard([&] { go.release(); });   // before the window waits for it
    w->Recovery()->SetCheckpoint([&](const QString& point) {
        if (point.startsWith(QLatin1String("undone ")) && undone.fetch_add(1) == 0)
            go.tryAcquire(1, 60000);
    });
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    w->Lw1->viewport()->installEventFilter(&counter);

    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return undone > 0; }, 60000)) << "the recovery started";
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_EQ(w->Lw1->rowCount(), 1);
    EXPECT_EQ(Cell(*w, 1), QStringLiteral("Ripristino della cartella dopo un aggiornamento interrotto..."));
    EXPECT_EQ(Cell(*w, 2), QString()) << "no result before the end";
    EXPECT_TRUE(w->Lw1->viewport()->rect().contains(w->Lw1->visualItemRect(w->Lw1->item(0, 1))));
    EXPECT_EQ(w->lab_oper->text(), QStringLiteral("Sto ripristinando la cartella del programma..."));
    // The list is painted with its row while the recovery is held (the thread of the window runs).
    const int before = paints;
    w->Lw1->viewport()->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > before; }, 10000)) << "painted while the recovery runs";
    EXPECT_FALSE(w->Sb_proc->isEnabled());
    w->close();
    EXPECT_TRUE(w->isVisible()) << "no close until the folder is whole";
    EXPECT_TRUE(QFile::exists(journal)) << "the recovery has not ended";

    go.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Cell(*w, 2).isEmpty(); }, 60000)) << "the recovery's end";
    EXPECT_EQ(Cell(*w, 1), QStringLiteral("Annullato l'aggiornamento interrotto: ripristinati i file originali"));
    EXPECT_EQ(Cell(*w, 2), QStringLiteral("Ok"));
    EXPECT_GT(undone, 1000);
    EXPECT_TRUE(w->lab_oper->text().isEmpty());
    EXPECT_TRUE(w->Sb_proc->isEnabled());
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(ExpectWholeAndInstallable(folder, package, old, installed));
}

// A journal the program cannot read is left alone, with the files it may name: the window says
// that the interrupted update was not undone, and checks nothing.
TEST_F(RecoveryWindowTest, ARecoveryThatCannotEndIsToldInTheWindow)
{
    const QString folder = m_root.filePath(QStringLiteral("folder"));
    MakeInstalled(folder);
    Write(folder + QStringLiteral("/.Updater-backup-x/readme.txt"), "old readme");
    Write(folder + QLatin1Char('/') + QLatin1String(PackageInstaller::JournalName), "not a journal of this program\n");
    const QMap<QString, QString> before = TestPackage::Snapshot(folder);

    const auto w = Window(folder);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Lw1->rowCount() == 1 && !Cell(*w, 2).isEmpty(); }, 30000));
    EXPECT_EQ(Cell(*w, 2), QStringLiteral("Errore"));
    EXPECT_TRUE(w->lab_spia->isVisible());
    EXPECT_EQ(w->lab_spia->text(), QStringLiteral("Un aggiornamento interrotto non è stato annullato del tutto"));
    EXPECT_EQ(w->Sb_proc->text(), QStringLiteral("&Chiudi"));
    EXPECT_EQ(TestPackage::Snapshot(folder), before) << "nothing is touched";
    w->close();
    EXPECT_FALSE(w->isVisible());
}

} // namespace

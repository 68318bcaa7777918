/*
 * Drives the updater's window, TFrmMain, end to end against a loopback HTTP server, packages and
 * signatures made by TestPackage, and helper processes started through FixtureProcesses. Each test
 * gets a fresh temporary program folder holding an installed manifest and a main executable with a
 * pinned modification time, a unique instance name passed through the environment, and settings
 * that point the window at the server with short timeouts. Tests publish a version line, often a
 * package and its signature, show the window, press Sb_proc and then read Lw1's rows, the verdict
 * in lab_spia and snapshots of the folder. The last test instead runs the built updater twice to
 * check its single-instance lock.
 */
#include "fixtureprocesses.h"
#include "packageinstaller.h"
#include "testhttpserver.h"
#include "testpackage.h"
#include "testprinters.h"
#include "tfrmmain.h"
#include "updatecheck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The path the window fetches its version line from; Set on this path decides whether an update is
// offered.
const QString VersionPath = QStringLiteral("/download/Portable/Aggiorna.txt");

class TFrmMainTest : public ::testing::Test
{
protected:
    // Runs before each test; any failed ASSERT here stops the test before a window is built.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // canonicalFilePath resolves symbolic links and "." parts, so every path built from
        // m_folder has one spelling.
        m_folder = QFileInfo(m_dir.path()).canonicalFilePath();
        // A fresh UUID per test, so no two tests share a name; it goes both into the environment
        // and into Settings.
        m_channel = QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128);
        m_log = m_dir.filePath(QStringLiteral("fixture.log"));
        // Set before FixtureProcesses is created and before any window, so processes started later
        // inherit the name and the log path.
        qputenv("NORVELLA_INSTANCE_NAME", m_channel.toUtf8());
        qputenv("NORVELLA_FIXTURE_LOG", m_log.toUtf8());
        m_fixtures = std::make_unique<FixtureProcesses>(m_log);
        ASSERT_TRUE(FixtureProcesses::Install(m_folder));
        // The folder starts with a manifest that names only the main executable at
        // InstalledRelease, so any other file found there counts as not installed with the
        // program.
        TestPackage::ListInstalled(m_folder, {QStringLiteral("Norvella")});
        QFile exe(m_folder + QStringLiteral("/Norvella"));
        ASSERT_TRUE(exe.open(QIODevice::ReadWrite));
        // Only the day of this time reaches the check: a version line on that day with any time
        // after midnight is newer, so 08.15 counts even though it is before noon, while the bare
        // day does not.
        ASSERT_TRUE(exe.setFileTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0)), QFileDevice::FileModificationTime));
    }

    void TearDown() override
    {
        // Released before the variables are unset, reversing the order of SetUp.
        m_fixtures.reset();
        qunsetenv("NORVELLA_INSTANCE_NAME");
        qunsetenv("NORVELLA_FIXTURE_LOG");
    }

    UpdateSettings Settings() const
    {
        // Starts from the defaults for this folder and overrides only what points at the test
        // server or shortens waits.
        UpdateSettings s = UpdateSettings::Defaults(m_folder);
        s.baseUrl = m_server.BaseUrl();
        // The server's URL is plain http, so it has to be allowed here.
        s.allowHttp = true;
        // Only the public half of this test's pair, so a package verifies only if it was signed
        // with m_key.
        s.publicKey = m_key.publicKey;
        s.channelName = m_channel;
        // Short ticks and waits of a few seconds keep whole updates within the 20-second waits
        // used below.
        s.tickIntervalMs = 5;
        s.transferTimeoutMs = 3000;
        s.closeWaitMs = 3000;
        s.releaseWaitMs = 3000;
        return s;
    }

    // Offers package (signed) as a newer release, shows a window, clicks "Procedi" and waits for
    // the update's last row; the window stays open.
    std::unique_ptr<TFrmMain> UpdateWith(const QByteArray& package)
    {
        // The window downloads the package and its signature from these fixed paths; the signature
        // is made with m_key, so it verifies.
        m_server.Set(QStringLiteral("/download/Portable/Norvella.rar"), package);
        m_server.Set(QStringLiteral("/download/Portable/Norvella.rar.sig"), TestPackage::Sign(package, m_key));
        // The day after the executable's pinned day, so the check offers the update and the button
        // click below starts it.
        m_server.Set(VersionPath, "11/03/2026");
        auto w = Show();
        QTest::mouseClick(w->Sb_proc, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Column 1 of the last row holds the step; the update ends on this row whether it
            // succeeded or failed, and the result in column 2 is left for the caller to check.
            return w->Lw1->rowCount() > 0 && w->Lw1->item(w->Lw1->rowCount() - 1, 1)->text() == QStringLiteral("Procedura aggiornamento");
        }, 20000)) << "the last row";
        return w;
    }

    // Shows a window and waits for its check to end.
    std::unique_ptr<TFrmMain> Show(ConnectionMonitor::State connection = ConnectionMonitor::State::Online)
    {
        // Each call builds a new window from fresh settings, so tests can change the server's
        // answers between windows.
        auto window = std::make_unique<TFrmMain>(Settings());
        // The state is forced before show because showing starts the check, which has to see it
        // from the first moment.
        window->Connection()->SetForcedState(connection);
        // Counted before show, so only a request made by this window satisfies the wait below.
        const qsizetype before = m_server.RequestedPaths().size();
        window->show();
        if (connection != ConnectionMonitor::State::Offline) {
            // The request arriving is not the end of the check: wait for its verdict too.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                // All three must hold: the request has arrived, the version file is gone, and the
                // check is no longer running.
                return m_server.RequestedPaths().size() > before && !QFile::exists(VersionFile())
                    && !window->Check()->IsRunning();
            }, 5000));
        }
        // Whatever the verdict posted has run once a call posted after it has.
        bool reached = false;
        // A queued call runs only after the events posted before it, so once this one has run,
        // everything queued by the verdict has run too.
        QMetaObject::invokeMethod(window.get(), [&reached] { reached = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&reached] { return reached; }, 5000));
        return window;
    }

    // A request of the test's own that the server has seen: whatever the window had asked for
    // before it has arrived by then too.
    void Sentinel()
    {
        // The reply is declared after the manager, so it is destroyed first, while the manager it
        // came from still exists.
        QNetworkAccessManager network;
        const qsizetype before = m_server.RequestedPaths().size();
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(m_server.BaseUrl().toString() + QStringLiteral("/sentinel")))));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        // The sentinel's own request must be in the log, so the server has handled at least that
        // much since the count was taken.
        EXPECT_GT(m_server.RequestedPaths().size(), before);
    }

    QStringList RequestsBesidesSentinels() const
    {
        QStringList paths = m_server.RequestedPaths();
        // removeAll drops every sentinel, so a test may call Sentinel several times and still
        // expect nothing else in the list.
        paths.removeAll(QStringLiteral("/sentinel"));
        return paths;
    }

    // The window creates this folder for its downloads; several tests check that it is gone once
    // the window is done.
    QString Downloads() const { return m_folder + QStringLiteral("/Downloads"); }
    // The program folder but the stand-in programs' log, which they write as they run.
    QMap<QString, QString> FolderWithoutLog() const
    {
        QMap<QString, QString> files = TestPackage::Snapshot(m_folder);
        // The log file changes whenever a helper process writes, so leaving it out lets the folder
        // be compared before and after.
        files.remove(QFileInfo(m_log).fileName());
        return files;
    }
    QString VersionFile() const { return Downloads() + QStringLiteral("/Aggiorna.txt"); }

    // Joins columns 1 and 2 of each row as "step | result"; column 0 is never read.
    static QStringList Rows(const TFrmMain& w)
    {
        QStringList rows;
        for (int r = 0; r < w.Lw1->rowCount(); ++r)
            rows << w.Lw1->item(r, 1)->text() + QStringLiteral(" | ") + w.Lw1->item(r, 2)->text();
        return rows;
    }

    // Declared before the members below, so it is destroyed after them: the folder outlives the
    // server and m_fixtures.
    QTemporaryDir m_dir;
    // A module of the program, listed as installed and changed by the user afterwards.
    void ChangeInstalledModule(const QString& module)
    {
        // Writes the module, lists it as installed with that content, then appends one byte, so it
        // no longer matches its manifest record.
        QFile file(m_folder + QLatin1Char('/') + module);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x7f" "ELF vecchio modulo");
        file.close();
        // The manifest is written between the two writes: it records the first content, and the
        // append below makes the file differ from it.
        TestPackage::ListInstalled(m_folder, {QStringLiteral("Norvella"), module});
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("!");
    }
    void RemoveInstalledModule(const QString& module)
    {
        // Undoes ChangeInstalledModule: the module goes and the manifest again names only the main
        // executable, as SetUp left it.
        QFile::remove(m_folder + QLatin1Char('/') + module);
        TestPackage::ListInstalled(m_folder, {QStringLiteral("Norvella")});
    }

    QString m_folder;
    QString m_channel;
    QString m_log;
    // Settings reads BaseUrl, so the server has to be listening before any window is built, and it
    // starts listening in its constructor.
    TestHttpServer m_server;
    // A new pair per test; Settings hands its public half to every window.
    TestPackage::KeyPair m_key = TestPackage::NewKeyPair();
    std::unique_ptr<FixtureProcesses> m_fixtures;
};

TEST_F(TFrmMainTest, ShowsTheResultOfTheCheck)
{
    // The cases are the executable's own day without a time (no update), the next day, the same
    // day at 08.15 (newer because only the day is compared), an empty line (no update and no
    // error) and unreadable text, which gets its own verdict quoting the line.
    struct Case
    {
        QByteArray line;
        bool update;
        const char* verdict = nullptr;   // when it is not whether an update is on offer
    } cases[] = {
        {"10/03/2026", false},
        {"11/03/2026", true},
        {"10/03/2026 08.15.00", true},
        {"", false},
        {"abc", false, "La data dell'ultima versione sul server di aggiornamento (\"abc\") non è leggibile: non si può sapere se ci "
                       "sono nuovi aggiornamenti."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // "\r\n" is appended so every case also shows that a line ending does not hinder parsing.
        m_server.Set(VersionPath, c.line + "\r\n");
        const auto w = Show();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Norvella Updater Portable Version..."));
        EXPECT_EQ(w->lab_con->text(), QStringLiteral("Connessione attiva"));
        EXPECT_FALSE(w->Image2->isVisible());
        EXPECT_TRUE(w->lab_spia->isVisible());
        EXPECT_EQ(w->lab_spia->text(), c.verdict  ? QString::fromUtf8(c.verdict)
                                       : c.update ? QStringLiteral("Sono disponibili nuovi aggiornamenti")
                                                  : QStringLiteral("Non sono disponibili nuovi aggiornamenti"));
        EXPECT_EQ(w->Sb_proc->text(), c.update ? QStringLiteral("&Aggiorna") : QStringLiteral("&Chiudi"));
        // Lab_ag is compared as a flag: true exactly when an update is on offer.
        EXPECT_EQ(w->Lab_ag, c.update);
        // Lab_exe holds the executable's day written day/month/year, taken from the modification
        // time pinned in SetUp.
        EXPECT_EQ(w->Lab_exe, QStringLiteral("10/03/2026"));
        EXPECT_FALSE(w->lab_sic->isVisible());
        EXPECT_FALSE(QFile::exists(VersionFile()));
        w->close();
        // The check's download folder is empty after the check, so closing the window removes it.
        EXPECT_FALSE(QFileInfo::exists(Downloads())) << "the empty download folder is removed at close";
    }

    // A download folder that still holds a file stays.
    m_server.Set(VersionPath, "10/03/2026");
    const auto w = Show();
    // A file left in Downloads after the check makes close keep the folder.
    QFile other(Downloads() + QStringLiteral("/keep.bin"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    w->close();
    EXPECT_TRUE(QFile::exists(other.fileName()));
}

TEST_F(TFrmMainTest, OfflineChecksNothingAndTheIndicatorFollowsTheConnection)
{
    m_server.Set(VersionPath, "11/03/2026");
    const auto w = Show(ConnectionMonitor::State::Offline);
    // After a sentinel has round-tripped, any request the window had sent would be logged, so an
    // empty list shows it sent none.
    Sentinel();
    EXPECT_EQ(w->lab_con->text(), QStringLiteral("Connessione non attiva"));
    EXPECT_TRUE(w->Image2->isVisible());
    EXPECT_FALSE(w->lab_spia->isVisible());
    EXPECT_EQ(w->Sb_proc->text(), QStringLiteral("&Chiudi"));
    EXPECT_TRUE(RequestsBesidesSentinels().isEmpty());

    // Each switch of the forced state updates the label and Image2 at once, without waiting.
    w->Connection()->SetForcedState(ConnectionMonitor::State::Online);
    EXPECT_EQ(w->lab_con->text(), QStringLiteral("Connessione attiva"));
    EXPECT_FALSE(w->Image2->isVisible());
    w->Connection()->SetForcedState(ConnectionMonitor::State::Offline);
    EXPECT_EQ(w->lab_con->text(), QStringLiteral("Connessione non attiva"));
    EXPECT_TRUE(w->Image2->isVisible());
    Sentinel();
    // Coming online again after an offline start does not start a check.
    EXPECT_TRUE(RequestsBesidesSentinels().isEmpty()) << "the check is not repeated";
    EXPECT_FALSE(w->Lab_ag);
}

TEST_F(TFrmMainTest, WithoutAConnectionReportTheRequestDecides)
{
    // Built by hand instead of through Show, since Show would wait for a request that never
    // reaches the test server.
    auto w = std::make_unique<TFrmMain>([&] {
        UpdateSettings s = Settings();
        // Port 1 on the loopback address, where the version request fails instead of reaching the
        // test server.
        s.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
        return s;
    }());
    // With the state Unknown the request decides: its failure turns the indicator to "Connessione
    // non attiva".
    w->Connection()->SetForcedState(ConnectionMonitor::State::Unknown);
    w->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Check()->IsRunning(); }, 5000));
    EXPECT_TRUE(w->Image2->isVisible());
    EXPECT_EQ(w->lab_con->text(), QStringLiteral("Connessione non attiva"));
    EXPECT_FALSE(w->lab_spia->isVisible()) << "nothing was checked, so no verdict on updates is shown";
}

TEST_F(TFrmMainTest, CloseButtonEndsAtTheFirstTick)
{
    m_server.Set(VersionPath, "10/03/2026");
    const auto w = Show();
    // Downloads exists after the check, so its absence at the end comes from the close.
    ASSERT_TRUE(QFileInfo::exists(Downloads()));
    QTest::mouseClick(w->Sb_proc, Qt::LeftButton);
    // The button is disabled at once, before the tick that closes the window.
    EXPECT_FALSE(w->Sb_proc->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 2000));
    // Lab_cont is 1: the window closed at its first tick, as the test's name says.
    EXPECT_EQ(w->Lab_cont, 1);
    EXPECT_FALSE(QFileInfo::exists(Downloads()));
}

TEST_F(TFrmMainTest, ProgressLabelShowsPercentOnlyPastTheFirstBytes)
{
    m_server.Set(VersionPath, "10/03/2026");
    const auto w = Show();
    w->lab_per->clear();
    // 1 of 100 and 0 of 100 leave the label empty; 37 of 100 sets the bar to 37 out of 100 and
    // shows 37%.
    w->DownloadProgress(1, 100);
    EXPECT_EQ(w->lab_per->text(), QString());
    w->DownloadProgress(0, 100);
    EXPECT_EQ(w->lab_per->text(), QString());
    w->DownloadProgress(37, 100);
    EXPECT_EQ(w->ProgressBar1->maximum(), 100);
    EXPECT_EQ(w->ProgressBar1->value(), 37);
    EXPECT_EQ(w->lab_per->text(), QStringLiteral("Percentuale aggiornamento: 37%"));
    // A total of -1 means the size is unknown; the bar keeps its last percentage instead of
    // computing one.
    w->DownloadProgress(5, -1);
    EXPECT_EQ(w->lab_per->text(), QStringLiteral("Percentuale aggiornamento: 37%")) << "kept while the size is unknown";
}

TEST_F(TFrmMainTest, UpdateRunsTheStepsInstallsAndRestarts)
{
    // A helper process registered under this test's name; its id is later looked for in a "close"
    // line of the log.
    const qint64 running = m_fixtures->Start(m_folder, m_channel);
    ASSERT_GT(running, 0);
    // One new file plus the manifest Zip adds at NewRelease, which is above the installed release.
    const QByteArray package = TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}});
    m_server.Set(QStringLiteral("/download/Portable/Norvella.rar"), package);
    m_server.Set(QStringLiteral("/download/Portable/Norvella.rar.sig"), TestPackage::Sign(package, m_key));
    m_server.Set(VersionPath, "11/03/2026");

    const auto w = Show();
    ASSERT_TRUE(w->Lab_ag);
    QTest::mouseClick(w->Sb_proc, Qt::LeftButton);
    // The window closes by itself after a successful update, so its hiding marks the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 20000));
    // Every step ends in Ok, in this order; the first row names the server's host.
    EXPECT_EQ(Rows(*w), (QStringList{
                            QStringLiteral("Connessione al sito 127.0.0.1... | Ok"),
                            QStringLiteral("Analisi degli aggiornamenti... | Ok"),
                            QStringLiteral("Download del pacchetto di aggiornamento... | Ok"),
                            QStringLiteral("Verifica della firma del pacchetto... | Ok"),
                            QStringLiteral("Controllo del contenuto del pacchetto... | Ok"),
                            QStringLiteral("Chiusura di Norvella... | Ok"),
                            QStringLiteral("Installazione dei file... | Ok"),
                            QStringLiteral("Riavvio di Norvella... | Ok"),
                            QStringLiteral("Procedura aggiornamento | Ok"),
                        }));
    EXPECT_EQ(w->Lab_cont, 20);
    EXPECT_EQ(w->lab_spia->text(), QStringLiteral("Procedura completata"));
    // isVisibleTo is used because the window itself is hidden by now; it asks whether lab_sic
    // would show within it.
    EXPECT_TRUE(w->lab_sic->isVisibleTo(w.get()));
    // The log shows the running process was asked to close before the files were installed.
    EXPECT_TRUE(m_fixtures->LogLines().contains(QStringLiteral("close %1").arg(running)));
    // A second start of the main executable is awaited: the restart after installing.
    EXPECT_TRUE(m_fixtures->WaitForStart(m_folder + QStringLiteral("/Norvella"), 2, FixtureProcesses::kStartTimeoutMs));
    QFile readme(m_folder + QStringLiteral("/readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    EXPECT_EQ(readme.readAll(), QByteArray("nuovo"));
    // The download folder is removed after a successful update.
    EXPECT_FALSE(QFileInfo::exists(Downloads()));
}

// The row of the step that failed says "Errore", and only that one: a package whose signature is
// sound but whose content is refused passes the signature row. The refusals the user can act on
// say what is wrong: a folder without its list, an older release, a changed program file.
TEST_F(TFrmMainTest, AFailedUpdateSaysSoAndStaysOpen)
{
    // package is the baseline that the other cases vary: one new file and a manifest at
    // NewRelease.
    const QByteArray package = TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}});
    // Also ships "note-utente.txt", a file the folder holds but its manifest does not list.
    const QByteArray usersFile = TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}, {QStringLiteral("note-utente.txt"), "sostituito"}});
    // Manifest release 0.9, below the installed 1.0.
    const QByteArray older = TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}}, true, QStringLiteral("0.9"));
    const QString module = QStringLiteral("libnorvella_sound.so");
    // Ships a new version of the module that ChangeInstalledModule lists and then alters.
    const QByteArray withModule = TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}, {module, "\x7f" "ELF nuovo modulo"}});
    const QString list = m_folder + QLatin1Char('/') + QLatin1String(PackageInstaller::ManifestName);
    const QStringList contentRefused{QStringLiteral("Download del pacchetto di aggiornamento... | Ok"),
                                     QStringLiteral("Verifica della firma del pacchetto... | Ok"),
                                     QStringLiteral("Controllo del contenuto del pacchetto... | Errore"),
                                     QStringLiteral("Procedura aggiornamento | Errore")};
    auto nothing = [] {};
    // Each case's prepare runs before its window and its undo after, putting the folder back for
    // the next case; the running helper process and the notes file are shared by every case.
    const struct {
        const char* what;
        QByteArray package;
        QByteArray signature;
        QStringList rows;
        const char* result;
        std::function<void()> prepare;
        std::function<void()> undo;
    } cases[] = {
        {"signed with another key", package, TestPackage::Sign(package, TestPackage::NewKeyPair()),
         {QStringLiteral("Download del pacchetto di aggiornamento... | Ok"),
          QStringLiteral("Verifica della firma del pacchetto... | Errore"),
          QStringLiteral("Procedura aggiornamento | Errore")},
         "Firma del pacchetto non valida: nessun file modificato", nothing, nothing},
        {"soundly signed, a file of the user's", usersFile, TestPackage::Sign(usersFile, m_key), contentRefused,
         "Il pacchetto sostituirebbe il file \"note-utente.txt\", che non è stato installato con Norvella: aggiornamento "
         "annullato, nessun file modificato",
         nothing, nothing},
        {"a folder without its list of installed files", package, TestPackage::Sign(package, m_key), contentRefused,
         "Nella cartella del programma manca l'elenco dei file installati (Norvella.manifest): nessun file modificato",
         [&] { ASSERT_TRUE(QFile::rename(list, list + QStringLiteral(".via"))); },
         [&] { ASSERT_TRUE(QFile::rename(list + QStringLiteral(".via"), list)); }},
        {"an older release", older, TestPackage::Sign(older, m_key), contentRefused,
         "Il pacchetto (versione 0.9) non è più recente di Norvella installato (versione 1.0): nessun file modificato", nothing, nothing},
        {"a module of the program the user changed", withModule, TestPackage::Sign(withModule, m_key), contentRefused,
         "Il file del programma \"libnorvella_sound.so\" è stato modificato dopo l'installazione: aggiornamento annullato, "
         "nessun file modificato",
         [&] { ChangeInstalledModule(module); }, [&] { RemoveInstalledModule(module); }},
    };
    // The user's own file, outside the installed manifest; every case checks it is untouched.
    QFile notes(m_folder + QStringLiteral("/note-utente.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("le mie note");
    notes.close();
    const qint64 running = m_fixtures->Start(m_folder, m_channel);
    ASSERT_GT(running, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        m_server.Set(QStringLiteral("/download/Portable/Norvella.rar"), c.package);
        m_server.Set(QStringLiteral("/download/Portable/Norvella.rar.sig"), c.signature);
        m_server.Set(VersionPath, "11/03/2026");

        const auto w = Show();
        QTest::mouseClick(w->Sb_proc, Qt::LeftButton);
        // Rows appear as steps end; two check rows come before the case's rows, so this count
        // marks the end of the update.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->Lw1->rowCount() == 2 + c.rows.size(); }, 20000));
        // The last row and the window's closing (when it closes) come from the same call.
        EXPECT_TRUE(w->isVisible());
        // mid(2) skips the two rows written by the check.
        EXPECT_EQ(Rows(*w).mid(2), c.rows);
        EXPECT_EQ(w->lab_spia->text(), QString::fromUtf8(c.result));
        EXPECT_FALSE(w->Sb_proc->isEnabled());
        // readme.txt is in every package, so its absence shows nothing was installed.
        EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("/readme.txt")));
        ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
        EXPECT_EQ(notes.readAll(), QByteArray("le mie note"));
        notes.close();
        EXPECT_FALSE(QFileInfo::exists(Downloads()));
        // The process started before the loop is still alive, so each refusal came before the step
        // that closes it.
        EXPECT_TRUE(m_fixtures->IsAlive(running));
        c.undo();
    }
}

// A package refused for its content names the file it is about and why, as a changed program file
// does, and the folder stays as it was: a language pack or the settings the user has in the folder,
// names that differ only by case (within the package, or from the folder), a file the package's own
// list leaves out, names without holding it or gives another content for, a link, a name that is
// no path inside the folder (its control characters written out).
TEST_F(TFrmMainTest, ARefusedPackageNamesTheFileAndWhy)
{
    // Creates any parent folders, then writes data to a path relative to the program folder.
    auto write = [&](const QString& file, const QByteArray& data) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_folder + QLatin1Char('/') + file).path()));
        QFile out(m_folder + QLatin1Char('/') + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
    };
    // Two files present in the folder but absent from its installed manifest; "Norvella.ini" is
    // refused with a message of its own.
    write(QStringLiteral("Lingue/English.pkg"), "il pacchetto di lingua dell'utente");
    write(QStringLiteral("Norvella.ini"), "[Norvella]");
    // The snapshot includes these user files, so every case also shows they are unchanged.
    const QMap<QString, QString> before = TestPackage::Snapshot(m_folder);

    const TestPackage::Entry readme{QStringLiteral("readme.txt"), "nuovo"};
    // The package's own list, written by hand.
    auto listOf = [](const QList<QPair<QString, QByteArray>>& files) {
        return TestPackage::Entry{QLatin1String(PackageInstaller::ManifestName),
                                  PackageInstaller::MakeManifest(files, QLatin1String(TestPackage::NewRelease))};
    };
    const struct {
        const char* what;
        QList<TestPackage::Entry> entries;
        const char* why;   // followed by ": aggiornamento annullato, nessun file modificato"
    } cases[] = {
        {"a language pack the user put in the folder", {readme, {QStringLiteral("Lingue/English.pkg"), "sostituito"}},
         "Il pacchetto sostituirebbe il file \"Lingue/English.pkg\", che non è stato installato con Norvella"},
        {"the user's settings", {readme, {QStringLiteral("Norvella.ini"), "[Norvella]\nnuovo"}},
         "Il pacchetto sostituirebbe il file dell'utente \"Norvella.ini\""},
        {"two names differing by case", {readme, {QStringLiteral("README.TXT"), "anche"}},
         "Il pacchetto contiene i nomi \"readme.txt\" e \"README.TXT\", che differiscono solo per maiuscole e minuscole"},
        {"a name differing by case from the folder's", {readme, {QStringLiteral("lingue/Deutsch.pkg"), "neu"}},
         "Il nome \"lingue\" del pacchetto differisce solo per maiuscole e minuscole da \"Lingue\" nella cartella del programma"},
        {"a file its list leaves out", {readme, {QStringLiteral("extra.txt"), "x"}, listOf({{readme.name, readme.data}})},
         "Il file \"extra.txt\" del pacchetto manca nel suo elenco dei file (Norvella.manifest)"},
        {"a file its list names and it does not hold", {readme, listOf({{readme.name, readme.data}, {QStringLiteral("manca.txt"), "x"}})},
         "L'elenco dei file del pacchetto (Norvella.manifest) nomina \"manca.txt\", che il pacchetto non contiene"},
        {"a file that is not what its list gives", {readme, listOf({{readme.name, "altro"}})},
         "Il file \"readme.txt\" del pacchetto non corrisponde al suo elenco dei file (Norvella.manifest)"},
        {"a link", {readme, {QStringLiteral("lib"), "/etc", 0120777}},
         "Il pacchetto contiene \"lib\", che è un collegamento o un file speciale"},
        {"a name with a newline", {readme, {QStringLiteral("riga\nnuova.txt"), "x"}},
         "Il nome \"riga<U+000A>nuova.txt\" del pacchetto non è un percorso sicuro nella cartella del programma"},
        {"a folder's name with a tab and a carriage return", {readme, {QStringLiteral("Aiuto\t\r/pagina.html"), "x"}},
         "Il nome \"Aiuto<U+0009><U+000D>/pagina.html\" del pacchetto non è un percorso sicuro nella cartella del programma"},
        {"a name out of the folder", {readme, {QStringLiteral("../fuori.txt"), "x"}},
         "Il nome \"../fuori.txt\" del pacchetto non è un percorso sicuro nella cartella del programma"},
        {"an absolute name", {readme, {QStringLiteral("/tmp/assoluto.txt"), "x"}},
         "Il nome \"/tmp/assoluto.txt\" del pacchetto non è un percorso sicuro nella cartella del programma"},
        {"a name with a drive", {readme, {QStringLiteral("C:readme.txt"), "x"}},
         "Il nome \"C:readme.txt\" del pacchetto non è un percorso sicuro nella cartella del programma"},
        {"a file named as the folder itself", {readme, {QStringLiteral("."), "x"}},
         "Il nome \".\" del pacchetto non è un percorso sicuro nella cartella del programma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh window from UpdateWith and is closed at the end of the iteration.
        const auto w = UpdateWith(TestPackage::Zip(c.entries));
        ASSERT_GT(w->Lw1->rowCount(), 0);
        EXPECT_EQ(w->Lw1->item(w->Lw1->rowCount() - 1, 2)->text(), QStringLiteral("Errore"));
        EXPECT_EQ(w->lab_spia->text(), QString::fromUtf8(c.why) + QStringLiteral(": aggiornamento annullato, nessun file modificato"));
        // Nothing was added, removed or changed, whatever the case.
        EXPECT_EQ(TestPackage::Snapshot(m_folder), before) << "nothing in the folder changed";
        w->close();
    }
}

// In each refusal the user can act on, the last row ("Procedura aggiornamento | Errore") is whole
// in view once the window has laid out the verdict above the list, which takes more lines than
// the one it replaces.
TEST_F(TFrmMainTest, TheLastRowOfARefusalIsInView)
{
    const QString module = QStringLiteral("libnorvella_sound.so");
    // Only readme.txt; Zip adds the manifest.
    const QList<TestPackage::Entry> readme{{QStringLiteral("readme.txt"), "nuovo"}};
    const QString list = m_folder + QLatin1Char('/') + QLatin1String(PackageInstaller::ManifestName);
    auto nothing = [] {};
    const struct {
        const char* what;
        QByteArray package;
        std::function<void()> prepare;
        std::function<void()> undo;
    } cases[] = {
        {"a changed program file",
         TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}, {module, "\x7f" "ELF nuovo modulo"}}),
         [&] { ChangeInstalledModule(module); }, [&] { RemoveInstalledModule(module); }},
        {"no list of installed files", TestPackage::Zip(readme),
         [&] { ASSERT_TRUE(QFile::rename(list, list + QStringLiteral(".via"))); },
         [&] { ASSERT_TRUE(QFile::rename(list + QStringLiteral(".via"), list)); }},
        {"the installed release", TestPackage::Zip(readme, true, QLatin1String(TestPackage::InstalledRelease)), nothing, nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const auto w = UpdateWith(c.package);
        ASSERT_GT(w->Lw1->rowCount(), 0);
        // The verdict is laid out in the lines it needs: the list has taken its final height.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->lab_spia->height() >= w->lab_spia->heightForWidth(w->lab_spia->width()); }, 5000));
        // lab_con's height serves as one line's height, so this shows the verdict wraps.
        ASSERT_GT(w->lab_spia->height(), w->lab_con->height()) << "a verdict of more than one line";
        QTableWidget* rows = w->Lw1;
        const int last = rows->rowCount() - 1;
        ASSERT_EQ(rows->item(last, 2)->text(), QStringLiteral("Errore"));
        // Every column of the last row has to lie wholly inside the viewport, not just the row's
        // start.
        for (int column = 0; column < 3; ++column) {
            const QRect cell = rows->visualItemRect(rows->item(last, column));
            EXPECT_TRUE(rows->viewport()->rect().contains(cell))
                << "column " << column << " at " << cell.y() << "+" << cell.height() << " in a view " << rows->viewport()->height() << " high";
        }
        w->close();
        c.undo();
    }
}

// Dictionaries and a language pack the user changed: the update keeps them as they are.
class TFrmMainKeptFilesTest : public TFrmMainTest
{
protected:
    // Paths in subfolders, so the update has to keep files below the top level too.
    const QStringList m_changed{QStringLiteral("Dizionari/Italiano/ita.vdt"), QStringLiteral("Dizionari/Inglese/uka.vdt"),
                                QStringLiteral("Lingue/Nuova.pkg")};

    // Runs an update that ships every changed file and waits for its last row.
    std::unique_ptr<TFrmMain> RunUpdateKeepingChangedFiles()
    {
        // Every changed file is shipped with new content, so keeping them is the updater's choice
        // and not an omission of the package.
        QList<TestPackage::Entry> entries{{QStringLiteral("readme.txt"), "nuovo"}};
        for (const QString& file : m_changed) {
            QDir().mkpath(QFileInfo(m_folder + QLatin1Char('/') + file).path());
            QFile installed(m_folder + QLatin1Char('/') + file);
            EXPECT_TRUE(installed.open(QIODevice::WriteOnly));
            // The content as installed; ListInstalled below records it.
            installed.write("come installato");
            installed.close();
            entries.append({file, "nuova versione"});
        }
        // The manifest records these files, with their current content, as installed with the
        // program.
        TestPackage::ListInstalled(m_folder, QStringList{QStringLiteral("Norvella")} + m_changed);
        for (const QString& file : m_changed) {
            QFile installed(m_folder + QLatin1Char('/') + file);
            EXPECT_TRUE(installed.open(QIODevice::Append));
            // Appended after listing, so each file now differs from its record, the mark of a file
            // the user changed.
            installed.write(" e cambiato");
        }
        // A running helper process gives the close and restart steps something to act on.
        EXPECT_GT(m_fixtures->Start(m_folder, m_channel), 0);
        // The package carries its own manifest at NewRelease, so only the changed files set this
        // update apart.
        return UpdateWith(TestPackage::Zip(entries));
    }
};

// A file the update kept as the user changed it is named in the window, which stays open until
// the user closes it.
TEST_F(TFrmMainKeptFilesTest, AKeptFileIsNamedInTheWindow)
{
    const auto w = RunUpdateKeepingChangedFiles();
    QStringList expected;
    for (const QString& file : m_changed)
        expected << QStringLiteral("Mantenuto il file modificato dall'utente: %1 | Ok").arg(file);
    expected << QStringLiteral("Procedura aggiornamento | Ok");
    // Compares the tail: one kept-file row per file in m_changed order, then the final row.
    EXPECT_EQ(Rows(*w).mid(Rows(*w).size() - expected.size()), expected);
    EXPECT_EQ(w->lab_spia->text(), QStringLiteral("Procedura completata: mantenuti i file modificati dall'utente (vedi elenco)"));
    EXPECT_TRUE(w->isVisible());
    for (const QString& file : m_changed) {
        QFile kept(m_folder + QLatin1Char('/') + file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The installed text plus the appended text: the update did not replace these files.
        EXPECT_EQ(kept.readAll(), QByteArray("come installato e cambiato"));
    }
    // The main program is restarted although the window stays open.
    EXPECT_TRUE(m_fixtures->WaitForStart(m_folder + QStringLiteral("/Norvella"), 2, FixtureProcesses::kStartTimeoutMs));

    // After an update that kept files, the button is enabled again as "&Chiudi" and the window
    // waits for the user.
    ASSERT_TRUE(w->Sb_proc->isEnabled());
    EXPECT_EQ(w->Sb_proc->text(), QStringLiteral("&Chiudi"));
    QTest::mouseClick(w->Sb_proc, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000)) << "closed by the button";
}

// However many rows the list holds (a scroll bar takes its share of the width) and whatever the
// desktop's font, every row's result ("Ok", "Errore") is whole in view.
TEST_F(TFrmMainTest, EveryResultIsWholeInView)
{
    const QFont desktopFont = QApplication::font();
    QFont large = desktopFont;
    large.setPointSize(12);
    // A 12-point application font widens the result text; the guard restores the desktop's font
    // even when an assertion ends the test early.
    QApplication::setFont(large);
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });

    // A soundly signed package that would replace a file of the user's: refused at the content check.
    QFile notes(m_folder + QStringLiteral("/note-utente.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("le mie note");
    notes.close();
    // Refused at the content check because it would replace note-utente.txt, so the rows include
    // an "Errore".
    const QByteArray package = TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}, {QStringLiteral("note-utente.txt"), "sostituito"}});
    m_server.Set(QStringLiteral("/download/Portable/Norvella.rar"), package);
    m_server.Set(QStringLiteral("/download/Portable/Norvella.rar.sig"), TestPackage::Sign(package, m_key));
    m_server.Set(VersionPath, "11/03/2026");
    const auto w = Show();
    QTest::mouseClick(w->Sb_proc, Qt::LeftButton);
    // Six rows: two from the check plus the four of a content refusal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Lw1->rowCount() == 6; }, 20000)) << "the rows of a refused package";

    QTableWidget* list = w->Lw1;
    // The scroll bar narrows the viewport, the case this test is about.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible(); }, 5000)) << "the rows need a scroll bar";
    // Twice the focus frame's horizontal margin plus one, once for each side of the cell's text.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int left = list->columnViewportPosition(2);
    // The part of column 2 that is visible: from its left edge, clamped at 0, to its right edge or
    // the viewport's right edge, whichever comes first; with left 300, width 80 and a viewport 360
    // wide, 60 pixels show.
    const int visible = std::min(left + list->columnWidth(2), list->viewport()->width()) - std::max(left, 0);
    QStringList results;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString result = list->item(row, 2)->text();
        results << result;
        SCOPED_TRACE(result.toStdString() + " in row " + std::to_string(row));
        // Each result's text plus its margins has to fit in that visible width.
        EXPECT_GE(visible, list->fontMetrics().horizontalAdvance(result) + margins);
    }
    EXPECT_TRUE(results.contains(QStringLiteral("Errore")));
    // The horizontal scroll bar is at its start, so the results fit without scrolling.
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
}

// The same day as the main executable with a later time, in hours and minutes with or without
// seconds, offers the update; a first line that is no date says so, and shows the line.
TEST_F(TFrmMainTest, AVersionLineWithHoursAndMinutesOffersTheUpdate)
{
    // The executable's day at 13:00, with dots or colons, with or without seconds; every form is
    // after midnight, so every one offers the update.
    for (const char* line : {"10/03/2026 13.00", "10/03/2026 13:00", "10/03/2026 13:00:00", "10/03/2026 13.00.00"}) {
        SCOPED_TRACE(line);
        m_server.Set(VersionPath, line);
        const auto w = Show();
        EXPECT_TRUE(w->Lab_ag);
        EXPECT_EQ(w->lab_spia->text(), QStringLiteral("Sono disponibili nuovi aggiornamenti"));
        EXPECT_EQ(w->Sb_proc->text(), QStringLiteral("&Aggiorna"));
    }
    const struct {
        QByteArray line;
        const char* shown;
    } unreadable[] = {
        {"10/03/2026 ore 13", "10/03/2026 ore 13"},
        {"10/03/2026 13h00", "10/03/2026 13h00"},
        {"\xE2\x80\xAE" "6202/30/01", "<U+202E>6202/30/01"},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.shown);
        m_server.Set(VersionPath, c.line);
        const auto w = Show();
        EXPECT_FALSE(w->Lab_ag);
        // The verdict quotes the line as shown, control characters written out.
        EXPECT_EQ(w->lab_spia->text(), QStringLiteral("La data dell'ultima versione sul server di aggiornamento (\"%1\") non è "
                                                      "leggibile: non si può sapere se ci sono nuovi aggiornamenti.")
                                           .arg(QString::fromUtf8(c.shown)));
        EXPECT_EQ(w->Sb_proc->text(), QStringLiteral("&Chiudi"));
    }
}

// The verdict's text is laid out whole in the label, the label inside the window and above the
// list, and the list's last row in view: nothing runs off the right edge or over the rows.
void ExpectVerdictInView(TFrmMain& w)
{
    QLabel* verdict = w.lab_spia;
    // Waits for the label to reach the height its wrapped text needs, so the checks below measure
    // a finished layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return verdict->height() >= verdict->heightForWidth(verdict->width()); }, 5000));
    // The label's rectangle in the window's coordinates.
    const QRect label(verdict->mapTo(&w, QPoint(0, 0)), verdict->size());
    EXPECT_TRUE(w.rect().contains(label)) << "the label at " << label.x() << "," << label.y() << " " << label.width() << "x"
                                          << label.height() << " in a window " << w.width() << "x" << w.height();
    // The label's bottom is at or above the list's top edge in the window.
    EXPECT_LE(label.bottom(), w.Lw1->mapTo(&w, QPoint(0, 0)).y()) << "the label ends above the list";
    const QRect room = verdict->contentsRect();
    // With word wrap inside the label's contents rectangle, boundingRect gives the size the
    // wrapped text takes.
    const QRect text = verdict->fontMetrics().boundingRect(room, Qt::TextWordWrap, verdict->text());
    EXPECT_LE(text.width(), room.width()) << "no line is wider than the label";
    EXPECT_LE(text.height(), room.height()) << "every line is shown";
    QTableWidget* rows = w.Lw1;
    ASSERT_GT(rows->rowCount(), 0);
    // Column 1 of the last row lies wholly inside the list's viewport.
    EXPECT_TRUE(rows->viewport()->rect().contains(rows->visualItemRect(rows->item(rows->rowCount() - 1, 1))))
        << "the last row is in view";
}

// A name from a package is shown as it is spelled: its control and bidirectional characters are
// written out, never obeyed; a long one is cut in the middle with a mark and the reason after it
// stays in view.
TEST_F(TFrmMainTest, ARefusedNameIsShownVisiblyAndCutSoTheReasonStaysInView)
{
    const TestPackage::Entry readme{QStringLiteral("readme.txt"), "nuovo"};
    // The list names only readme.txt, so any other entry is reported as missing from it, which
    // gives the verdicts ending in unlisted.
    const TestPackage::Entry listOfReadme{QLatin1String(PackageInstaller::ManifestName),
                                          PackageInstaller::MakeManifest({{readme.name, readme.data}},
                                                                         QLatin1String(TestPackage::NewRelease))};
    QStringList deep;
    // Sixteen folders of 244 letters, from 'a' to 'p', joined by '/': 16×244 + 15 separators + 9
    // for "/file.txt" makes a name of 3928 characters.
    for (int i = 0; i < 16; ++i)
        deep << QString(244, QChar(QLatin1Char('a' + i)));
    const QString unlisted =
        QStringLiteral("\" del pacchetto manca nel suo elenco dei file (Norvella.manifest): aggiornamento annullato, nessun file "
                       "modificato");
    // 240 'N's plus ".txt" makes 244 characters; its lower-case copy differs only by case, so the
    // verdict holds two long names, each cut.
    const QString long1 = QString(240, QLatin1Char('N')) + QStringLiteral(".txt");
    const struct {
        const char* what;
        QList<TestPackage::Entry> entries;
        QString start;   // of the verdict, up to the first name's cut
        QString end;     // from the last name's cut; empty: the start is the whole verdict, uncut
    } cases[] = {
        {"bidirectional controls", {readme, {QStringLiteral("Aiuto/\u202ELMTH.exe\u202C-fine.html"), "x"}, listOfReadme},
         QStringLiteral("Il file \"Aiuto/<U+202E>LMTH.exe<U+202C>-fine.html") + unlisted, {}},
        {"4000 characters", {readme, {QString(3990, QLatin1Char('x')) + QStringLiteral(".fine"), "x"}, listOfReadme},
         QStringLiteral("Il file \"xxx"), QStringLiteral("x.fine") + unlisted},
        {"16 folders of 244 characters", {readme, {deep.join(QLatin1Char('/')) + QStringLiteral("/file.txt"), "x"}, listOfReadme},
         QStringLiteral("Il file \"aaa"), QStringLiteral("p/file.txt") + unlisted},
        {"two long names", {readme, {long1, "1"}, {long1.toLower(), "2"}},
         QStringLiteral("Il pacchetto contiene i nomi \"NNN"),
         QStringLiteral("n.txt\", che differiscono solo per maiuscole e minuscole: aggiornamento annullato, nessun file modificato")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto w = UpdateWith(TestPackage::Zip(c.entries));
        const QString text = w->lab_spia->text();
        // An empty end means the name was short enough to show whole, so the verdict has to match
        // exactly.
        if (c.end.isEmpty()) {
            EXPECT_EQ(text, c.start);
        } else {
            EXPECT_TRUE(text.startsWith(c.start)) << text.left(80).toStdString();
            EXPECT_TRUE(text.endsWith(c.end)) << text.right(200).toStdString();
            // U+2026, the horizontal ellipsis, marks where the name was cut.
            EXPECT_TRUE(text.contains(QChar(0x2026))) << "the cut is marked";
        }
        ExpectVerdictInView(*w);
        w->close();
    }
}

// A name the program folder's file system cannot hold is refused at the content check, before the
// main program is asked to close: it keeps running and the folder is as it was.
TEST_F(TFrmMainTest, ANameTooLongForTheFileSystemIsRefusedBeforeNorvellaCloses)
{
    // Started first, so the snapshot below already holds the folder as it is with the helper
    // running.
    const qint64 running = m_fixtures->Start(m_folder, m_channel);
    ASSERT_GT(running, 0);
    const QMap<QString, QString> before = FolderWithoutLog();
    QStringList deep;
    // Seventeen folders of 244 letters, 'a' to 'q': 17×244 + 16 separators + 6 for "/a.txt" makes
    // 4170 characters.
    for (int i = 0; i < 17; ++i)
        deep << QString(244, QChar(QLatin1Char('a' + i)));
    const struct {
        const char* what;
        QString name;
        QString shownEnd;
    } cases[] = {
        {"a name of 3995 characters", QString(3990, QLatin1Char('x')) + QStringLiteral(".html"), QStringLiteral("x.html")},
        {"17 folders of 244 characters", deep.join(QLatin1Char('/')) + QStringLiteral("/a.txt"), QStringLiteral("q/a.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Zip lists the long name in the package's manifest, so length is the reason it is
        // refused.
        const auto w = UpdateWith(TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}, {c.name, "x"}}));
        EXPECT_EQ(Rows(*w).mid(2), (QStringList{QStringLiteral("Download del pacchetto di aggiornamento... | Ok"),
                                                 QStringLiteral("Verifica della firma del pacchetto... | Ok"),
                                                 QStringLiteral("Controllo del contenuto del pacchetto... | Errore"),
                                                 QStringLiteral("Procedura aggiornamento | Errore")}));
        const QString text = w->lab_spia->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Il nome \""))) << text.toStdString();
        // The verdict keeps the name's last characters followed by the reason.
        EXPECT_TRUE(text.endsWith(c.shownEnd + QStringLiteral("\" del pacchetto è troppo lungo per il file system della cartella "
                                                               "del programma: aggiornamento annullato, nessun file modificato")))
            << text.toStdString();
        ExpectVerdictInView(*w);
        EXPECT_TRUE(m_fixtures->IsAlive(running)) << "Norvella was not closed";
        // The log has no close request for the running process.
        EXPECT_FALSE(m_fixtures->LogLines().contains(QStringLiteral("close %1").arg(running)));
        EXPECT_EQ(FolderWithoutLog(), before);
        w->close();
    }
}

// An install that fails while moving the files names the file and the system's reason, as the
// refusals do: here the installed "Norvella" is immutable, so it cannot be moved aside.
TEST_F(TFrmMainTest, AnInstallFailureNamesTheFileAndTheCause)
{
    const QString program = m_folder + QStringLiteral("/Norvella");
    // Opened read-only only to get a descriptor for the flag ioctls.
    const int fd = ::open(QFile::encodeName(program).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // Reads the flags, adds the immutable one and writes them back; false if either ioctl fails,
    // as it does without the right to set that flag or on a file system without it.
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    // Declared before the skip, so the flag is cleared and the descriptor closed whichever way the
    // test ends, and the temporary folder can then be removed.
    const auto release = qScopeGuard([&] {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    });
    if (!immutable)
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    const qint64 running = m_fixtures->Start(m_folder, m_channel);
    ASSERT_GT(running, 0);
    const QMap<QString, QString> before = FolderWithoutLog();

    // The package replaces the main executable, which cannot be moved aside while immutable; the
    // system reports permission denied.
    const auto w = UpdateWith(TestPackage::Zip({{QStringLiteral("readme.txt"), "nuovo"}, {QStringLiteral("Norvella"), "nuovo programma", 0100755}}));
    EXPECT_TRUE(Rows(*w).contains(QStringLiteral("Installazione dei file... | Errore")));
    EXPECT_EQ(w->lab_spia->text(),
              QStringLiteral("Installazione non riuscita per il file \"Norvella\" (permesso negato): file originali ripristinati"));
    // The original files are restored, so the folder matches the snapshot taken before the update.
    EXPECT_EQ(FolderWithoutLog(), before);
    EXPECT_TRUE(m_fixtures->WaitForStart(m_folder + QStringLiteral("/Norvella"), 2, FixtureProcesses::kStartTimeoutMs))
        << "the closed Norvella is started again";
}

// Runs the built updater as two separate processes against one lock file.
TEST(Updater, ASecondInstanceEndsAtOnce)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("Updater"));
    // A copy inside the temporary folder, so its Downloads folder and lock appear there.
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATER_PATH), exe));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The lock's path is set here, so both instances use the same file inside the temporary
    // folder.
    env.insert(QStringLiteral("NORVELLA_UPDATER_LOCK"), dir.filePath(QStringLiteral("Updater.lock")));
    env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128));
    // Port 1 on the loopback address: no test server is needed, since the check's result does not
    // matter here.
    const QStringList args{QStringLiteral("--base-url"), QStringLiteral("http://127.0.0.1:1"), QStringLiteral("--allow-http")};

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, args);
    ASSERT_TRUE(first.waitForStarted(5000));
    // The window's check creates "Downloads": by then the first instance holds its lock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(dir.filePath(QStringLiteral("Downloads"))); }, 5000));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Updater.lock"))));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, args);
    // The second instance exits by itself within 5 seconds, normally and with code 0.
    EXPECT_TRUE(second.waitForFinished(5000)) << "the second instance ends by itself";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance is left alone";

    // Killed and then waited for, so the process is reaped before the temporary folder goes.
    first.kill();   // the process this test started
    first.waitForFinished(5000);
}

} // namespace

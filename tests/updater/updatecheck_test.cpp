/*
 * Tests the update check and the file download against a local test HTTP server. Each case sets a
 * body, a status or a delivery mode for a path on the server, runs the check or download through
 * the fixture's shared network manager, and waits for Finished before reading the result. The
 * fixture points the settings at the server inside a temporary folder, with plain http allowed and
 * a 2000 ms transfer timeout. It writes the main executable with a chosen modification time so the
 * check has a date to compare. Cases also confirm that no version file or temporary file is left
 * behind.
 */
#include "filedownload.h"
#include "testhttpserver.h"
#include "testprinters.h"
#include "updatecheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Same path that VersionFileUrl yields in the settings test, so server bodies set here are what
// the check fetches.
const QString VersionPath = QStringLiteral("/download/Portable/Aggiorna.txt");

class UpdateCheckTest : public ::testing::Test
{
protected:
    // Plain http must be allowed because the settings test shows that an http base URL fails
    // validation otherwise; the 2000 ms timeout keeps a stalled transfer well inside the 5000 ms
    // wait of Run.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings = UpdateSettings::Defaults(m_dir.path());
        m_settings.baseUrl = m_server.BaseUrl();
        m_settings.allowHttp = true;
        m_settings.transferTimeoutMs = 2000;
    }

    void WriteMainExecutable(const QDateTime& modified)
    {
        QFile exe(m_settings.MainExecutablePath());
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write("binary");
        exe.flush();
        // The write is flushed first so buffered bytes cannot reach the file after the time is set
        // and move it again.
        ASSERT_TRUE(exe.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // A fresh UpdateCheck on each call picks up whatever m_settings holds now, which
    // FailuresMeanNoUpdate changes between runs; EXPECT rather than ASSERT still returns
    // LastResult when Finished never comes.
    UpdateCheck::Result Run()
    {
        UpdateCheck check(m_settings, &m_network);
        QSignalSpy finished(&check, &UpdateCheck::Finished);
        check.Start();
        EXPECT_TRUE(finished.wait(5000));
        return check.LastResult();
    }

    QString VersionFile() const { return m_settings.DownloadFolder() + QStringLiteral("Aggiorna.txt"); }

    QTemporaryDir m_dir;
    TestHttpServer m_server;
    QNetworkAccessManager m_network;
    UpdateSettings m_settings;
};

// The executable is dated 10/03/2026 15:30. The table expects a newer day, in either date form, to
// offer an update. A same-day line with a dotted time offers one even though 09.00 is before
// 15:30, while the colon form, the same date alone, an empty body and a non-date first line do
// not.
TEST_F(UpdateCheckTest, ComparesTheFirstLineWithTheExecutableDate)
{
    const QDate day(2026, 3, 10);
    WriteMainExecutable(QDateTime(day, QTime(15, 30)));
    struct Case
    {
        QByteArray body;
        bool available;
    } cases[] = {
        {"10/03/2026\r\nnotes of the release\r\n", false},
        {"11/03/2026\r\n", true},
        {"10/03/2026 09.00.00\r\n", true},
        {"10/03/2026 00:00:00", false},
        {"09/03/2026 23.59.59\n", false},
        {"2026-03-11\n", true},
        {"", false},
        {"abc\r\n11/03/2026\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // Set replaces the previous body for the same path, so each case sees only its own text.
        m_server.Set(VersionPath, c.body);
        const UpdateCheck::Result result = Run();
        EXPECT_EQ(result.available, c.available);
        EXPECT_TRUE(result.reachedServer);
        // The executable's date text depends only on the file time, so it is the same for every
        // body.
        EXPECT_EQ(result.executableDateText, QStringLiteral("10/03/2026"));
        EXPECT_FALSE(QFile::exists(VersionFile())) << "the version file is removed once read";
    }
}

// Steps run in order on one fixture; the base URL and allowHttp changes below must be undone or
// kept in mind by later steps.
TEST_F(UpdateCheckTest, FailuresMeanNoUpdate)
{
    WriteMainExecutable(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));

    // Not on the server: the server answered, but there is no update.
    UpdateCheck::Result result = Run();
    EXPECT_FALSE(result.available);
    EXPECT_TRUE(result.reachedServer);
    EXPECT_FALSE(QFile::exists(VersionFile()));

    // A server error page is not a version file, even when it starts with a date.
    m_server.SetStatus(VersionPath, 500, "11/03/2026");
    result = Run();
    EXPECT_FALSE(result.available);
    EXPECT_FALSE(QFile::exists(VersionFile()));

    // A body cut short.
    m_server.Set(VersionPath, "11/03/2026\r\n" + QByteArray(200, 'x'), TestHttpServer::Mode::Truncated);
    result = Run();
    EXPECT_FALSE(result.available);
    EXPECT_FALSE(QFile::exists(VersionFile()));

    // No server at all.
    const QUrl working = m_settings.baseUrl;
    // The connection never reaches the test server here, so reachedServer must be false; the
    // working URL is restored afterwards for the last step.
    m_settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
    result = Run();
    EXPECT_FALSE(result.available);
    EXPECT_FALSE(result.reachedServer);
    m_settings.baseUrl = working;

    // Plain http without permission: nothing is requested.
    m_server.Set(VersionPath, "11/03/2026");
    // Comparing the count of requested paths before and after proves that refusing plain http
    // sends no request at all.
    const qsizetype before = m_server.RequestedPaths().size();
    m_settings.allowHttp = false;
    result = Run();
    EXPECT_FALSE(result.available);
    EXPECT_EQ(m_server.RequestedPaths().size(), before);
}

// No executable is written, so the date text falls back to "00/00/000" and no update is offered,
// yet the site line is still read and reported.
TEST_F(UpdateCheckTest, MissingMainExecutableOffersNoUpdate)
{
    m_server.Set(VersionPath, "11/03/2099");
    const UpdateCheck::Result result = Run();
    EXPECT_FALSE(result.available);
    EXPECT_EQ(result.executableDateText, QStringLiteral("00/00/000"));
    EXPECT_EQ(result.siteLine, QStringLiteral("11/03/2099"));
}

// The first block leaves a complete file at target; the stalled one, with a 300 ms timeout, must
// then remove it and leave no partial file beside it.
TEST_F(UpdateCheckTest, DownloadReplacesOnlyWhenCompleteAndTimesOut)
{
    const QString target = m_dir.filePath(QStringLiteral("file.bin"));
    QFile::remove(target);
    const QByteArray body(300000, 'z');

    m_server.Set(QStringLiteral("/full"), body);
    {
        FileDownload download(&m_network);
        QSignalSpy finished(&download, &FileDownload::Finished);
        download.Start(QUrl(m_server.BaseUrl().toString() + QStringLiteral("/full")), target, true, 2000);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_TRUE(download.Succeeded());
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), body);
    }

    m_server.Set(QStringLiteral("/stalled"), body, TestHttpServer::Mode::Stalled);
    {
        FileDownload download(&m_network);
        QSignalSpy finished(&download, &FileDownload::Finished);
        download.Start(QUrl(m_server.BaseUrl().toString() + QStringLiteral("/stalled")), target, true, 300);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_FALSE(download.Succeeded());
        EXPECT_EQ(download.ErrorText(), QStringLiteral("download timed out"));
    }
    EXPECT_FALSE(QFile::exists(target)) << "a failed download leaves no file, not even an older one";
    // The folder's file list is empty only if both the target and any temporary file from either
    // download are gone.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{}) << "no temporary file is left";
}

TEST_F(UpdateCheckTest, AHugeVersionFileIsReadOnlyToItsBound)
{
    WriteMainExecutable(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    // A server that never stops sending: the check reads the first 4 KB and stops the transfer.
    m_server.Set(VersionPath, "11/03/2026\r\n", TestHttpServer::Mode::Endless);
    const UpdateCheck::Result result = Run();
    EXPECT_TRUE(result.available) << result.error.toStdString();
    EXPECT_EQ(result.siteLine, QStringLiteral("11/03/2026"));
    // 64 << 20 is 67108864 bytes; staying under it shows the transfer was cut off rather than read
    // until the client gave up.
    EXPECT_LT(m_server.BodyBytesSent(), qint64(64) << 20) << "the transfer is stopped, not read to its end";
    EXPECT_FALSE(QFile::exists(VersionFile()));

    // A first line longer than the bound is no date.
    m_server.Set(VersionPath, QByteArray(8192, '1'), TestHttpServer::Mode::Endless);
    EXPECT_FALSE(Run().available);
}

// In the table the first DownloadLimits field acts as a size bound and the last as a total-time
// bound in ms. The trickle case keeps the 2000 ms idle timeout from firing but runs past 600 ms in
// all.
TEST_F(UpdateCheckTest, DownloadsAreBoundedInSizeAndInTotalTime)
{
    const QString target = m_dir.filePath(QStringLiteral("file.bin"));
    const QUrl base = m_server.BaseUrl();
    // Each call builds its own FileDownload and spy, so no signal or state carries over between
    // cases.
    auto download = [&](const QString& path, const DownloadLimits& limits) {
        FileDownload d(&m_network);
        QSignalSpy finished(&d, &FileDownload::Finished);
        d.Start(QUrl(base.toString() + path), target, true, 2000, limits);
        EXPECT_TRUE(finished.wait(10000));
        return std::make_pair(d.Succeeded(), d.ErrorText());
    };

    struct Case
    {
        const char* what;
        QByteArray body;
        TestHttpServer::Mode mode;
        DownloadLimits limits;
        bool ok;
        const char* error;   // the start of the error text
    } cases[] = {
        {"announced size over the bound", QByteArray(5000, 'p'), TestHttpServer::Mode::Complete, {1000, false, 0}, false, "the file is larger"},
        {"no announced size, body over the bound", "p", TestHttpServer::Mode::Endless, {100000, false, 0}, false, "the file is larger"},
        {"exactly the bound", QByteArray(1000, 'p'), TestHttpServer::Mode::Complete, {1000, false, 0}, true, ""},
        {"a trickle never idle for long", QByteArray(1000, 't'), TestHttpServer::Mode::Trickle, {-1, false, 600}, false, "download took longer"},
    };
    // Numbering gives each case its own path, so no earlier body or mode applies to it.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QStringLiteral("/file%1").arg(++n);
        m_server.Set(path, c.body, c.mode);
        // The difference from this count bounds only the bytes sent for this case.
        const qint64 sentBefore = m_server.BodyBytesSent();
        const auto [ok, error] = download(path, c.limits);
        EXPECT_EQ(ok, c.ok) << error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
        }
        EXPECT_EQ(QFile::exists(target), c.ok);
        EXPECT_LT(m_server.BodyBytesSent() - sentBefore, qint64(64) << 20);
        // Removing the target after each case lets the next case's existence check mean only its
        // own result.
        QFile::remove(target);
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{}) << "no temporary file is left";
}

} // namespace

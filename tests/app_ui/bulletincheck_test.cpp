#include "appfixture.h"

#include "app/updatenotice.h"
#include "app/ui/extraswiring.h"
#include "app/ui/windowlaunchers.h"
#include "app/ui/modulewebfetcher.h"
#include "app/ui/qtwebfetcher.h"
#include "foundation/clock.h"
#include "support/manualclock.h"
#include "support/realmessagebox.h"
#include "updater/testhttpserver.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTextDocument>

#include <optional>

namespace {

const QDate kToday(2026, 12, 13);
const char* const kBulletin = "/download/Norvpro/Contatto.txt";
const char* const kVersion = "/download/Portable/Aggiorna.txt";

QByteArray Dated(const QDate& date, const char* text = "Notizie del progetto")
{
    return date.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + "\r\n" + text;
}

// The program against a loopback server (the server setting points at it), its release date
// today, and the stand-in update program that leaves a mark when it runs.
struct BulletinProgram : AppFixture {
    explicit BulletinProgram(const QUrl& server) : AppFixture({QStringLiteral("x")}), clock(QDateTime(kToday, QTime(9, 0)))
    {
        app->makeWebFetcher = [] { return std::unique_ptr<WebFetcher>(std::make_unique<QtWebFetcher>()); };
        app->programDate = kToday;
        app->SetClock(&clock);
        app->Create();
        QFile ini(Folder() + QStringLiteral("Norvella.ini"));
        EXPECT_TRUE(ini.open(QIODevice::Append));
        ini.write("NorvWebServer = " + server.toString().toLatin1() + "\r\n");
        ini.close();
        QFile script(Folder() + QStringLiteral("Updater"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/updater-ran\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~BulletinProgram() { app->SetClock(nullptr); }

    // Runs the start-up check to its end.
    void Check()
    {
        app->Launchers().Extras().CheckUpdatesAndBulletin();
        ASSERT_NE(app->Launchers().Extras().Notice(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !app->Launchers().Extras().Notice()->Running(); }, 10000));
        QCoreApplication::processEvents();
    }
    QString Tag() { return Main().Layout().Lab_new->text(); }
    QString Memo() { return Main().Layout().Memo4->toPlainText(); }
    bool UpdaterRan() { return QTest::qWaitFor([this] { return QFile::exists(Folder() + "updater-ran"); }, 3000); }

    ManualClock clock;
};

TEST(BulletinCheck, NewForFourDaysThenRead)
{
    TestHttpServer server;
    const std::pair<int, int> cases[] = {{0, 226}, {3, 226}, {-1, 226}, {4, 225}};
    for (const auto& [daysAgo, row] : cases) {
        server.Set(QString::fromLatin1(kBulletin), Dated(kToday.addDays(-daysAgo)));
        server.Set(QString::fromLatin1(kVersion), Dated(kToday));
        BulletinProgram f(server.BaseUrl());
        f.Check();
        EXPECT_EQ(f.Tag(), f.app->Lingua(row)) << daysAgo;
        EXPECT_TRUE(f.Memo().endsWith(QStringLiteral("Notizie del progetto")));
        EXPECT_TRUE(f.box.captions.isEmpty()); // a release of the program's own day asks nothing
    }
}

TEST(BulletinCheck, BulletinIsShownAsPlainText)
{
    TestHttpServer server;
    server.Set(QString::fromLatin1(kBulletin), "<b>x</b>");
    BulletinProgram f(server.BaseUrl());
    f.Check();
    EXPECT_EQ(f.Memo(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(f.Tag(), QStringLiteral("Ready")); // no date: the check ends there
    EXPECT_FALSE(server.RequestedPaths().contains(QString::fromLatin1(kVersion)));
}

TEST(BulletinCheck, NewerReleaseAsksAndOkStartsTheUpdateProgram)
{
    TestHttpServer server;
    server.Set(QString::fromLatin1(kBulletin), Dated(kToday.addDays(-10)));
    server.Set(QString::fromLatin1(kVersion), Dated(kToday.addDays(1)));
    for (auto answer : {MessageBoxHost::Answer::Cancel, MessageBoxHost::Answer::Ok}) {
        BulletinProgram f(server.BaseUrl());
        // The question comes up in the program's real box; the update program is started for real.
        RealMessageBoxes real(f.box);
        f.box.answer = answer;
        f.Check();
        ASSERT_EQ(f.box.captions, QStringList({QStringLiteral("Norvella Freeware Ver 4.0 Professional: Updator")}));
        EXPECT_EQ(f.box.Texts().last(), f.app->Lingua(687) + QStringLiteral("?"));
        EXPECT_EQ(f.UpdaterRan(), answer == MessageBoxHost::Answer::Ok);
        EXPECT_FALSE(QFileInfo::exists(f.Folder() + QStringLiteral("Downloads")));
    }
}

// The program is dated today: the same day with a later time, in hours and minutes with or without
// seconds, asks; a first line that is no date is said to be unreadable, in the program's real box,
// with the line shown as plain text and its bidirectional controls written out.
TEST(BulletinCheck, AVersionLineWithHoursAndMinutesAsksAndAnUnreadableOneSaysSo)
{
    TestHttpServer server;
    server.Set(QString::fromLatin1(kBulletin), Dated(kToday.addDays(-10)));
    for (const char* line : {"13/12/2026 10.00", "13/12/2026 10:00", "13/12/2026 10:00:00"}) {
        SCOPED_TRACE(line);
        server.Set(QString::fromLatin1(kVersion), line);
        BulletinProgram f(server.BaseUrl());
        f.box.answer = MessageBoxHost::Answer::Cancel;
        f.Check();
        ASSERT_EQ(f.box.captions, QStringList({QStringLiteral("Norvella Freeware Ver 4.0 Professional: Updator")}));
        EXPECT_EQ(f.box.Texts().last(), f.app->Lingua(687) + QStringLiteral("?"));
    }
    const struct {
        QByteArray line;
        const char* shown;
    } unreadable[] = {
        {"13/12/2026 ore 10", "13/12/2026 ore 10"},
        {"<b>13/12/2026</b> \xE2\x80\xAE" "01.01", "<b>13/12/2026</b> <U+202E>01.01"},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.shown);
        server.Set(QString::fromLatin1(kVersion), c.line);
        BulletinProgram f(server.BaseUrl());
        RealMessageBoxes real(f.box);
        f.box.answer = MessageBoxHost::Answer::Ok;
        f.Check();
        ASSERT_EQ(f.box.shown.size(), 1);
        EXPECT_EQ(f.box.shown[0].type, MessageBoxHost::Type::Warning);
        EXPECT_EQ(f.box.captions, QStringList({QStringLiteral("Norvella Freeware Ver 4.0 Professional: Updator")}));
        QTextDocument shown;
        shown.setHtml(f.box.shown[0].text);
        EXPECT_EQ(shown.toPlainText(), QStringLiteral("La data dell'ultima versione sul server di aggiornamento (\"%1\") non è "
                                                      "leggibile: non si può sapere se ci sono nuovi aggiornamenti.")
                                           .arg(QString::fromUtf8(c.shown)));
        EXPECT_FALSE(f.UpdaterRan());
    }
}

TEST(BulletinCheck, MissingBulletinOrNoServerEndsTheCheck)
{
    TestHttpServer server;
    server.Set(QString::fromLatin1(kVersion), Dated(kToday.addDays(5)));
    {
        BulletinProgram f(server.BaseUrl()); // the bulletin answers 404
        f.Check();
        EXPECT_EQ(server.RequestedPaths(), QStringList({QString::fromLatin1(kBulletin)}));
        EXPECT_TRUE(f.box.captions.isEmpty());
    }
    // Off line: a port where nobody listens.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    BulletinProgram f(nobody);
    f.Check();
    EXPECT_EQ(f.Tag(), QStringLiteral("Ready"));
    EXPECT_TRUE(f.Memo().isEmpty());
}

// The program's end does not wait for a host-name lookup that may still run: a fetch through the
// network module that got no answer says so; one the server answered does not.
TEST(BulletinCheck, AFetchWithoutAnAnswerLetsTheProgramEndWithoutWaiting)
{
    ModuleWebFetcher fetcher(QFileInfo(QStringLiteral(NORVELLA_EXE)).absolutePath() + QLatin1Char('/') +
                             ModuleWebFetcher::ModuleFileName());
    auto fetch = [&fetcher](const QUrl& url) {
        std::optional<WebFetcher::Result> result;
        fetcher.Fetch(url, 1000, 10000, [&result](const WebFetcher::Result& r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 15000));
        return result.value_or(WebFetcher::Result{});
    };
    TestHttpServer server;
    server.Set(QString::fromLatin1(kVersion), Dated(kToday));
    const bool before = ModuleWebFetcher::LookupMayBeRunning();
    EXPECT_TRUE(fetch(server.BaseUrl().resolved(QUrl(QString::fromLatin1(kVersion)))).ok);
    EXPECT_EQ(ModuleWebFetcher::LookupMayBeRunning(), before);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    EXPECT_EQ(fetch(nobody).status, 0);
    EXPECT_TRUE(ModuleWebFetcher::LookupMayBeRunning());
}

} // namespace

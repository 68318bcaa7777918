/*
 * Checks how Bulletin decodes downloaded text, how it tags a bulletin New or Read from the date on
 * its first line, and how it reads the server address from the settings file, with https as the
 * default. It also checks the page addresses that WebLinks builds on that server.
 */
#include "app/bulletin.h"
#include "app/weblinks.h"

#include "foundation/textfile.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Bulletin, DecodesByMarkThenByValidity)
{
    const QString text = QString::fromUtf8("01/02/2026\nNovità è qui");
    QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    // The same text comes as UTF-16 LE and BE with a byte-order mark, as UTF-8 with and without
    // one, and as single bytes where 0xE0 and 0xE8 stand for à and è. Every form must decode to
    // one string.
    const QByteArray cases[] = {le.encode(text), be.encode(text), "\xEF\xBB\xBF" + text.toUtf8(), text.toUtf8(),
                                QByteArray("01/02/2026\nNovit\xE0 \xE8 qui")};
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(Bulletin::Decode(bytes), text) << bytes.toHex().toStdString();
    // Remote text stays text: markup is not read.
    EXPECT_EQ(Bulletin::Decode("<b>x</b>"), QStringLiteral("<b>x</b>"));
}

TEST(Bulletin, NewForFourDaysFromItsDate)
{
    const QDate today(2026, 12, 13);
    // A bulletin is New from its date through the third day after it, and also one day before it.
    // From the fourth day on it is Read.
    const std::pair<int, Bulletin::Tag> cases[] = {{0, Bulletin::Tag::New},  {1, Bulletin::Tag::New},
                                                   {3, Bulletin::Tag::New},  {-1, Bulletin::Tag::New},
                                                   {4, Bulletin::Tag::Read}, {30, Bulletin::Tag::Read}};
    for (const auto& [daysAgo, tag] : cases)
        EXPECT_EQ(Bulletin::TagFor(today.addDays(-daysAgo), today), tag) << daysAgo;
    // The first line is read as day/month/year and may end in CRLF. A date on the second line, or
    // a word, gives no value.
    EXPECT_EQ(Bulletin::FirstLineDate(QStringLiteral("13/12/2026\r\ntesto"))->date(), today);
    EXPECT_FALSE(Bulletin::FirstLineDate(QStringLiteral("\n13/12/2026")));
    EXPECT_FALSE(Bulletin::FirstLineDate(QStringLiteral("domani")));
}

TEST(Bulletin, ServerIsASettingWithHttpsByDefault)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // With no settings file the default address is used.
    EXPECT_EQ(Bulletin::Server(folder), QUrl(QStringLiteral("https://www.norvella-software.it")));
    ASSERT_TRUE(TextFile::WriteLines(folder + QStringLiteral("Norvella.ini"),
                                     {QStringLiteral("[Norvella]"), QStringLiteral("NorvWebServer = esempio.it/x")}));
    const QUrl server = Bulletin::Server(folder);
    // A server entry with no scheme and with a path keeps only its host and gets https.
    EXPECT_EQ(server, QUrl(QStringLiteral("https://esempio.it")));
    EXPECT_EQ(Bulletin::FileUrl(server, Bulletin::kBulletinPath).toString(),
              QStringLiteral("https://esempio.it/download/Norvpro/Contatto.txt"));
}

TEST(WebLinks, AddressesOnTheServer)
{
    const QUrl server(QStringLiteral("https://www.norvella-software.it"));
    const std::pair<ActionId, const char*> cases[] = {
        {ActionId::Homenorv, "https://www.norvella-software.it/"},
        {ActionId::Ilforum, "https://www.norvella-software.it/forum/"},
        {ActionId::Paginadown, "https://www.norvella-software.it/index.php?option=com_rokdownloads&view=folder&Itemid=67"},
        {ActionId::Notizieinrilievo,
         "https://www.norvella-software.it/index.php?option=com_content&view=article&id=61&Itemid=63"},
    };
    for (const auto& [action, address] : cases)
        EXPECT_EQ(WebLinks::AddressOf(action, server)->toString(), QString::fromLatin1(address));
    // An action with no page, such as About, gives a value that tests false.
    EXPECT_FALSE(WebLinks::AddressOf(ActionId::About, server));
}

} // namespace

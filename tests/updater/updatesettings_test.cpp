/*
 * Tests how update settings come from Updater.ini in the program folder and from command-line
 * arguments, with the command line taking precedence. Validate returns an empty string for
 * acceptable settings and a message otherwise, covering the scheme, the http permission and a
 * 32-byte key. It also tests hex parsing, and checks that the single-instance lock ignores a lock
 * file reported as owned by another user.
 */
#include "testprinters.h"
#include "foundation/privateruntimefolder.h"
#include "singleinstancelock.h"
#include "updatesettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// WriteOnly truncates, so each call replaces the whole file; it closes when the function returns,
// before Load reads it.
void WriteIni(const QTemporaryDir& dir, const QByteArray& text)
{
    QFile ini(dir.filePath(QStringLiteral("Updater.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

// An empty folder has no Updater.ini, so every value here is a default.
TEST(UpdateSettings, DefaultsToTheProjectServerOverHttpsWithTheBuiltInKey)
{
    QTemporaryDir dir;
    const UpdateSettings s = UpdateSettings::Load(dir.path(), {});
    EXPECT_EQ(s.Validate(), QString());
    EXPECT_EQ(s.baseUrl.scheme(), QStringLiteral("https"));
    EXPECT_EQ(s.publicKey.size(), 32u);
    EXPECT_TRUE(s.programFolder.endsWith(QLatin1Char('/')));
    EXPECT_EQ(s.VersionFileUrl().path(), QStringLiteral("/download/Portable/Aggiorna.txt"));
    EXPECT_EQ(s.PackageUrl().path(), QStringLiteral("/download/Portable/Norvella.rar"));
    EXPECT_EQ(s.SignatureUrl().path(), QStringLiteral("/download/Portable/Norvella.rar.sig"));
}

TEST(UpdateSettings, PlainHttpOnlyWhenAllowedExplicitly)
{
    QTemporaryDir dir;
    WriteIni(dir, "[Updater]\r\nBaseUrl=http://mirror.example.org/norvella/\r\n");
    UpdateSettings s = UpdateSettings::Load(dir.path(), {});
    // The base URL's own path "/norvella/" is kept and the fixed download path is appended after
    // it.
    EXPECT_EQ(s.VersionFileUrl().toString(), QStringLiteral("http://mirror.example.org/norvella/download/Portable/Aggiorna.txt"));
    EXPECT_FALSE(s.Validate().isEmpty());

    WriteIni(dir, "[Updater]\r\nBaseUrl=http://mirror.example.org\r\nAllowHttp=true\r\n");
    // Only the exact spelling "True" enables http; lowercase "true" leaves the http URL invalid.
    EXPECT_FALSE(UpdateSettings::Load(dir.path(), {}).Validate().isEmpty()) << "only \"True\" allows http";

    WriteIni(dir, "[Updater]\r\nBaseUrl=http://mirror.example.org\r\nAllowHttp=True\r\n");
    EXPECT_EQ(UpdateSettings::Load(dir.path(), {}).Validate(), QString());

    // The command line wins over the file.
    s = UpdateSettings::Load(dir.path(), {QStringLiteral("--base-url"), QStringLiteral("ftp://127.0.0.1/")});
    EXPECT_FALSE(s.Validate().isEmpty());
    // With an empty file, validity at the next check can come only from the command-line
    // --allow-http.
    WriteIni(dir, "");
    s = UpdateSettings::Load(dir.path(), {QStringLiteral("--base-url"), QStringLiteral("http://127.0.0.1:8080"),
                                          QStringLiteral("--allow-http")});
    EXPECT_EQ(s.Validate(), QString());
    EXPECT_EQ(s.Host(), QStringLiteral("127.0.0.1"));
}

TEST(UpdateSettings, KeyMustBeThirtyTwoBytesOfHex)
{
    EXPECT_EQ(UpdateSettings::FromHex(QStringLiteral("00ff10")), (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
    // An invalid digit, a sign or an odd number of digits each give an empty vector rather than
    // partial bytes.
    EXPECT_TRUE(UpdateSettings::FromHex(QStringLiteral("0g")).empty());
    EXPECT_TRUE(UpdateSettings::FromHex(QStringLiteral("+1")).empty());
    EXPECT_TRUE(UpdateSettings::FromHex(QStringLiteral("abc")).empty());
    QTemporaryDir dir;
    UpdateSettings s = UpdateSettings::Defaults(dir.path());
    // 31 bytes is enough to fail validation.
    s.publicKey.pop_back();
    EXPECT_FALSE(s.Validate().isEmpty());
}

} // namespace

TEST(SingleInstanceLock, ALockOfAnotherUserIsNeverTrusted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Updater.lock"));
    SingleInstanceLock held(path);
    ASSERT_TRUE(held.TryAcquire());
    {
        SingleInstanceLock second(path);
        EXPECT_FALSE(second.TryAcquire()) << "this user's running instance keeps the lock";
    }
    // The same lock, as if another user had planted it.
    PrivateRuntimeFolder::SetOwnerLookup([&](const QByteArray& file, uid_t real) {
        return file == QFile::encodeName(path) ? uid_t(4242) : real;
    });
    SingleInstanceLock mine(path);
    EXPECT_TRUE(mine.TryAcquire());
    // Resetting the lookup keeps later tests on the real owner check.
    PrivateRuntimeFolder::SetOwnerLookup(nullptr);

    EXPECT_FALSE(SingleInstanceLock(QString()).TryAcquire()) << "without a private folder nothing is locked";
}

#include "app/dictionaryfile.h"
#include "card/keyfile.h"
#include "crypto/randomsource.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tencodedstream.h"
#include "crypto/tlbrijndael.h"
#include "crypto/tlbsha1.h"
#include "support/testrandomsources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

const QByteArray kSecret = "test file secret";

QByteArray Bytes(const SecureBytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class KeyFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TLbRijndael Lbrd{cmCBC, ks256};
    TDCP_rijndael rijndael1;
    KeyFile keys{Lbrd, rijndael1, AsBytes(kSecret)};
    SeededRandomSource random{11};

    QString Path(const QString& name) const { return dir.filePath(name); }
    QList<QByteArray> Decoys() { return DictionaryFile::DrawWords(dir.path(), KeyFile::kDecoyWords, random); }
    KeyFileResult Write(const QString& path, const QByteArray& password)
    {
        return keys.WriteKeyFile(path, AsBytes(password), Decoys(), Decoys());
    }
};

TEST_F(KeyFiles, ReadFromItsOwnPathGivesBackThePassword)
{
    const QString path = Path(QStringLiteral("miascheda.srd"));
    const QByteArray password = "Pa\xe0ss \x80-word!"; // Windows-1252 bytes, a blank, the euro sign
    const QList<QByteArray> before = Decoys(), after = Decoys();
    ASSERT_EQ(keys.WriteKeyFile(path, AsBytes(password), before, after), KeyFileResult::Ok);

    SecureBytes key;
    ASSERT_EQ(keys.ReadKeyFile(path, key), KeyFileResult::Ok);
    EXPECT_EQ(Bytes(key), password);

    // The container: the check block, then the encrypted Base64 text of the 41 lines, no longer.
    const QByteArray file = ReadAll(path);
    QByteArray words;
    for (const QByteArray& w : before)
        words += w + "\r\n";
    words += password + "\r\n";
    for (const QByteArray& w : after)
        words += w + "\r\n";
    EXPECT_EQ(file.size(), 32 + Lbrd.EncryptText(AsBytes(words)).size());
    EXPECT_FALSE(file.contains(password));

    // Private to its owner; no working file left beside it.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("miascheda.srd")});
    EXPECT_FALSE(QFile::exists(QStringLiteral("norvkey.tmp")));
}

TEST_F(KeyFiles, ReaderRefusesFilesItCannotTrust)
{
    const QString path = Path(QStringLiteral("chiave.srd"));
    ASSERT_EQ(Write(path, "segreto"), KeyFileResult::Ok);
    const QByteArray good = ReadAll(path);
    QDir().mkpath(Path(QStringLiteral("altrove")));

    const struct {
        const char* name;
        QString target;
        std::function<QByteArray(QByteArray)> change;
        KeyFileResult result;
    } cases[] = {
        {"copied into another folder", Path(QStringLiteral("altrove/chiave.srd")), [](QByteArray b) { return b; },
         KeyFileResult::NotAccepted},
        {"given another name", Path(QStringLiteral("chiave2.srd")), [](QByteArray b) { return b; },
         KeyFileResult::NotAccepted},
        {"a body byte altered", path, [](QByteArray b) { b[40] = static_cast<char>(b[40] ^ 0x01); return b; },
         KeyFileResult::NotAccepted},
        {"the check block altered", path, [](QByteArray b) { b[3] = static_cast<char>(b[3] ^ 0x80); return b; },
         KeyFileResult::NotAccepted},
        {"cut short", path, [](QByteArray b) { return b.left(31); }, KeyFileResult::NotAccepted},
        {"cut inside the body", path, [](QByteArray b) { return b.left(b.size() - 7); }, KeyFileResult::NotAccepted},
        {"another kind of file", path, [](QByteArray) { return QByteArray("[Norvella]\r\nNorvLanguagePack = Italiano\r\n").repeated(4); },
         KeyFileResult::NotAccepted},
        {"empty", path, [](QByteArray) { return QByteArray(); }, KeyFileResult::NotAccepted},
        {"name in capitals", Path(QStringLiteral("CHIAVE.SRD")), [](QByteArray b) { return b; }, KeyFileResult::Ignored},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteAll(c.target, c.change(good))) << c.name;
        SecureBytes key = ToSecure(AsBytes(std::string_view("previous")));
        EXPECT_EQ(keys.ReadKeyFile(c.target, key), c.result) << c.name;
        EXPECT_TRUE(key.empty()) << c.name;
        ASSERT_TRUE(WriteAll(path, good));
    }
    SecureBytes key;
    EXPECT_EQ(keys.ReadKeyFile(Path(QStringLiteral("assente.srd")), key), KeyFileResult::CannotOpenFile);
    EXPECT_EQ(keys.ReadKeyFile(path, key), KeyFileResult::Ok); // the shared components still work
    EXPECT_EQ(Bytes(key), QByteArray("segreto"));
}

// A key file is small: one past the reader's bound is not accepted, and no more than the bound
// is read of it.
TEST_F(KeyFiles, AFileLargerThanTheBoundIsNotAccepted)
{
    const QString path = Path(QStringLiteral("grande.srd"));
    ASSERT_EQ(Write(path, "segreto"), KeyFileResult::Ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(KeyFile::kMaxFileSize + 1));
    f.close();
    SecureBytes key = ToSecure(AsBytes(std::string_view("previous")));
    EXPECT_EQ(keys.ReadKeyFile(path, key), KeyFileResult::NotAccepted);
    EXPECT_TRUE(key.empty());
}

TEST_F(KeyFiles, WhatIsNoPlainFileIsRefusedWithoutBlocking)
{
    // A FIFO named like a key file: opening it for reading would wait for a writer.
    const QString fifo = Path(QStringLiteral("attesa.srd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    SecureBytes key = ToSecure(AsBytes(std::string_view("previous")));
    EXPECT_EQ(keys.ReadKeyFile(fifo, key), KeyFileResult::CannotOpenFile);
    EXPECT_TRUE(key.empty());
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("cartella.srd"))));
    EXPECT_EQ(keys.ReadKeyFile(Path(QStringLiteral("cartella.srd")), key), KeyFileResult::CannotOpenFile);
}

TEST_F(KeyFiles, WriteFailureLeavesTheOldFile)
{
    const QString path = Path(QStringLiteral("chiave.srd"));
    ASSERT_EQ(Write(path, "primo"), KeyFileResult::Ok);
    const QByteArray first = ReadAll(path);
    EXPECT_EQ(Write(Path(QStringLiteral("manca/chiave.srd")), "x"), KeyFileResult::CannotPerform);
    EXPECT_EQ(Write(path, "riga\r\nspezzata"), KeyFileResult::CannotPerform); // would leave its line
    EXPECT_EQ(ReadAll(path), first);
}

TEST_F(KeyFiles, WordListShorterThanTwentyOneLinesGivesAnEmptyKey)
{
    const QString path = Path(QStringLiteral("corta.srd"));
    ASSERT_TRUE(WriteAll(path, Bytes(keys.SealKeyFile(path, AsBytes(std::string_view("solo")), {"a", "b"}, {}))));
    SecureBytes key;
    EXPECT_EQ(keys.ReadKeyFile(path, key), KeyFileResult::Ok);
    EXPECT_TRUE(key.empty());
}

TEST_F(KeyFiles, DecoyWordsComeFromTheDictionariesOrStandInWhenThereAreNone)
{
    // No dictionaries: twenty words of letters all the same, so the password keeps line 20.
    const QList<QByteArray> standIns = Decoys();
    ASSERT_EQ(standIns.size(), KeyFile::kDecoyWords);
    for (const QByteArray& w : standIns)
        EXPECT_FALSE(w.isEmpty());

    // One word in every letter file: every decoy is one of them.
    for (int d = 0; d < DictionaryFile::kDictionaryCount; ++d) {
        for (char16_t l = u'A'; l <= u'Z'; ++l) {
            const QString path = DictionaryFile::PathOf(dir.path(), d, QChar(l));
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(DictionaryFile::Save(path, {"parola" + QByteArray::number(d)}));
        }
    }
    for (const QByteArray& w : Decoys())
        EXPECT_TRUE(w == "parola0" || w == "parola1" || w == "parola2") << w.constData();
}

TEST(KeyFileKey, DigestOfHexPathHexThenTwelveFFBytes)
{
    const QString path = QStringLiteral("/home/anna/chiavi/miascheda.srd");
    const QByteArray h = HexDigest(AsBytes(path.toLatin1())).toLatin1();
    TLbSHA1 sha;
    const QByteArray whole = h + path.toLatin1() + h;
    sha.DigestText(AsBytes(whole));
    SecureBytes expected(sha.Digest().begin(), sha.Digest().end());
    expected.resize(32, 0xFF);
    EXPECT_EQ(KeyFile::DeriveKeyFileKey(path), expected);
    // A path Windows-1252 cannot hold is bound by its UTF-8 bytes.
    EXPECT_EQ(KeyFile::PathBytes(QStringLiteral("/home/\u0416/k.srd")), QStringLiteral("/home/\u0416/k.srd").toUtf8());
    EXPECT_EQ(KeyFile::PathBytes(QStringLiteral("/home/\u00e0/k.srd")), QByteArray("/home/\xe0/k.srd"));
}

} // namespace

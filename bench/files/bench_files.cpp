// File encryption end to end, side by side with its yardsticks, timed alternately round by round:
// - one large file (--size-mb, 256 by default) encrypted and decrypted by the program's code
//   (read, encrypt, atomic write, length check) beside `openssl enc -aes-256-cbc` on the same
//   file, with the growth of the peak resident memory while the program's code ran;
// - a run over many small files (--files, 10000 of 1 KiB by default): the time per file of the
//   whole run (one key derivation per run) beside an atomic copy of the same file.
// Prints plain lines; no Google Benchmark registry is needed for figures this coarse.

#include "benchsupport.h"
#include "files/encryptedfile.h"
#include "files/filerun.h"
#include "foundation/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

void WritePattern(const QString& path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 131 + 7);
    for (qint64 done = 0; done < size; done += block.size())
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
}

SecureBytes Key()
{
    TLbRijndael Lbr1{cmECB, ks256};
    return EncryptedFile::FileKey(Lbr1, AsBytes(std::string_view("banco di prova")));
}

void LargeFile(const QTemporaryDir& dir, qint64 sizeMb)
{
    const QString plain = dir.filePath(QStringLiteral("large"));
    const QString encrypted = plain + QStringLiteral(".Criptato");
    const QString back = dir.filePath(QStringLiteral("large.back"));
    const QString opensslOut = dir.filePath(QStringLiteral("large.openssl"));
    const QString opensslBack = dir.filePath(QStringLiteral("large.openssl.back"));
    WritePattern(plain, sizeMb << 20);
    const SecureBytes key = Key();
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        std::printf("openssl not found: the large-file yardstick is skipped\n");
        return;
    }
    const QStringList keyArgs{QStringLiteral("-K"), QString(64, QLatin1Char('1')), QStringLiteral("-iv"),
                              QString(32, QLatin1Char('2'))};
    const auto run = [&](const QStringList& args) { QProcess::execute(openssl, args); };
    const long rssBefore = bench::StatusKb("VmHWM");
    for (const bool encrypt : {true, false}) {
        const bench::Pair p = bench::Alternate(
            5,
            [&] {
                run(QStringList{QStringLiteral("enc"), encrypt ? QStringLiteral("-e") : QStringLiteral("-d"),
                                QStringLiteral("-aes-256-cbc")}
                    + keyArgs
                    + QStringList{QStringLiteral("-in"), encrypt ? plain : opensslOut, QStringLiteral("-out"),
                                  encrypt ? opensslOut : opensslBack});
            },
            [&] {
                OwnCardCiphers own;
                if (encrypt)
                    (void)EncryptedFile::EncryptFile(own.rijndael1, key, plain, encrypted, true, {});
                else
                    (void)EncryptedFile::DecryptFile(own.View(), key, encrypted, back, true, {});
            });
        const double mb = static_cast<double>(sizeMb);
        std::printf("%s %lld MB: openssl enc %.0f MB/s, Norvella %.0f MB/s, time ratio %.2f (below 1: faster)\n",
                    encrypt ? "encrypt" : "decrypt", static_cast<long long>(sizeMb), mb / p.yardstick, mb / p.subject,
                    p.ratio);
    }
    std::printf("peak resident growth while the program's code ran: %ld KB\n", bench::StatusKb("VmHWM") - rssBefore);
}

void ManySmallFiles(const QTemporaryDir& dir, int count)
{
    const QString folder = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(folder);
    const QByteArray kib(1024, 'k');
    FileRun::Request encrypt;
    encrypt.password = ToSecure(AsBytes(std::string_view("banco di prova")));
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/f%1").arg(i);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(kib);
        encrypt.items << FileRun::Item{i, path, false};
    }
    FileRun::Request decrypt = encrypt;
    decrypt.kind = FileRun::Kind::Decrypt;
    for (FileRun::Item& item : decrypt.items)
        item.path += QStringLiteral(".Criptato");
    bool encrypted = false;
    const bench::Pair p = bench::Alternate(
        5,
        [&] {
            for (int i = 0; i < count; ++i)
                AtomicFile::Write(folder + QStringLiteral("/copy"), kib, AtomicFile::Access::Private);
        },
        [&] {
            // Each round turns the folder over: encrypted, then decrypted the next round.
            (void)FileRun::Run(encrypted ? decrypt : encrypt, nullptr, {}, nullptr);
            encrypted = !encrypted;
        });
    std::printf("%d files of 1 KiB: a run %.1f us per file (one key per run), an atomic copy %.1f us per file\n",
                count, p.subject * 1e6 / count, p.yardstick * 1e6 / count);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string size = bench::TakeOption(argc, argv, "size-mb");
    const std::string files = bench::TakeOption(argc, argv, "files");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LargeFile(dir, size.empty() ? 256 : std::stoll(size));
    ManySmallFiles(dir, files.empty() ? 10000 : std::stoi(files));
    return 0;
}

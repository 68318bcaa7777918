// File encryption end to end, side by side with its yardsticks, timed alternately round by round:
// - one large file (--size-mb, 256 by default) encrypted and decrypted by the program's code
//   (read, encrypt, atomic write, length check) beside `openssl enc -aes-256-cbc` on the same
//   file, with the growth of the peak resident memory while the program's code ran;
// - runs over many small files of 1 KiB (--files=1000,10000,100000 by default; --rounds to set
//   the rounds): the time per file of the whole run (one key derivation per run) beside a durable
//   write per file (temporary file, flush, rename, folder flush) and the source's removal, in a
//   folder as full. A run should stay within twice the durable write whatever the count.
// --size-mb=0 leaves out the large file.
// Prints plain lines; no Google Benchmark registry is needed for figures this coarse.

#include "benchsupport.h"
#include "files/encryptedfile.h"
#include "files/filerun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// The yardstick of a run: for every file, the durable write of its output (a temporary file in
// the same folder, written, flushed to disk, renamed, the folder flushed) and the removal of its
// source, in a folder as full as the run's. Each call turns the folder over, as a run does.
class DurableWrites {
public:
    DurableWrites(const QString& folder, int count) : folder_(QFile::encodeName(folder)), count_(count)
    {
        QDir().mkpath(folder);
        for (int i = 0; i < count_; ++i)
            Write(Name(i, false));
    }

    void Round()
    {
        const int dir = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < count_; ++i) {
            const std::string to = Name(i, !suffixed_);
            const std::string temporary = to + ".tmp";
            Write(temporary);
            ::rename(temporary.c_str(), to.c_str());
            ::fsync(dir);
            ::unlink(Name(i, suffixed_).c_str());
        }
        ::close(dir);
        suffixed_ = !suffixed_;
    }

private:
    std::string Name(int i, bool suffixed) const
    {
        return folder_.toStdString() + "/f" + std::to_string(i) + (suffixed ? ".Criptato" : "");
    }

    void Write(const std::string& path) const
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        [[maybe_unused]] const ssize_t n = ::write(fd, kib_, sizeof kib_);
        ::fsync(fd);
        ::close(fd);
    }

    QByteArray folder_;
    int count_;
    bool suffixed_ = false;
    char kib_[1024] = {};
};

void ManySmallFiles(const QTemporaryDir& dir, int count, int rounds)
{
    const QString folder = dir.filePath(QStringLiteral("small%1").arg(count));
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
    DurableWrites durable(dir.filePath(QStringLiteral("durable%1").arg(count)), count);
    bool encrypted = false;
    const auto yardstick = [&] { durable.Round(); };
    const auto subject = [&] {
        // Each round turns the folder over: encrypted, then decrypted the next round.
        (void)FileRun::Run(encrypted ? decrypt : encrypt, nullptr, {}, nullptr);
        encrypted = !encrypted;
    };
    bench::Pair p;
    if (rounds > 1) {
        p = bench::Alternate(rounds, yardstick, subject);
    } else {
        // One round of each, without the warm-up: a round of a large folder is long enough.
        p.yardstick = bench::Seconds(yardstick);
        p.subject = bench::Seconds(subject);
        p.ratio = p.yardstick > 0 ? p.subject / p.yardstick : 0;
        p.rounds = 1;
    }
    std::printf("%d files of 1 KiB: a run %.3f ms per file (one key per run), a durable write %.3f ms per file, "
                "ratio %.2f (goal at most 2)\n",
                count, p.subject * 1e3 / count, p.yardstick * 1e3 / count, p.ratio);
    QDir(folder).removeRecursively();
    QDir(dir.filePath(QStringLiteral("durable%1").arg(count))).removeRecursively();
}

std::vector<int> Counts(const std::string& list)
{
    std::vector<int> counts = bench::ParseCounts(list);
    return counts.empty() ? std::vector<int>{1000, 10000, 100000} : counts;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string size = bench::TakeOption(argc, argv, "size-mb");
    const std::string files = bench::TakeOption(argc, argv, "files");
    const std::string rounds = bench::TakeOption(argc, argv, "rounds");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const qint64 sizeMb = size.empty() ? 256 : std::stoll(size);
    if (sizeMb > 0)
        LargeFile(dir, sizeMb);
    for (const int count : Counts(files)) {
        // Fewer rounds for the large folders: a round of 100,000 files takes a minute or more.
        const int n = !rounds.empty() ? std::stoi(rounds) : count >= 100000 ? 1 : count >= 10000 ? 3 : 5;
        ManySmallFiles(dir, count, n);
    }
    return 0;
}

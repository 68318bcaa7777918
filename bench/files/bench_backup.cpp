// Backing up and restoring 1,000 cards of 100 KB each, side by side with `zip -r -P` and
// `unzip -P` on the same files at the same compression level (the tools run as whole
// processes, as a user would run them), alternated round by round; prints each side's fastest,
// median and slowest time and the median ratio. The goal: at most 1.2 times the tools' time.
#include "benchsupport.h"
#include "files/cardbackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <string_view>

namespace {

constexpr int kCards = 1000;
constexpr int kCardBytes = 100 * 1024;
const char* const kPassword = "segreto1";

// The cards (encrypted files: random bytes, as incompressible as real cards), made once.
struct Fixture {
    QTemporaryDir dir;
    QString folder;
    QStringList cards;
    Fixture()
    {
        folder = dir.filePath(QStringLiteral("Schede"));
        QDir().mkpath(folder);
        std::mt19937 random(42);
        QByteArray bytes(kCardBytes, '\0');
        for (int i = 0; i < kCards; ++i) {
            for (char& b : bytes)
                b = static_cast<char>(random() & 0xFF);
            const QString path = folder + QStringLiteral("/scheda%1.tlq").arg(i, 4, 10, QLatin1Char('0'));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::abort();
            cards << path;
        }
    }
};

Fixture& Cards()
{
    static Fixture fixture;
    return fixture;
}

bool Run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// The backup at one level beside `zip -r -P` at the same level, then the restore beside
// `unzip -P`, alternated round by round.
void CompareBackup(Fixture& f, const QString& zip, int level)
{
    const ZipLevel ours = level == 9 ? ZipLevel::Maximum : ZipLevel::Fastest;
    const QString archive = f.dir.filePath(QStringLiteral("norvella.zip"));
    const QString toolArchive = f.dir.filePath(QStringLiteral("tool.zip"));
    bool ok = true;
    const bench::Pair p = bench::Alternate(
        7,
        [&] {
            QFile::remove(toolArchive);
            ok = Run(zip, {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-%1").arg(level), QStringLiteral("-P"),
                           QString::fromLatin1(kPassword), toolArchive, QStringLiteral(".")},
                     f.folder) && ok;
        },
        [&] { ok = CardBackup::Backup(f.cards, archive, ours, AsBytes(std::string_view(kPassword))) && ok; });
    const QByteArray title = QStringLiteral("Backup of %1 cards of %2 KB, level %3").arg(kCards).arg(kCardBytes / 1024).arg(level).toUtf8();
    bench::PrintPair(title.constData(), "zip -r -P", "Norvella", p, 1.2);
    if (!ok)
        std::printf("  a run failed: the figures are not to be trusted\n");
}

void CompareRestore(Fixture& f, const QString& unzip)
{
    const QString archive = f.dir.filePath(QStringLiteral("restore.zip"));
    if (!CardBackup::Backup(f.cards, archive, ZipLevel::Fastest, AsBytes(std::string_view(kPassword)))) {
        std::printf("the archive to restore could not be made\n");
        return;
    }
    const QString dest = f.dir.filePath(QStringLiteral("norvella-out"));
    const QString toolDest = f.dir.filePath(QStringLiteral("tool-out"));
    // Each side restores into an empty folder; emptying it is part of neither's time only in
    // that both pay for it alike.
    const auto fresh = [](const QString& folder) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    };
    bool ok = true;
    const bench::Pair p = bench::Alternate(
        7,
        [&] {
            fresh(toolDest);
            ok = Run(unzip, {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"), QString::fromLatin1(kPassword),
                             archive, QStringLiteral("-d"), toolDest},
                     f.dir.path()) && ok;
        },
        [&] {
            fresh(dest);
            ok = CardBackup::Restore(archive, dest, AsBytes(std::string_view(kPassword)), nullptr, false) && ok;
        });
    bench::PrintPair("Restore of the same archive", "unzip -P", "Norvella", p, 1.2);
    if (!ok)
        std::printf("  a run failed: the figures are not to be trusted\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (zip.isEmpty() || unzip.isEmpty()) {
        std::printf("zip and unzip are needed beside the program's own backup: not found\n");
        return 0;
    }
    Fixture& f = Cards();
    for (const int level : {1, 9})
        CompareBackup(f, zip, level);
    CompareRestore(f, unzip);
    return 0;
}

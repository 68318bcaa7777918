// Backing up and restoring 1,000 cards of 100 KB each, side by side with `zip -r -P` and
// `unzip -P` on the same files at the same compression level (the tools run as whole
// processes, as a user would run them). The goal: at most 1.2 times the tools' time.
#include "files/cardbackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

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

// Level 9 is the maximum of both; level 1 the fastest.
void BM_Backup(benchmark::State& state)
{
    Fixture& f = Cards();
    const ZipLevel level = state.range(0) == 9 ? ZipLevel::Maximum : ZipLevel::Fastest;
    const QString archive = f.dir.filePath(QStringLiteral("norvella.zip"));
    for (auto _ : state) {
        if (!CardBackup::Backup(f.cards, archive, level, AsBytes(std::string_view(kPassword))))
            state.SkipWithError("backup failed");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kCards) * kCardBytes);
}

void BM_ZipTool(benchmark::State& state)
{
    Fixture& f = Cards();
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        state.SkipWithError("zip is not installed");
        return;
    }
    const QString archive = f.dir.filePath(QStringLiteral("tool.zip"));
    for (auto _ : state) {
        QFile::remove(archive);
        if (!Run(zip, {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-%1").arg(state.range(0)), QStringLiteral("-P"),
                       QString::fromLatin1(kPassword), archive, QStringLiteral(".")},
                 f.folder))
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kCards) * kCardBytes);
}

void BM_Restore(benchmark::State& state)
{
    Fixture& f = Cards();
    const QString archive = f.dir.filePath(QStringLiteral("restore.zip"));
    if (!CardBackup::Backup(f.cards, archive, ZipLevel::Fastest, AsBytes(std::string_view(kPassword)))) {
        state.SkipWithError("backup failed");
        return;
    }
    const QString dest = f.dir.filePath(QStringLiteral("norvella-out"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        state.ResumeTiming();
        if (!CardBackup::Restore(archive, dest, AsBytes(std::string_view(kPassword)), nullptr, false))
            state.SkipWithError("restore failed");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kCards) * kCardBytes);
}

void BM_UnzipTool(benchmark::State& state)
{
    Fixture& f = Cards();
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString archive = f.dir.filePath(QStringLiteral("restore.zip"));
    if (unzip.isEmpty() || !CardBackup::Backup(f.cards, archive, ZipLevel::Fastest, AsBytes(std::string_view(kPassword)))) {
        state.SkipWithError("unzip is not installed");
        return;
    }
    const QString dest = f.dir.filePath(QStringLiteral("tool-out"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        state.ResumeTiming();
        if (!Run(unzip, {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"), QString::fromLatin1(kPassword), archive,
                         QStringLiteral("-d"), dest},
                 f.dir.path()))
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kCards) * kCardBytes);
}

} // namespace

BENCHMARK(BM_Backup)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ZipTool)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

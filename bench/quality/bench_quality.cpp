// What a password field costs per keystroke: the strength rating of a 40-character password,
// and the rating with a dictionary check against the largest letter file of the dictionaries
// the build lays out (a made-up file of the same size when they are missing).

#include "app/dictionaryfile.h"
#include "secureinput/dictionarycheck.h"
#include "secureinput/strengthmeter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kPassword40 = QStringLiteral("Sg7#kq!Lr2@vZ9%xTb4&Wm8*Nc1(Pd6)Hf3=Yj5?");

struct LargestFile {
    QString programFolder;
    int dictionary = 0;
    QChar letter;
    qint64 size = 0;
};

LargestFile FindLargest(const QString& programFolder)
{
    LargestFile best{programFolder, 0, QChar(u'A'), 0};
    for (int d = 0; d < DictionaryFile::kDictionaryCount; ++d)
        for (char16_t l = u'A'; l <= u'Z'; ++l) {
            const qint64 size = QFileInfo(DictionaryFile::PathOf(programFolder, d, QChar(l))).size();
            if (size > best.size)
                best = {programFolder, d, QChar(l), size};
        }
    return best;
}

// The installed dictionaries, or one letter file of 15,000 words standing in for them.
const LargestFile& Dictionaries()
{
    static QTemporaryDir scratch;
    static const LargestFile largest = [] {
        LargestFile installed = FindLargest(QStringLiteral(NORVELLA_PROGRAM_DIR));
        if (installed.size > 0)
            return installed;
        const QString path = DictionaryFile::PathOf(scratch.path(), 0, QChar(u'S'));
        QDir().mkpath(QFileInfo(path).path());
        QList<QByteArray> words;
        for (int i = 0; i < 15000; ++i)
            words << "s" + QByteArray::number(i * 7919, 36) + "parola";
        DictionaryFile::Save(path, words);
        return FindLargest(scratch.path());
    }();
    return largest;
}

void BM_Rating40(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(StrengthMeter::EvaluateStrength(kPassword40));
    state.SetLabel("goal < 1 ms");
}

void BM_RatingAndDictionaryCheck(benchmark::State& state)
{
    const LargestFile& largest = Dictionaries();
    DictionaryCheck check(largest.programFolder);
    // A miss: the whole letter file is read and scanned.
    const QString password = QString(largest.letter) + kPassword40.mid(1);
    for (auto _ : state) {
        StrengthRating r = StrengthMeter::EvaluateStrength(password);
        const DictionaryVerdict v = check.CheckDictionary(password, largest.dictionary);
        if (v.Hit)
            StrengthMeter::ApplyDictionaryHit(r);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(QStringLiteral("goal < 16.7 ms; %1 file %2 (%3 KB)")
                       .arg(DictionaryFile::Prefix(largest.dictionary), largest.letter)
                       .arg(largest.size / 1024)
                       .toStdString());
}

void BM_CheckAllDictionaries(benchmark::State& state)
{
    const LargestFile& largest = Dictionaries();
    DictionaryCheck check(largest.programFolder);
    const QString password = QString(largest.letter) + kPassword40.mid(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(check.CheckAllDictionaries(password));
    state.SetLabel("goal < 16.7 ms; Italian, English and Latin files of the letter");
}

} // namespace

BENCHMARK(BM_Rating40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RatingAndDictionaryCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAllDictionaries)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

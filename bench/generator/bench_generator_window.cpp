// One click of the generator window's generate button in the real window: 40 passwords at the
// heaviest settings (all five classes, length 40, a dictionary suggestion with every password, the
// precision check, the pie chart and the generated list), from the click until the window has
// painted the run's result, against one 60 Hz frame (16.7 ms). Beside it, alternated run by run,
// the same work without the window (routines, analysis, precision check and suggestion), so a
// busy moment slows both alike. The dictionary is the one the build made (or letter files of
// 5,000 words where it made none). Runs offscreen unless QT_QPA_PLATFORM or --platform says
// otherwise; --runs=N sets the number of runs (25); --hold=S keeps the window shown S seconds
// after the runs.

#include "app/configfile.h"
#include "app/dictionaryfile.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "app/shellservices.h"
#include "crypto/randomsource.h"
#include "generator/dictionarysuggestion.h"
#include "generator/generationroutines.h"
#include "generator/generatortables.h"
#include "generator/ui/generatorservices.h"
#include "generator/ui/tfrmgenera.h"
#include "secureinput/generatedpasswordanalysis.h"
#include "support/memoryclipboard.h"
#include "support/recordingmessagebox.h"
#include "support/recordingsiteopener.h"
#include "support/recordingsoundplayer.h"

#include "benchsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCode = 12345;
constexpr int kLength = 40;
constexpr int kClick = 40;
constexpr double kFrameMs = 1000.0 / 60.0;

// The dictionary folder of the program folder: the build's, linked, or one of 5,000 words a letter.
void ProvideDictionary(const QString& programFolder)
{
    const QString shipped = QStringLiteral(NORVELLA_PROGRAM_DIR) + QStringLiteral("/Dizionari");
    if (QFileInfo(DictionaryFile::PathOf(QStringLiteral(NORVELLA_PROGRAM_DIR), 0, QChar(u'A'))).size() > 0
        && QFile::link(shipped, programFolder + QStringLiteral("/Dizionari"))) {
        std::printf("dictionary: %s\n", qPrintable(shipped));
        return;
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        QList<QByteArray> words;
        for (int i = 0; i < 5000; ++i)
            words << QByteArray(1, static_cast<char>(letter + 32)) + QByteArray::number(i) + "parola";
        const QString path = DictionaryFile::PathOf(programFolder, 0, QChar(letter));
        QDir().mkpath(QFileInfo(path).path());
        DictionaryFile::Save(path, words);
    }
    std::printf("dictionary: 5,000 words a letter (the build made none)\n");
}

// The click's work without the window, from the words a window holds.
double HeadlessMs(DictionaryWordCache& words)
{
    RandomSource& random = RandomSource::System();
    GenerationRoutines g(random);
    GeneratedPasswordAnalysis analysis(GeneratorTables::ClassSets());
    g.Spn_Max = kLength;
    const CharacterClasses ticked{true, true, true, true, true};
    const bool flag = GeneratorTables::FindClassCode(kCode)->flagDizio;
    return bench::Seconds([&] {
               for (int i = 0; i < kClick; ++i) {
                   (void)DictionarySuggestion::Suggest(words, 0, random, flag, kCode, kLength);
                   (void)g.GeneratePassword(kCode);
                   (void)analysis.AnalyseGeneratedPassword(g.Edit1, ticked, kLength);
                   const std::vector<int> used = g.UsedNumbers();
                   (void)analysis.UpdatePrecision(ticked, used, static_cast<int>(used.size()));
               }
           })
        * 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string runsOption = bench::TakeOption(argc, argv, "runs");
    const int runs = runsOption.empty() ? 25 : std::max(1, std::atoi(runsOption.c_str()));
    const std::string holdOption = bench::TakeOption(argc, argv, "hold");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProvideDictionary(dir.path());
    const QString folder = dir.path() + QLatin1Char('/');
    ConfigFile config{folder};
    config.EnsureIniFile();
    LanguageTable language{folder};
    RecordingMessageBox box;
    RecordingSoundPlayer player;
    EventSounds sounds{folder, player};
    Messages messages{language, box, sounds};
    MemoryClipboard clipboard;
    RecordingSiteOpener sites;
    ShellServices shell(config, language, messages, box, sounds, clipboard, sites, folder);
    GeneratorServices services(shell);

    TFrmGenera window(services);
    window.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    for (int k = 0; k < 5; ++k)
        window.cb[k]->setChecked(GeneratorTables::CodeHasClass(kCode, k + 1));
    window.Spn_Max->setValue(kLength);
    window.Spinum->setValue(kClick);
    for (QCheckBox* option : {window.Cb_dizio, window.Cbcont, window.Cb_Chart, window.cb7})
        option->setChecked(true);
    std::printf("platform %s, window %dx%d, class code %s, length %d, %d passwords a click\n",
                qPrintable(QGuiApplication::platformName()), window.width(), window.height(),
                qPrintable(window.Lab_Cb()), window.Spn_Max->value(), window.Spinum->value());

    // The click until the window has painted what it changed (the events it posted, the paint).
    const auto click = [&] {
        return bench::Seconds([&] {
                   window.SbGen->click();
                   QApplication::processEvents();
                   QApplication::processEvents();
               })
            * 1e3;
    };
    DictionaryWordCache words(folder);
    (void)click(); // the window reads the letter files it draws at its first clicks
    (void)click();
    (void)HeadlessMs(words);
    std::vector<double> inWindow, alone;
    for (int i = 0; i < runs; ++i) {
        window.Lw1->clear(); // each click fills the list from empty
        QApplication::processEvents();
        inWindow.push_back(click());
        alone.push_back(HeadlessMs(words));
    }
    const bench::Spread w = bench::SpreadOf(inWindow), h = bench::SpreadOf(alone);
    std::printf("one click of %d passwords, %d runs alternated (min / median / max ms):\n"
                "  in the window, to the paint  %7.2f %7.2f %7.2f   goal: median within one frame (%.1f ms): %s\n"
                "  the same work, no window     %7.2f %7.2f %7.2f\n",
                kClick, runs, w.min, w.median, w.max, kFrameMs, w.median <= kFrameMs ? "met" : "NOT met", h.min,
                h.median, h.max);
    if (!holdOption.empty()) {
        // The window stays on the screen a while, as the last click left it (to look at it).
        QTimer::singleShot(std::atoi(holdOption.c_str()) * 1000, &app, &QApplication::quit);
        QApplication::exec();
    }
    window.hide();
    return 0;
}

// One click of the generator window's generate button as a user sees it: on a real X server,
// a real button press and release (XTest) at the button's middle, until the window has painted
// and the X server has taken the last of what the click changed. The click makes 40 passwords at
// the heaviest settings (all five classes, length 40, a dictionary suggestion with every
// password, the precision check, the pie chart and the generated list). Alternated with it run
// by run, the same click on a bare Qt push button in a window of its own (what any click costs
// on this display), and the click's work without the window (routines, analysis, precision
// check and suggestion), so a busy moment slows all three alike. The goal: every click of the
// generator within one 60 Hz frame (16.7 ms) and its median within 8 ms.
//
//   bench_generator_window [--runs=15] [--xvfb=:N [--wm=COMMAND]] [--hold=S]
//
// With --xvfb=:N the benchmark starts an Xvfb on display :N with a window manager (COMMAND,
// "matchbox-window-manager -use_titlebar no" by default) and stops both at the end; otherwise it
// uses the display DISPLAY names. --hold=S keeps the windows shown S seconds after the runs. The
// dictionary is the one the build made (or letter files of 5,000 words where it made none).
// The output names everything a figure needs beside it: the command, the time (UTC), the load.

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
#include "xsession.h"
#include "xwaits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCode = 12345;
constexpr int kLength = 40;
constexpr int kClick = 40;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kMedianGoalMs = 8.0;
// A click is over when nothing has been painted for this long after it.
constexpr int kQuietMs = 250;

using bench::MsBetween;
using bench::PaintClock;
using bench::Parts;
using bench::SteadyClock;
using bench::kParts;

// The one-minute load average now (the first figure of /proc/loadavg).
QString LoadNow()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 0);
}

// Where a click's time goes: the outermost events the application handled, by kind (ms).
constexpr const char* kPartNames[kParts] = {"mouse events (the click's handlers)", "layout requests",
                                            "paint, flush and X round trip", "timers and posted calls",
                                            "other events"};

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
    GenerationRoutines g(RandomSource::System());
    GeneratedPasswordAnalysis analysis(GeneratorTables::ClassSets());
    g.Spn_Max = kLength;
    const CharacterClasses ticked{true, true, true, true, true};
    const bool flag = GeneratorTables::FindClassCode(kCode)->flagDizio;
    return bench::Seconds([&] {
               for (int i = 0; i < kClick; ++i) {
                   (void)DictionarySuggestion::Suggest(words, 0, g.Random(), flag, kCode, kLength);
                   (void)g.GeneratePassword(kCode);
                   (void)analysis.AnalyseGeneratedPassword(g.Edit1, ticked, kLength);
                   const std::vector<int> used = g.UsedNumbers();
                   (void)analysis.UpdatePrecision(ticked, used, static_cast<int>(used.size()));
               }
           })
        * 1e3;
}

// Real pointer events on the display, from a connection of the benchmark's own (XTest).
class Pointer {
public:
    Pointer() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_) == 0)
            if (const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data)
                root_ = screen->root;
    }
    ~Pointer() { xcb_disconnect(connection_); }
    bool Ready() const
    {
        if (root_ == 0)
            return false;
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
        return test && test->present;
    }
    void MoveTo(const QPoint& global)
    {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            static_cast<std::int16_t>(global.x()), static_cast<std::int16_t>(global.y()), 0);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    // Press and release of the left button where the pointer is, sent at once.
    void Click()
    {
        for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE})
            xcb_test_fake_input(connection_, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// Runs the event loop until nothing has been painted for kQuietMs (at most 5 s).
void Settle(PaintClock& app, SteadyClock::time_point since)
{
    QEventLoop loop;
    QTimer check;
    const SteadyClock::time_point deadline = since + std::chrono::seconds(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        const SteadyClock::time_point last = std::max(since, app.lastPaint);
        const SteadyClock::time_point now = SteadyClock::now();
        if (MsBetween(last, now) >= kQuietMs || now >= deadline)
            loop.quit();
    });
    check.start(10);
    loop.exec();
}

// One real click at the middle of target: the milliseconds from the click to the last paint it
// caused, or a negative number when it painted nothing.
double ClickToPaint(PaintClock& app, Pointer& pointer, QWidget* target, Parts* parts = nullptr)
{
    QWidget* window = target->window();
    window->raise();
    window->activateWindow();
    pointer.MoveTo(target->mapToGlobal(target->rect().center()));
    Settle(app, SteadyClock::now()); // the hover and the raise, outside the time
    const int before = app.repaints;
    app.spent = {};
    const SteadyClock::time_point start = SteadyClock::now();
    app.lastPaint = start;
    pointer.Click();
    Settle(app, start);
    if (parts)
        *parts = app.spent;
    return app.repaints > before ? MsBetween(start, app.lastPaint) : -1;
}

int WithinFrame(const std::vector<double>& ms)
{
    return static_cast<int>(std::count_if(ms.begin(), ms.end(), [](double m) { return m <= kFrameMs; }));
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = "bench/bench_generator_window";
    for (int i = 1; i < argc; ++i)
        command += std::string(" ") + argv[i];
    const std::string runsOption = bench::TakeOption(argc, argv, "runs");
    const int runs = runsOption.empty() ? 15 : std::max(1, std::atoi(runsOption.c_str()));
    const std::string holdOption = bench::TakeOption(argc, argv, "hold");
    const QString loadBefore = LoadNow();
    const QString taken = QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy HH:mm 'UTC'"));
    bench::XSession x;
    if (!x.StartFromOptions(argc, argv, "matchbox-window-manager -use_titlebar no"))
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_generator_window measures on a real X server: give --xvfb=:N or set DISPLAY\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    PaintClock app(argc, argv);
    Pointer pointer;
    if (!pointer.Ready()) {
        std::fprintf(stderr, "no XTest on display %s\n", qgetenv("DISPLAY").constData());
        return 1;
    }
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

    // The yardstick: a bare push button in a small window of its own.
    QDialog bare;
    bare.setWindowTitle(QStringLiteral("bare"));
    auto* button = new QPushButton(QStringLiteral("Qt"), &bare);
    (new QVBoxLayout(&bare))->addWidget(button);
    bare.resize(160, 80);
    bare.move(8, 8); // beside the generator, which opens in the middle of the screen
    int bareClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++bareClicks; });
    bare.show();

    TFrmGenera window(services);
    window.show();
    Settle(app, SteadyClock::now());
    for (int k = 0; k < 5; ++k)
        window.cb[k]->setChecked(GeneratorTables::CodeHasClass(kCode, k + 1));
    window.Spn_Max->setValue(kLength);
    window.Spinum->setValue(kClick);
    for (QCheckBox* option : {window.Cb_dizio, window.Cbcont, window.Cb_Chart, window.cb7})
        option->setChecked(true);
    Settle(app, SteadyClock::now());

    DictionaryWordCache words(folder);
    std::vector<Parts> spent;
    const auto clickGenerator = [&] {
        window.Lw1->clear(); // each click fills the list from empty
        Parts parts{};
        const double ms = ClickToPaint(app, pointer, window.SbGen, &parts);
        spent.push_back(parts);
        return window.Lw1->topLevelItemCount() == kClick ? ms : -1;
    };
    const auto clickBare = [&] {
        const int before = bareClicks;
        const double ms = ClickToPaint(app, pointer, button);
        return bareClicks == before + 1 ? ms : -1;
    };
    // Warm-up: the window reads the letter files it draws at its first clicks.
    for (int i = 0; i < 2; ++i) {
        if (clickGenerator() < 0 || clickBare() < 0) {
            std::fprintf(stderr, "a click did not reach its button (is a window manager running?)\n");
            return 1;
        }
        (void)HeadlessMs(words);
    }
    std::vector<double> inWindow, bareButton, alone;
    spent.clear();
    for (int i = 0; i < runs; ++i) {
        // Alternately, and each one first every other round.
        const bool generatorFirst = i % 2 == 0;
        double g = 0, b = 0;
        if (generatorFirst)
            g = clickGenerator();
        b = clickBare();
        if (!generatorFirst)
            g = clickGenerator();
        if (g < 0 || b < 0) {
            std::fprintf(stderr, "a click did not reach its button or painted nothing\n");
            return 1;
        }
        inWindow.push_back(g);
        bareButton.push_back(b);
        alone.push_back(HeadlessMs(words));
    }
    const QString loadAfter = LoadNow();
    const bench::Spread w = bench::SpreadOf(inWindow), r = bench::SpreadOf(bareButton), h = bench::SpreadOf(alone);
    const int within = WithinFrame(inWindow);
    const bool met = within == runs && w.median <= kMedianGoalMs;
    std::printf("command: %s\n", command.c_str());
    std::printf("taken %s, load %s at the start and %s at the end (1 minute, 8 cores)\n", qPrintable(taken),
                qPrintable(loadBefore), qPrintable(loadAfter));
    std::printf("platform %s on display %s, window manager: %s; generator window %dx%d\n",
                qPrintable(QGuiApplication::platformName()), qgetenv("DISPLAY").constData(),
                qPrintable(bench::WindowManagerName(qEnvironmentVariable("DISPLAY"))), window.width(),
                window.height());
    std::printf("class code %s, length %d, %d passwords a click\n", qPrintable(window.Lab_Cb()),
                window.Spn_Max->value(), window.Spinum->value());
    std::printf("real click to last paint taken by the X server, %d runs alternated (ms):\n"
                "                                min  median     max   within a frame (%.1f ms)\n"
                "  generator window          %7.2f %7.2f %7.2f   %d of %d\n"
                "  bare Qt button            %7.2f %7.2f %7.2f   %d of %d\n"
                "  the click's work, no window %5.2f %7.2f %7.2f\n",
                runs, kFrameMs, w.min, w.median, w.max, within, runs, r.min, r.median, r.max,
                WithinFrame(bareButton), runs, h.min, h.median, h.max);
    std::printf("where the generator's clicks went (median ms a click; the rest of the time the loop waited for\n"
                "the X server's events, the quiet wait after the last paint not counted):\n");
    for (int k = 0; k < kParts; ++k) {
        std::vector<double> part;
        for (const Parts& p : spent)
            part.push_back(p[static_cast<std::size_t>(k)]);
        std::printf("  %-38s %7.2f\n", kPartNames[k], bench::Median(part));
    }
    std::printf("goal: every click of the generator within a frame and its median within %.0f ms: %s\n",
                kMedianGoalMs, met ? "met" : "NOT met");
    std::fflush(stdout);
    if (!holdOption.empty()) {
        // The windows stay on the screen a while, as the last click left them (to look at them).
        QTimer::singleShot(std::atoi(holdOption.c_str()) * 1000, &app, &QApplication::quit);
        QApplication::exec();
    }
    window.hide();
    return 0;
}

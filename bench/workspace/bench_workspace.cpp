// Record grid fills at the entry counts given (--entries=1000,10000,100000; 10,000 by default):
// the whole card, one group, and switching groups, through the workspace as the main window
// drives it (model reset, column fit, selection, summary row, and one paint of the visible
// rows), and the resident memory with the card in the grid. The re-encryption triggers are on
// as a fresh configuration sets them: the mouse triggers re-encrypt every password after the
// paint, on a worker; timed apart are the longest the event loop is held by it (starting it,
// putting its result in place: goal one 60 Hz frame) and the time until it is done. Each figure
// is the median of its runs, printed beside its goal.

#include "app/configfile.h"
#include "app/shellservices.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "app/tmodulo1.h"
#include "card/cardmodel.h"
#include "card/reencryptiontriggers.h"
#include "card/cardsession.h"
#include "card/sessionkeys.h"
#include "crypto/tlbrijndael.h"
#include "support/manualtimer.h"
#include "support/memoryclipboard.h"
#include "support/recordingmessagebox.h"
#include "support/recordingsiteopener.h"
#include "support/recordingsoundplayer.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/grouptreeview.h"
#include "workspace/ui/recordgridview.h"
#include "workspace/ui/workspaceservices.h"

#include "benchsupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

namespace {

struct Bench {
    QTemporaryDir dir;
    ConfigFile config{dir.path()};
    RecordingSoundPlayer player;
    RecordingMessageBox box;
    EventSounds sounds{dir.path(), player};
    LanguageTable language{dir.path()};
    Messages messages{language, box, sounds};
    TModulo1 modulo{dir.path()};
    TLbRijndael Rin1{cmCBC, ks256}, Rinpas{cmCBC, ks256}, Lbrd{cmCBC, ks256};
    CardSession session{{Rin1, Rinpas, Lbrd}, AsBytes(std::string_view("bench"))};
    SessionKeys& keys = session.Keys();
    CardModel& card = session.Card();
    RecordingSiteOpener sites;
    ReencryptionTriggers triggers;
    MemoryClipboard clipboard;
    ManualTimer timer;
    QWidget window;
    std::unique_ptr<ShellServices> shell;
    std::unique_ptr<WorkspaceServices> services;
    std::unique_ptr<CardWorkspace> ws;

    explicit Bench(int entries)
    {
        config.EnsureIniFile();
        box.answer = MessageBoxHost::Answer::Yes;
        // As a fresh configuration sets them: mouse events with the left button re-encrypt.
        triggers.Lab_ev1 = triggers.Lab_even1 = true;
        if (!session.MakeSessionKeys())
            std::abort();
        card.groups = GroupModel::NewCard();
        const QString password = keys.EncryptPassword(AsBytes(std::string_view("benchmark-pw")));
        card.records.reserve(entries);
        for (int i = 0; i < entries; ++i) {
            const int group = 1 + i % 13;
            EntryRecord r;
            r.GroupTag = QStringLiteral(" ");
            r.SetFields({QStringLiteral("Entry %1").arg(i), QStringLiteral("https://site%1.example").arg(i),
                         QStringLiteral("user%1").arg(i), password, QStringLiteral("Word%1").arg(i),
                         QString::number(group), card.groups.nodes.at(group).text,
                         QStringLiteral("01/03/2024 %1.%2.%3").arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                             .arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                         QStringLiteral("62"), QString::number(group - 1), QStringLiteral("MEDIA"),
                         QStringLiteral("Dizionario Italiano"), QStringLiteral("7.75"), QStringLiteral("0"),
                         QStringLiteral("01/0%1/2025 10.00.00").arg(1 + i % 9), QStringLiteral("----"), QString(),
                         i % 5 ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("----"),
                         QStringLiteral("----")});
            card.records.append(std::move(r));
        }
        card.groups.RebuildListIndex(card.records);
        shell = std::make_unique<ShellServices>(config, language, messages, box, sounds, clipboard, sites, dir.path());
        services = std::make_unique<WorkspaceServices>(*shell, session, modulo.ImageList1, triggers);
        ws = std::make_unique<CardWorkspace>(*services, clipboard, &timer, &window);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(ws->Tw2());
        layout->addWidget(ws->Lv_pas(), 1);
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
        ws->CardOpened();
        QApplication::processEvents();
    }
    // The grid as the user sees it after the fill.
    void Paint() { ws->Lv_pas()->viewport()->repaint(); }
    // The work the click left for after the paint (the re-encryption), as the event loop runs
    // it: the longest single turn of the loop, in milliseconds.
    double AfterPaint()
    {
        double longest = bench::Seconds([] { QApplication::processEvents(); }) * 1e3;
        while (session.ReencryptionRunning()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            longest = std::max(longest, bench::Seconds([] { QApplication::processEvents(); }) * 1e3);
        }
        return longest;
    }
};

struct Medians {
    double work = 0;    // the click, fill and paint
    double longest = 0; // the longest turn of the event loop after it
    double done = 0;    // until the work left for after the paint was done
};

// The medians of `runs` runs of work and of what follows it (after one warm-up).
Medians MedianMs(int runs, const std::function<void()>& work, const std::function<double()>& after = [] { return 0.0; })
{
    work();
    (void)after();
    std::vector<double> times, longest, done;
    for (int i = 0; i < runs; ++i) {
        times.push_back(bench::Seconds(work) * 1e3);
        double turn = 0;
        done.push_back(bench::Seconds([&] { turn = after(); }) * 1e3);
        longest.push_back(turn);
    }
    return {bench::Median(times), bench::Median(longest), bench::Median(done)};
}

void Report(const char* what, double ms, double goal)
{
    std::printf("  %-46s %9.3f ms   goal <= %.1f ms: %s\n", what, ms, goal, ms <= goal ? "met" : "NOT MET");
}

void RunSize(int entries)
{
    Bench b(entries);
    const int runs = entries >= 100000 ? 15 : 41;
    std::printf("\n== %d entries in 13 groups ==\n", entries);
    const auto after = [&] { return b.AfterPaint(); };
    const auto whole = MedianMs(runs, [&] {
        b.ws->State().view = GridView::Group; // the toggle shows the whole card from a group
        b.ws->VisualizzatutteExecute();
        b.Paint();
    }, after);
    Report("whole card shown (toggle, fill, paint)", whole.work, 16.7);
    Report("  then the toggle's re-encryption, longest turn", whole.longest, 16.7);
    std::printf("  %-46s %9.3f ms\n", "  ... done after", whole.done);
    b.ws->Tw2()->SelectNode(2);
    const auto group = MedianMs(runs, [&] {
        b.ws->FillGroupGrid();
        b.Paint();
    });
    Report("one group filled and painted", group.work, 5.0);
    int node = 1;
    const auto switching = MedianMs(runs, [&] {
        b.ws->Tw2()->SelectNode(node);
        b.ws->Tw2Click(node);
        b.Paint();
        node = node % 13 + 1;
    }, after);
    Report("switch to another group (click, fill, paint)", switching.work, 5.0);
    Report("  then the click's re-encryption, longest turn", switching.longest, 16.7);
    std::printf("  %-46s %9.3f ms\n", "  ... done after", switching.done);
    // Sizes run in one process, smallest first: the peak so far is this size's.
    std::printf("  %-46s %9.1f MB (peak so far %.1f MB)\n", "resident with the card in the grid",
                bench::StatusKb("VmRSS") / 1024.0, bench::StatusKb("VmHWM") / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int entries : bench::TakeEntryCounts(argc, argv, {10000}))
        RunSize(entries);
    return 0;
}

// How fast the windows of a large card open in the real program (--entries=N, 100,000 by
// default; --runs=N, 7 by default): the card safety statistics (Ctrl+F5), the search window
// (Ctrl+P) and the card parameters (Ctrl+F3), each opened by its key on the main window, with
// the default settings (a dialog renews the session key when shown and when closed). Per window:
// - key to shown: from the key to the first paint of the window;
// - key to filled: until the window holds what it shows of the card (the statistics: a row for
//   every entry; the others: as shown);
// - the longest turn of the event loop from the key until filled, watched by a one-millisecond
//   heartbeat (the key's own handling up to the first beat of the window's loop included).
// The windows take turns, run by run, so that a busy moment slows each alike. The goal: each
// window shown within 100 ms. Printed first: the time (UTC) and the load over one minute, as
// the README's rows give them.

#include "analysis/ui/safetyrowsmodel.h"
#include "analysis/ui/tfrmglobal.h"
#include "app/actionid.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "card/ui/cardactions.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/grouptreeview.h"

#include "benchsupport.h"
#include "programbench.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kGoalMs = 100.0;

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0)
                                       : QStringLiteral("?");
}

// The first paint of a modal window after Arm.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) { qApp->installEventFilter(this); }
    void Arm() { at_ = -1; }
    double AtMs() const { return at_ / 1e6; }
    bool Seen() const { return at_ >= 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (at_ < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->isModal() && qobject_cast<QDialog*>(window))
                at_ = clock_.nsecsElapsed();
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
    qint64 at_ = -1;
};

struct Window {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<double> shown, filled, turn;
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::TakeEntryCounts(argc, argv, {100000});
    const std::string runsOption = bench::TakeOption(argc, argv, "runs");
    const int runs = runsOption.empty() ? 7 : std::max(1, std::atoi(runsOption.c_str()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::printf("taken %s UTC, load %s (one minute, %d cores), platform %s\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("d MMM yyyy hh:mm"))),
                qPrintable(LoadAverage()), QThread::idealThreadCount(), qPrintable(QGuiApplication::platformName()));
    bench::Program program;
    TFrmMain& main = program.Main();
    main.activateWindow();
    (void)QTest::qWaitForWindowActive(&main);
    main.CardCmds().NuovaschedaExecute();
    CardSession& session = main.Session();
    QElapsedTimer clock;
    clock.start();
    bench::TurnWatch watch;
    FirstPaint paint(clock);

    for (const int entries : sizes) {
        bench::AddEntries(session, entries);
        main.RefreshCardViews();
        GroupTreeView* tree = main.Workspace().Tw2();
        if (QTreeWidgetItem* item = tree->ItemOf(1)) { // the first group, as a click shows it
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        }
        // A card opened from its file has these commands on; a new card gets them at its save.
        for (const ActionId id : {ActionId::Sicarc, ActionId::Trovapas, ActionId::Parametri})
            main.Action(id)->setEnabled(true);
        bench::Settle(session);
        std::printf("\n== %d entries (load %s) ==\n", entries, qPrintable(LoadAverage()));

        Window windows[] = {
            {"safety statistics (Ctrl+F5)", Qt::Key_F5, Qt::ControlModifier, {}, {}, {}},
            {"search (Ctrl+P)", Qt::Key_P, Qt::ControlModifier, {}, {}, {}},
            {"card parameters (Ctrl+F3)", Qt::Key_F3, Qt::ControlModifier, {}, {}, {}},
        };
        for (int run = 0; run < runs; ++run) {
            for (Window& w : windows) {
                // Closes the window once it is shown and filled, noting when.
                qint64 key = 0;
                double filledAt = -1, turnAtFill = 0;
                QTimer closer;
                closer.setInterval(1);
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (!modal || !modal->isVisible() || !paint.Seen())
                        return;
                    if (auto* global = qobject_cast<TFrmGlobal*>(modal);
                        global && global->Model()->rowCount() < session.Card().records.size())
                        return;
                    if (filledAt < 0) {
                        filledAt = (clock.nsecsElapsed() - key) / 1e6;
                        turnAtFill = watch.LongestMs();
                    }
                    modal->close();
                });
                closer.start();
                main.activateWindow(); // the key goes to the main window, active again once the last window closed
                (void)QTest::qWaitForWindowActive(&main);
                paint.Arm();
                watch.Reset();
                key = clock.nsecsElapsed();
                watch.From();
                QTest::keyClick(&main, w.key, w.modifiers);
                closer.stop();
                if (!paint.Seen() || filledAt < 0) {
                    std::printf("  %s: the window did not open\n", w.name);
                    return 1;
                }
                w.shown.push_back(paint.AtMs() - key / 1e6);
                w.filled.push_back(filledAt);
                w.turn.push_back(turnAtFill);
                bench::Settle(session);
            }
        }
        std::printf("  %-30s %-24s %-24s %-24s\n", "window (min / median / max ms)", "key to shown",
                    "key to filled", "longest turn until filled");
        for (const Window& w : windows) {
            const auto cell = [](const std::vector<double>& ms) {
                const bench::Spread s = bench::SpreadOf(ms);
                return QStringLiteral("%1 / %2 / %3").arg(s.min, 0, 'f', 1).arg(s.median, 0, 'f', 1).arg(s.max, 0, 'f', 1);
            };
            const bench::Spread shown = bench::SpreadOf(w.shown);
            std::printf("  %-30s %-24s %-24s %-24s %s\n", w.name, qPrintable(cell(w.shown)), qPrintable(cell(w.filled)),
                        qPrintable(cell(w.turn)), shown.max <= kGoalMs ? "shown within 100 ms" : "shown LATER than 100 ms");
        }
        std::printf("  load at the end %s\n", qPrintable(LoadAverage()));
    }
    main.hide();
    return 0;
}

#pragma once
// What the benchmarks of the real program share: the program with its main window shown, a
// watch on the event loop, a wait until the session's background re-encryptions are done, and a
// card of N entries.

#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "card/groupmodel.h"
#include "card/sessionkeys.h"
#include "crypto/securebytes.h"
#include "services/countdowntimer.h"
#include "support/manualtimer.h"
#include "support/recordingmessagebox.h"
#include "support/recordingsoundplayer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

namespace bench {

// The whole program in a temporary program folder, its main window shown (no splash), message
// boxes answered Yes, no sounds, and the main window's timers ticking only when told.
struct Program {
    QTemporaryDir dir;
    RecordingMessageBox box;
    RecordingSoundPlayer player;
    std::unique_ptr<NorvellaApp> app;

    Program()
    {
        box.answer = MessageBoxHost::Answer::Yes;
        app = std::make_unique<NorvellaApp>(dir.path() + QLatin1Char('/'), QStringList{QStringLiteral("--")}, player, box);
        app->capsLockOn = [] { return false; };
        app->makeTimer = [](std::function<void()> onTick) -> std::unique_ptr<CountdownTimer> {
            return std::make_unique<ManualTimer>(std::move(onTick));
        };
        app->Create();
        Main().State().Memo2.clear(); // the parameter is there only to skip the splash
        Main().show();
        QApplication::processEvents();
    }
    TFrmMain& Main() { return *app->FrmMain; }
};

// The longest turn of the event loop while it is watched: a one-millisecond heartbeat on the
// loop, and the longest gap between two of its beats less the millisecond (a turn that holds the
// loop delays the next beat by its length). Start/End also time a call made outside the loop;
// From makes the next beat measure its gap from now (a call that enters a loop of its own).
class TurnWatch {
public:
    TurnWatch()
    {
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(1);
        QObject::connect(&beat_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                longest_ = std::max(longest_, (now - last_) / 1e6 - 1.0);
            last_ = now;
        });
        clock_.start();
        beat_.start();
    }
    void Start() { from_ = clock_.nsecsElapsed(); }
    void End()
    {
        longest_ = std::max(longest_, (clock_.nsecsElapsed() - from_) / 1e6);
        last_ = -1;
    }
    void From() { last_ = clock_.nsecsElapsed() - 1000000; }
    void Reset()
    {
        longest_ = 0;
        last_ = -1;
    }
    // The longest turn forgotten, the beats kept: the next gap is measured from the last beat.
    void ResetLongest() { longest_ = 0; }
    double LongestMs() const { return longest_; }

private:
    QTimer beat_;
    QElapsedTimer clock_;
    qint64 from_ = 0;
    qint64 last_ = -1;
    double longest_ = 0;
};

// Runs the event loop (waiting between turns) until the session has no re-encryption running
// and none is left to start, no key rounds run, and `done` (when given) holds.
inline void Settle(CardSession& session, const std::function<bool()>& done = {})
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    int quiet = 0;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        quiet = session.ReencryptionRunning() || session.Busy() || (done && !done()) ? 0 : quiet + 1;
        if (quiet >= 20)
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// Replaces the card's records by `entries` records spread over the groups, all with the same
// password and with strength values spread over 0 to 99.
inline void AddEntries(CardSession& session, int entries)
{
    CardModel& card = session.Card();
    card.records.clear();
    if (card.groups.nodes.size() < 2)
        card.groups = GroupModel::NewCard();
    const QString password = session.Keys().EncryptPassword(AsBytes(std::string_view("benchmark-pw")));
    card.records.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        const int group = 1 + i % 13 % (static_cast<int>(card.groups.nodes.size()) - 1);
        EntryRecord r;
        r.GroupTag = QStringLiteral(" ");
        r.SetFields({QStringLiteral("Entry %1").arg(i), QStringLiteral("https://site%1.example").arg(i),
                     QStringLiteral("user%1").arg(i), password, QStringLiteral("Word%1").arg(i),
                     QString::number(group), card.groups.nodes.at(group).text, QStringLiteral("01/03/2024 10.11.12"),
                     QString::number(i * 37 % 100), QString::number(group - 1), QStringLiteral("MEDIA"),
                     QStringLiteral("Dizionario Italiano"), QStringLiteral("7.75"), QStringLiteral("0"),
                     QStringLiteral("01/0%1/2025 10.00.00").arg(1 + i % 9), QStringLiteral("----"), QString(),
                     i % 5 ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("----"), QStringLiteral("----")});
        card.records.append(std::move(r));
    }
    card.groups.RebuildListIndex(card.records);
}

} // namespace bench

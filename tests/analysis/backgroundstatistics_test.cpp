// The statistics made on the worker: the caller never waits for it, a cancelled fill calls
// nothing back, and a finished one hands over what a fill on the caller's thread makes.

#include "analysis/backgroundstatistics.h"
#include "card/sessionkeys.h"
#include "crypto/tlbrijndael.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string_view>
#include <thread>

namespace {

// A card of test entries, made with three CBC ciphers with 256-bit keys and session keys built
// from a fixed secret.
struct Card {
    TLbRijndael Rin1{cmCBC, ks256}, Rinpas{cmCBC, ks256}, Lbrd{cmCBC, ks256};
    SessionKeys keys{{Rin1, Rinpas, Lbrd}, AsBytes(std::string_view("test secret"))};
    QList<EntryRecord> records;

    explicit Card(int entries)
    {
        // EXPECT_TRUE lets the test go on when making the session keys fails, so the later checks
        // still report.
        EXPECT_TRUE(keys.MakeSessionPassphrase() && keys.MakeSessionKey());
        for (int i = 0; i < entries; ++i) {
            // Every field starts as "----". Each entry then gets a password of 1 to 7 'p' bytes
            // (entry 9 has 3), a strength of i * 37 % 100 (entry 3 has 11) and its own substitute
            // word.
            QStringList fields(EntryRecord::kFieldCount, QStringLiteral("----"));
            fields[Password] = keys.EncryptPassword(AsBytes(QByteArray(1 + i % 7, 'p')));
            fields[StrengthValue] = QString::number(i * 37 % 100);
            fields[SubstituteWord] = QStringLiteral("sost-%1").arg(i);
            EntryRecord r;
            r.SetFields(fields);
            records.append(std::move(r));
        }
    }
};

// Holds the shared worker busy so the fills cannot run, then checks that Cancel and a destructor
// return at once and that neither fill ever calls back.
TEST(BackgroundStatistics, ACancelNeverWaitsForTheWorkerAndCallsNothingBack)
{
    const Card card(5000);
    std::atomic<int> calls{0};
    // The worker held busy by a task of the test; were a cancel to wait for the worker, the
    // watchdog would let it go after a minute and the check below would find it free.
    std::promise<void> gate;
    std::atomic<bool> gateOpen{false};
    // exchange lets only the first caller, test or watchdog, set the promise, since a promise can
    // be set only once.
    const auto open = [&] {
        if (!gateOpen.exchange(true))
            gate.set_value();
    };
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> holding;
    std::atomic<bool> workerHeld{false};
    // The posted task signals through holding once it runs, then blocks until the gate opens,
    // keeping workerHeld true meanwhile.
    BackgroundStatistics::Post([opened, &holding, &workerHeld] {
        workerHeld = true;
        holding.set_value();
        opened.wait();
        workerHeld = false;
    });
    // Waiting here ensures the worker is already held before any fill starts.
    holding.get_future().wait();
    std::thread watchdog([&] {
        if (opened.wait_for(std::chrono::seconds(60)) == std::future_status::timeout)
            open();
    });
    {
        BackgroundStatistics fill;
        // Started while the worker is busy, the fill can only be queued, so it is running, not
        // finished, and has nothing to take.
        fill.Start(card.records, card.keys.ClearSessionKey(), card.Lbrd, [&] { ++calls; });
        EXPECT_TRUE(fill.Running());
        EXPECT_FALSE(fill.Finished());
        EXPECT_EQ(fill.Take(), nullptr) << "nothing is made yet, and Take does not wait for it";
        fill.Cancel();
        EXPECT_FALSE(fill.Running());
        // A second fill, cancelled by its object's end.
        BackgroundStatistics other;
        other.Start(card.records, card.keys.ClearSessionKey(), card.Lbrd, [&] { ++calls; });
    }
    // This is checked before the gate opens: had a cancel waited, the watchdog would have had to
    // release the worker first.
    EXPECT_TRUE(workerHeld) << "a cancel waited for the worker";
    open();
    watchdog.join();
    // WaitIdle lets the queued fills drain before the calls are counted, so a late call back would
    // be caught.
    BackgroundStatistics::WaitIdle();
    EXPECT_EQ(calls, 0) << "a cancelled fill called back";
}

// A fill on the worker must match BackgroundStatistics::Make run on this thread with the same
// records, key and cipher.
TEST(BackgroundStatistics, AFinishedFillHandsOverWhatTheCallersThreadWouldMake)
{
    const Card card(3000);
    const std::unique_ptr<SafetyStatistics> here =
        BackgroundStatistics::Make(card.records, card.keys.ClearSessionKey(), card.Lbrd);
    ASSERT_NE(here, nullptr);

    BackgroundStatistics fill;
    std::promise<void> done;
    fill.Start(card.records, card.keys.ClearSessionKey(), card.Lbrd, [&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "waited for the worker's call";
    EXPECT_TRUE(fill.Finished());
    const std::unique_ptr<SafetyStatistics> made = fill.Take();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(fill.Running());
    EXPECT_EQ(made->Count(), here->Count());
    EXPECT_EQ(std::tie(made->poor, made->good, made->excellent, made->lowest, made->highest),
              std::tie(here->poor, here->good, here->excellent, here->lowest, here->highest));
    // Rows are sampled at both ends and in the middle of the 3000.
    for (int row : {0, 1, 1500, 2999}) {
        EXPECT_EQ(made->Rows()[row].record, here->Rows()[row].record);
        EXPECT_EQ(made->Rows()[row].length, here->Rows()[row].length);
        EXPECT_EQ(made->ClearPassword(row), here->ClearPassword(row));
    }
}

TEST(BackgroundStatistics, AStopAskedForEndsTheMaking)
{
    const Card card(10);
    // A stop already asked for ends both ways of making: Make returns null, and a directly built
    // SafetyStatistics reports Stopped.
    const std::atomic<bool> stop{true};
    EXPECT_EQ(BackgroundStatistics::Make(card.records, card.keys.ClearSessionKey(), card.Lbrd, &stop), nullptr);
    const SafetyStatistics stopped(card.records, {}, &stop);
    EXPECT_TRUE(stopped.Stopped());
}

} // namespace

#pragma once

#include "analysis/safetystatistics.h"
#include "card/entryrecord.h"
#include "crypto/securebytes.h"

#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TLbRijndael;

// The safety statistics of a card made on a worker thread, so that the window showing them
// opens at once however large the card is. The worker reads a copy of the records taken when
// it starts (records share their text, which never changes, so the copy costs nothing and the
// live card may change meanwhile) and decrypts their passwords with a cipher instance of its own,
// keyed with the clear session key of that moment.
//
// The calling thread never waits for the worker: Take only takes a result that is there, and
// Cancel only asks the worker to stop. The worker (one thread for every window, started at the
// first use and joined when the program ends) then stops soon, frees its copy of the records
// and whatever it had made itself, and calls nothing back.
class BackgroundStatistics {
public:
    BackgroundStatistics() = default;
    BackgroundStatistics(const BackgroundStatistics&) = delete;
    BackgroundStatistics& operator=(const BackgroundStatistics&) = delete;
    ~BackgroundStatistics() { Cancel(); }

    // The statistics of records whose passwords are under sessionKey (nothing: none decrypts),
    // decrypted with a cipher like `like` (its mode and key size) keyed here; null when a stop
    // asked for ended it early. The same work the worker does, for a caller that waits for it.
    static std::unique_ptr<SafetyStatistics> Make(const QList<EntryRecord>& records,
                                                  const std::optional<SecureBytes>& sessionKey,
                                                  const TLbRijndael& like, const std::atomic<bool>* stop = nullptr);

    // Starts Make on the worker (cancelling one still running); `done` is called on the worker
    // once the result is there, unless Cancel came first (it may only post to the starting
    // thread). The key is wiped once the cipher is keyed.
    void Start(const QList<EntryRecord>& records, std::optional<SecureBytes> sessionKey, const TLbRijndael& like,
               std::function<void()> done);
    // From Start until Take or Cancel.
    bool Running() const { return job_ != nullptr; }
    // The worker has made the result (it waits for Take).
    bool Finished() const;
    // Hands over the result once it is there (rethrows what the worker threw); null before.
    std::unique_ptr<SafetyStatistics> Take();
    // Asks the worker to stop and drops whatever it made; returns at once.
    void Cancel();

    // Lets statistics go on the worker: a large card's rows and texts are many megabytes, whose
    // release would hold the calling thread.
    static void Release(std::unique_ptr<SafetyStatistics> statistics);
    // Runs `task` on the worker after what it was given before.
    static void Post(std::function<void()> task);
    // Waits until the worker has done everything it was given (benchmarks and tests only:
    // a window never waits for it).
    static void WaitIdle();

private:
    struct Job;
    std::shared_ptr<Job> job_;
};

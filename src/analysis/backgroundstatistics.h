#pragma once

#include "analysis/safetystatistics.h"
#include "card/entryrecord.h"
#include "crypto/securebytes.h"

#include <QList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class TLbRijndael;

// The safety statistics of a card made on a worker thread, so that the window showing them
// opens at once however large the card is. The worker reads a copy of the records taken when
// it starts (records share their text, which never changes, so the copy costs nothing and the
// live card may change meanwhile) and decrypts their passwords with a cipher instance of its own,
// keyed with the clear session key of that moment; it lets the copy go itself, so that a large
// card's records never end on the starting thread.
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

    // Starts Make on a worker; `done` is called on the worker once it has finished (it may only
    // post to the starting thread). The key is wiped once the cipher is keyed. Only one runs at
    // a time: Take or Cancel first.
    void Start(const QList<EntryRecord>& records, std::optional<SecureBytes> sessionKey, const TLbRijndael& like,
               std::function<void()> done);
    // From Start until Take or Cancel.
    bool Running() const { return worker_.joinable(); }
    // The worker has finished (its result waits for Take).
    bool Finished() const { return finished_.load(); }
    // Waits for the worker and hands over what it made (rethrows what it threw).
    std::unique_ptr<SafetyStatistics> Take();
    // Asks the worker to stop, waits for it (at most a moment) and drops whatever it made.
    void Cancel();

private:
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::unique_ptr<SafetyStatistics> made_;
    std::exception_ptr failure_;
};

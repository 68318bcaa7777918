#pragma once

#include "card/entryrecord.h"
#include "card/sessionkeys.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// A re-encryption of every password on a worker thread, so that a click never waits for it.
// The worker only turns bytes into bytes: it reads a copy of the records taken when it starts
// (records share their text, which never changes, so the copy costs nothing and the live card
// may change meanwhile), decrypts and encrypts with a cipher instance of its own under the
// clear keys it is given, and lays the records with their new passwords in blocks of their
// own. The starting thread takes the result once the worker is done and decides whether it
// still fits the card; nothing else is touched.
class BackgroundReencryption {
public:
    struct Outcome {
        ReencryptResult result;
        QList<EntryRecord> before;   // the records as they were when it started
        QList<EntryRecord> after;    // the same records, each password under the new key
        QString wrappedKeyBefore;    // the session key they were under
        QString wrappedKeyAfter;     // the new session key
        Outcome() = default;
        Outcome(Outcome&&) = default;
        Outcome& operator=(Outcome&&) = default;
        ~Outcome()
        {
            SecureWipe(wrappedKeyBefore);
            SecureWipe(wrappedKeyAfter);
        }
    };

    BackgroundReencryption() = default;
    BackgroundReencryption(const BackgroundReencryption&) = delete;
    BackgroundReencryption& operator=(const BackgroundReencryption&) = delete;
    ~BackgroundReencryption()
    {
        Cancel();
        JoinRelease();
    }

    // Starts on a copy of records, under keys (made on the calling thread); `done` is called on
    // the worker once it has finished (it may only post to the starting thread). Only one runs
    // at a time: call Take or Cancel first.
    void Start(const QList<EntryRecord>& records, const QString& wrappedKeyBefore, SessionKeys::RenewalKeys keys,
               std::function<void()> done);
    // True from Start until Take or Cancel.
    bool Running() const { return worker_.joinable(); }
    // True once the worker has made its result (Take then waits no longer), or when none runs.
    bool Finished() const { return !Running() || finished_.load(std::memory_order_acquire); }
    // Waits for the worker and hands over what it made.
    Outcome Take();
    // Asks the worker to stop, waits for it and drops whatever it made.
    void Cancel();
    // Lets records go on a thread of their own: freeing a large card's records and their text
    // blocks (a page release each) would hold the caller's thread for tens of milliseconds.
    // The records must be held by nothing else the caller's thread may touch meanwhile.
    void Release(QList<EntryRecord>&& records);

private:
    void JoinRelease();

    std::thread worker_;
    std::thread releaser_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    Outcome outcome_;
};

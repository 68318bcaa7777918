#include "card/backgroundreencryption.h"

#include "crypto/tlbrijndael.h"
#include "foundation/threadpriority.h"


void BackgroundReencryption::Start(const QList<EntryRecord>& records, const QString& wrappedKeyBefore,
                                   SessionKeys::RenewalKeys keys, std::function<void()> done)
{
    Cancel();
    stop_.store(false, std::memory_order_relaxed);
    finished_.store(false, std::memory_order_relaxed);
    outcome_ = Outcome();
    outcome_.before = records;
    outcome_.wrappedKeyBefore = wrappedKeyBefore;
    outcome_.wrappedKeyAfter = keys.wrappedNewKey;
    // The thread's start orders everything above before the worker's first step; Take's join
    // orders the worker's writes before the caller reads them.
    worker_ = std::thread([this, keys = std::move(keys), done = std::move(done)]() mutable {
        {
            const QList<EntryRecord>& before = outcome_.before;
            TLbRijndael cipher(cmCBC, ks256);
            SessionKeyRenewal renewal;
            outcome_.result = SessionKeys::RenewPasswords(before, keys.oldKey, keys.newKey, cipher, renewal, &stop_);
            if (outcome_.result.ok) {
                outcome_.after = SessionKeys::RecordsWithPasswords(before, renewal, &stop_);
                if (outcome_.after.size() != before.size()) {
                    outcome_.result.ok = false;
                    outcome_.result.error = QStringLiteral("Stopped");
                }
            }
            SecureWipe(renewal.passwordText);
        }
        // What the run made for itself (the passwords' text of a whole card, tens of megabytes
        // at a large one) and the keys are let go here, before the result is announced: Take
        // joins this thread, and would otherwise wait on the caller's thread for the release.
        keys = SessionKeys::RenewalKeys();
        finished_.store(true, std::memory_order_release);
        if (done)
            done();
    });
}

BackgroundReencryption::Outcome BackgroundReencryption::Take()
{
    if (worker_.joinable())
        worker_.join();
    Outcome taken = std::move(outcome_);
    outcome_ = Outcome();
    return taken;
}

void BackgroundReencryption::Cancel()
{
    stop_.store(true, std::memory_order_relaxed);
    (void)Take();
}

void BackgroundReencryption::Release(QList<EntryRecord>&& records)
{
    // The caller never waits for an earlier release still freeing its records: the new one
    // waits for it instead, so joining the last one joins them all.
    releaser_ = std::thread([old = std::move(records), previous = std::move(releaser_)]() mutable {
        ThreadPriority::Background();
        if (previous.joinable())
            previous.join();
        old = QList<EntryRecord>();
    });
}

void BackgroundReencryption::JoinRelease()
{
    if (releaser_.joinable())
        releaser_.join();
}

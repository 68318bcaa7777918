#include "analysis/backgroundstatistics.h"

#include "card/clearpasswords.h"
#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"

std::unique_ptr<SafetyStatistics> BackgroundStatistics::Make(const QList<EntryRecord>& records,
                                                             const std::optional<SecureBytes>& sessionKey,
                                                             const TLbRijndael& like, const std::atomic<bool>* stop)
{
    TLbRijndael cipher(like.CipherMode(), like.KeySize());
    bool keyed = sessionKey.has_value();
    if (keyed) {
        try {
            cipher.KeyFromPassphrase(*sessionKey);
        } catch (const CryptoError&) {
            keyed = false;
        }
    }
    bool complete = true;
    auto made = std::make_unique<SafetyStatistics>(records, [&](const SessionKeys::ClearVisitor& visit) {
        complete = VisitClearPasswordsWith(records, keyed ? &cipher : nullptr, visit, stop);
    });
    cipher.WipeKey();
    if (!complete)
        return nullptr;
    return made;
}

void BackgroundStatistics::Start(const QList<EntryRecord>& records, std::optional<SecureBytes> sessionKey,
                                 const TLbRijndael& like, std::function<void()> done)
{
    Cancel();
    stop_ = false;
    finished_ = false;
    worker_ = std::thread([this, records = QList<EntryRecord>(records), key = std::move(sessionKey), mode = like.CipherMode(),
                           size = like.KeySize(), done = std::move(done)]() mutable {
        try {
            std::unique_ptr<SafetyStatistics> made = Make(records, key, TLbRijndael(mode, size), &stop_);
            if (!stop_)
                made_ = std::move(made);
        } catch (...) {
            failure_ = std::current_exception();
        }
        key.reset(); // wiped memory
        records = {};
        finished_ = true;
        if (done)
            done();
    });
}

std::unique_ptr<SafetyStatistics> BackgroundStatistics::Take()
{
    if (worker_.joinable())
        worker_.join();
    finished_ = false;
    if (std::exception_ptr failure = std::exchange(failure_, nullptr))
        std::rethrow_exception(failure);
    return std::move(made_);
}

void BackgroundStatistics::Cancel()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
    finished_ = false;
    failure_ = nullptr;
    made_.reset();
}

#include "analysis/backgroundstatistics.h"

#include "card/clearpasswords.h"
#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"
#include "foundation/threadpriority.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// One thread that runs the statistics' work in the order it is given: fills, and the release
// of what a window lets go. Started at the first task; at the program's end it finishes what it
// holds and is joined (a cancelled fill stops at its next look at the stop request).
class StatisticsWorker {
public:
    static StatisticsWorker& Instance()
    {
        static StatisticsWorker worker;
        return worker;
    }

    void Post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
            if (!thread_.joinable())
                thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
    }

    ~StatisticsWorker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

private:
    StatisticsWorker() = default;

    void Run()
    {
        ThreadPriority::Background();
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
            if (tasks_.empty())
                return; // asked to end, and nothing is left
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            busy_ = true;
            lock.unlock();
            task();
            task = nullptr; // what the task held goes here, on this thread
            lock.lock();
            busy_ = false;
            if (tasks_.empty())
                idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace

// What a fill and the window that started it share. The window lets go of its share at Take or
// Cancel; the worker's share goes when the fill ends.
struct BackgroundStatistics::Job {
    std::atomic<bool> stop{false};
    std::mutex mutex; // guards everything below
    std::function<void()> done; // emptied by Cancel: nothing is called back after it
    bool finished = false;
    std::unique_ptr<SafetyStatistics> made;
    std::exception_ptr failure;
};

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
    auto made = std::make_unique<SafetyStatistics>(
        records,
        [&](const SessionKeys::ClearVisitor& visit) {
            complete = VisitClearPasswordsWith(records, keyed ? &cipher : nullptr, visit, stop);
        },
        stop);
    cipher.WipeKey();
    if (!complete || made->Stopped())
        return nullptr;
    return made;
}

void BackgroundStatistics::Start(const QList<EntryRecord>& records, std::optional<SecureBytes> sessionKey,
                                 const TLbRijndael& like, std::function<void()> done)
{
    Cancel();
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    job_ = job;
    // The copy and the key travel in a block of their own, which the worker empties itself.
    struct Input {
        QList<EntryRecord> records;
        std::optional<SecureBytes> key;
    };
    auto input = std::make_shared<Input>(Input{records, std::move(sessionKey)});
    Post([job, input, mode = like.CipherMode(), size = like.KeySize()] {
        std::unique_ptr<SafetyStatistics> made;
        std::exception_ptr failure;
        if (!job->stop.load()) {
            try {
                made = Make(input->records, input->key, TLbRijndael(mode, size), &job->stop);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        input->key.reset(); // wiped memory
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            if (job->done) { // not cancelled: the window waits for it
                job->made = std::move(made);
                job->failure = failure;
                job->finished = true;
                job->done();
            }
        }
        // Cancelled: what was made goes here. Either way the copy of the records goes here too
        // (the last holder of a card's old records once the card has changed meanwhile).
        made.reset();
        input->records = {};
    });
}

bool BackgroundStatistics::Finished() const
{
    if (!job_)
        return false;
    std::lock_guard<std::mutex> lock(job_->mutex);
    return job_->finished;
}

std::unique_ptr<SafetyStatistics> BackgroundStatistics::Take()
{
    if (!job_)
        return nullptr;
    std::unique_ptr<SafetyStatistics> made;
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(job_->mutex);
        if (!job_->finished)
            return nullptr;
        made = std::move(job_->made);
        failure = std::exchange(job_->failure, nullptr);
    }
    job_.reset();
    if (failure)
        std::rethrow_exception(failure);
    return made;
}

void BackgroundStatistics::Cancel()
{
    if (!job_)
        return;
    job_->stop.store(true);
    std::unique_ptr<SafetyStatistics> untaken;
    {
        std::lock_guard<std::mutex> lock(job_->mutex);
        job_->done = nullptr;
        untaken = std::move(job_->made);
        job_->failure = nullptr;
    }
    job_.reset();
    Release(std::move(untaken));
}

void BackgroundStatistics::Release(std::unique_ptr<SafetyStatistics> statistics)
{
    if (!statistics)
        return;
    std::shared_ptr<SafetyStatistics> held(std::move(statistics));
    Post([held]() mutable { held.reset(); });
}

void BackgroundStatistics::Post(std::function<void()> task)
{
    StatisticsWorker::Instance().Post(std::move(task));
}

void BackgroundStatistics::WaitIdle()
{
    StatisticsWorker::Instance().WaitIdle();
}

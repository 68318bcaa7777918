/*
 * Forwards each fetch to a fetcher made by the network module, which is loaded and resolved only
 * at the first fetch; if that fails, every fetch gets an empty Result at once. Two process-wide
 * values, shared by all instances, count fetches still running and record any that ended with
 * status 0, which LookupMayBeRunning reads.
 */
#include "app/ui/modulewebfetcher.h"

#include <atomic>

namespace {

std::atomic<int> g_unfinished{0};
std::atomic<bool> g_unanswered{false};

} // namespace

ModuleWebFetcher::ModuleWebFetcher(const QString& modulePath) : library_(modulePath)
{
    // Qt Network keeps threads of its own: the module stays loaded for the program's life.
    library_.setLoadHints(QLibrary::PreventUnloadHint);
}

ModuleWebFetcher::~ModuleWebFetcher() = default;

void ModuleWebFetcher::Fetch(const QUrl& url, qint64 maxBytes, int timeoutMs, Done done)
{
    if (!tried_) {
        tried_ = true;
        using Create = WebFetcher* (*)();
        if (library_.load()) {
            if (auto create = reinterpret_cast<Create>(library_.resolve("NorvellaCreateWebFetcher")))
                fetcher_.reset(create());
        }
    }
    if (!fetcher_) {
        done(Result{});
        return;
    }
    // Counted before the call, so a fetcher that answers at once still brings the count back to
    // zero.
    ++g_unfinished;
    fetcher_->Fetch(url, maxBytes, timeoutMs, [done = std::move(done)](const Result& result) {
        --g_unfinished;
        // The flag is never cleared, so one unanswered fetch keeps LookupMayBeRunning true for the
        // rest of the process.
        if (result.status == 0)
            g_unanswered = true;
        done(result);
    });
}

bool ModuleWebFetcher::LookupMayBeRunning()
{
    return g_unanswered || g_unfinished > 0;
}

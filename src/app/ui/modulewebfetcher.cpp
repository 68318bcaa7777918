#include "app/ui/modulewebfetcher.h"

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
    if (fetcher_)
        fetcher_->Fetch(url, maxBytes, timeoutMs, std::move(done));
    else
        done(Result{});
}

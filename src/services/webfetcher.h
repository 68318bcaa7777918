#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>

// Fetches small files from the web without holding up the window: the answer comes later,
// on the thread that asked, through the callback.
class WebFetcher {
public:
    struct Result {
        bool ok = false;   // a whole answer with status 200 arrived in time
        int status = 0;    // the HTTP status (0: no answer)
        QByteArray body;   // at most maxBytes of it
    };
    using Done = std::function<void(const Result&)>;

    virtual ~WebFetcher() = default;
    // Fetches url; done is called exactly once. A body over maxBytes or an answer that takes
    // longer than timeoutMs in all counts as a failure.
    virtual void Fetch(const QUrl& url, qint64 maxBytes, int timeoutMs, Done done) = 0;
};

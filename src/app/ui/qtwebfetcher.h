#pragma once

#include "services/webfetcher.h"

#include <memory>

class QNetworkAccessManager;

// The web fetcher on Qt Network; lives in the network module ("NorvellaNet.so"), so the
// network libraries are loaded only when the program first goes on line, after its window is up.
class QtWebFetcher : public WebFetcher {
public:
    QtWebFetcher();
    ~QtWebFetcher() override;
    void Fetch(const QUrl& url, qint64 maxBytes, int timeoutMs, Done done) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};

#pragma once

#include "services/webfetcher.h"

#include <QLibrary>

#include <memory>

// The program's web fetcher: the real one lives in the network module beside the program
// ("NorvellaNet.so"), loaded at the first fetch. Without the module every fetch fails, as
// without a connection.
class ModuleWebFetcher : public WebFetcher {
public:
    explicit ModuleWebFetcher(const QString& modulePath);
    ~ModuleWebFetcher() override;
    void Fetch(const QUrl& url, qint64 maxBytes, int timeoutMs, Done done) override;

    static QString ModuleFileName() { return QStringLiteral("NorvellaNet.so"); }

    // True once a fetch of this process ended with no answer from the server, or has not
    // ended: the host-name lookup behind it may still be running on a thread of Qt Network,
    // which the end of the process would wait for until the lookup gives up (seconds, with a
    // slow or unreachable name server).
    static bool LookupMayBeRunning();

private:
    QLibrary library_;
    std::unique_ptr<WebFetcher> fetcher_;
    bool tried_ = false;
};

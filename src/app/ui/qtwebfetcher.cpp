/*
 * Fetches a URL with a GET through the fetcher's own network manager and calls done once with a
 * Result. Three handlers end the fetch: a timer for the time limit, readyRead for an oversized
 * body, and finished for completion.
 */
#include "app/ui/qtwebfetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

QtWebFetcher::QtWebFetcher() : manager_(std::make_unique<QNetworkAccessManager>()) {}

QtWebFetcher::~QtWebFetcher() = default;

void QtWebFetcher::Fetch(const QUrl& url, qint64 maxBytes, int timeoutMs, Done done)
{
    QNetworkRequest request(url);
    // Redirects only to addresses at least as safe (never from https to http).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = manager_->get(request);
    // This flag is shared by all three handlers, so only the first call to answer counts.
    auto finished = std::make_shared<bool>(false);
    auto answer = [reply, done, finished, maxBytes](bool ok) {
        if (*finished)
            return;
        *finished = true;
        Result r;
        // The status is 0 when no HTTP status came, for example on a timeout before any headers.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (ok && reply->error() == QNetworkReply::NoError && r.status == 200) {
            // One byte past the limit is read so that excess shows: with maxBytes 100, reading 101
            // bytes leaves ok false.
            r.body = reply->read(maxBytes + 1);
            r.ok = r.body.size() <= maxBytes;
        }
        if (!r.ok)
            r.body.clear();
        // Abort stops a transfer still running after a timeout or an oversize. The timer and the
        // connections use reply as their context, so they go with it.
        reply->abort();
        reply->deleteLater();
        done(r);
    };
    // The whole answer within the time limit, and never more bytes than asked for.
    QTimer::singleShot(timeoutMs, reply, [answer] { answer(false); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, answer] {
        if (reply->bytesAvailable() > maxBytes)
            answer(false);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [answer] { answer(true); });
}

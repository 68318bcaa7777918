#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A loopback HTTP/1.1 server for the update program's tests: answers GET requests from a table
// of paths; unknown paths get 404. One request per connection.
class TestHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    enum class Mode {
        Complete,    // status line, Content-Length, whole body
        Truncated,   // announces the whole body, sends half of it and closes
        Stalled,     // announces the whole body, sends half of it and then nothing
        Endless,     // no length: the body, then filler bytes for as long as the client reads
        Trickle,     // announces the whole body and sends one byte of it every 50 ms
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Complete;
    };

    TestHttpServer();

    void Set(const QString& path, const QByteArray& body, Mode mode = Mode::Complete);
    void SetStatus(const QString& path, int status, const QByteArray& body = {});
    void Remove(const QString& path);

    QUrl BaseUrl() const;
    QStringList RequestedPaths() const { return m_requested; }
    // Bytes of bodies written to clients so far.
    qint64 BodyBytesSent() const { return m_bodyBytesSent; }

private:
    void OnNewConnection();

    QHash<QString, Response> m_responses;
    QStringList m_requested;
    qint64 m_bodyBytesSent = 0;
};

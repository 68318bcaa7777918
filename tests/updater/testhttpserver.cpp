/*
 * Serves canned HTTP answers on a loopback port chosen by the system. Set and SetStatus fill a
 * path-to-response table, and OnNewConnection consults it once per connection: it buffers bytes
 * until the request head ends, takes the path from the request line, logs it, and writes a status
 * line, headers and a body shaped by the response's Mode. Unknown paths get 404. The body byte
 * counter grows as bytes are handed to the socket, so it also counts bytes still queued there.
 */
#include "testhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

TestHttpServer::TestHttpServer()
{
    connect(this, &QTcpServer::newConnection, this, &TestHttpServer::OnNewConnection);
    // Port 0 lets the system pick a free port, and BaseUrl reads it back through serverPort.
    listen(QHostAddress::LocalHost, 0);
}

void TestHttpServer::Set(const QString& path, const QByteArray& body, Mode mode)
{
    // Replaces any earlier answer for the same path, so a test can change what a path returns
    // between windows.
    m_responses[path] = Response{200, body, mode};
}

void TestHttpServer::SetStatus(const QString& path, int status, const QByteArray& body)
{
    m_responses[path] = Response{status, body, Mode::Complete};
}

void TestHttpServer::Remove(const QString& path)
{
    m_responses.remove(path);
}

QUrl TestHttpServer::BaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort()));
}

void TestHttpServer::OnNewConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        // Shared, so every run of the readyRead lambda below appends to the same buffer for this
        // connection.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request head can arrive over several reads; nothing is answered until the blank
            // line that ends it.
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            // "GET /x HTTP/1.1" splits into three parts and the path is the second; a line with
            // fewer parts yields an empty path, which is still logged and answered with 404.
            const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
            m_requested << path;
            Response response{404, QByteArrayLiteral("not found"), Mode::Complete};
            if (m_responses.contains(path))
                response = m_responses.value(path);
            // The reason phrase is always "X"; clients act on the number alone.
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
            head += "Content-Type: application/octet-stream\r\n";
            // Endless omits the length, so the client can only read on until the connection goes.
            if (response.mode != Mode::Endless)
                head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head);
            switch (response.mode) {
            case Mode::Complete:
                socket->write(response.body);
                socket->disconnectFromHost();
                break;
            case Mode::Truncated:
                // Half rounds down: a 5-byte body sends 2 bytes while Content-Length still
                // announces 5, and then the connection closes.
                socket->write(response.body.left(response.body.size() / 2));
                socket->disconnectFromHost();
                break;
            case Mode::Stalled:
                socket->write(response.body.left(response.body.size() / 2));
                // No disconnect follows: the connection stays open with the rest of the body owed,
                // so only the client's timeout can end the transfer.
                socket->flush();
                break;
            case Mode::Endless: {
                socket->write(response.body);
                // More whenever the socket has drained, until the client goes away.
                const QByteArray filler(64 * 1024, 'x');
                auto more = [this, socket, filler] {
                    // Tops up only while less than 256 KiB is queued, so each bytesWritten adds at
                    // most one more 64 KiB block and memory stays bounded while the client keeps
                    // reading.
                    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024) {
                        socket->write(filler);
                        m_bodyBytesSent += filler.size();
                    }
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
                break;
            }
            case Mode::Trickle: {
                // Parented to the socket, so the timer is deleted along with it.
                auto* timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                connect(timer, &QTimer::timeout, socket, [this, socket, body = response.body, sent, timer] {
                    if (*sent >= body.size()) {
                        timer->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    // One byte per tick; the tick after the last byte stops the timer and
                    // disconnects, so a body of n bytes takes n+1 ticks of 50 ms.
                    socket->write(body.mid((*sent)++, 1));
                    ++m_bodyBytesSent;
                });
                timer->start(50);
                break;
            }
            }
            // Complete and Truncated add what they wrote above; Endless adds each filler block and
            // Trickle each byte inside their own callbacks.
            if (response.mode == Mode::Complete || response.mode == Mode::Truncated)
                m_bodyBytesSent += response.mode == Mode::Complete ? response.body.size() : response.body.size() / 2;
        });
    }
}

/*
 * Drives the typing-target program as a child process over a one-line-per-command protocol. Start
 * launches it on the xcb platform and waits for its "ready" line; Ask writes one command and
 * blocks for one reply line, and Text, Clear, Stall and WaitForText are built on it. Stop sends
 * "quit" and kills the process if it does not end. Ask returns an empty array whenever the process
 * is not running, which Text turns into a null string.
 */
#include "targetwindow.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

TargetWindow::~TargetWindow()
{
    Stop();
}

bool TargetWindow::Start(const QString& title)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xcb puts the window on the X display whatever platform the inherited environment names.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process_.setProcessEnvironment(env);
    // The child's standard error goes straight to ours, so readLine only ever sees protocol lines.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(NORVELLA_AUTOTYPE_TARGET), {title});
    if (!process_.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        // A line already buffered is read without waiting; any line other than "ready" is consumed
        // and skipped.
        if (process_.canReadLine() || process_.waitForReadyRead(200)) {
            if (process_.readLine().trimmed() == "ready")
                return true;
        }
        // Ends the wait as soon as the program has exited instead of sitting out the 30 seconds.
        if (process_.state() != QProcess::Running)
            return false;
    }
    return false;
}

void TargetWindow::Stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write("quit\n");
    // The kill comes only after three seconds without an exit.
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QByteArray TargetWindow::Ask(const QByteArray& command)
{
    if (process_.state() != QProcess::Running)
        return {};
    process_.write(command + '\n');
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        // waitForReadyRead can deliver part of a line, so canReadLine is checked again and the
        // loop goes on until a whole line arrives or 20 seconds pass.
        if (process_.canReadLine() || process_.waitForReadyRead(100)) {
            if (process_.canReadLine())
                return process_.readLine().trimmed();
        }
    }
    return {};
}

QString TargetWindow::Text()
{
    const QByteArray reply = Ask("text");
    if (!reply.startsWith("text"))
        return {};
    // mid(5) skips "text" and the space after it.
    return QString::fromUtf8(QByteArray::fromBase64(reply.mid(5)));
}

bool TargetWindow::Clear()
{
    return Ask("clear") == "ok";
}

bool TargetWindow::Stall()
{
    return Ask("stall") == "ok";
}

QString TargetWindow::WaitForText(const QString& expected, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QString text = Text();
    // Each poll is one round trip through Ask, five milliseconds apart.
    while (text != expected && timer.elapsed() < timeoutMs) {
        QThread::msleep(5);
        text = Text();
    }
    return text;
}

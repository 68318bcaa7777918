#pragma once

#include <QProcess>
#include <QString>

// The typing target: a separate Qt program on the X display (xcb) with one line edit.
class TargetWindow {
public:
    ~TargetWindow();
    // Starts the program with the window title; false when it did not report ready in time.
    bool Start(const QString& title);
    void Stop();
    // The line edit's text; a null string when the program did not answer.
    QString Text();
    bool Clear();
    // Makes the program handle no event for half a second from now.
    bool Stall();
    // Waits until the text equals expected and returns the last text; the bound only ends a wait
    // that would never see it (a loaded machine may take seconds).
    QString WaitForText(const QString& expected, int timeoutMs = 30000);

private:
    QByteArray Ask(const QByteArray& command);
    QProcess process_;
};

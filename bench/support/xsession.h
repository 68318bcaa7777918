#pragma once
// An X display for the benchmarks that measure on a real X server: an Xvfb they start on a
// display number of their own with a window manager, for the time of the benchmark, and the
// name of the window manager that runs on a display.

#include "benchsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The name the window manager on the display gives itself (_NET_WM_NAME of the window that
// _NET_SUPPORTING_WM_CHECK names), or "none".
inline QString WindowManagerName(const QString& display)
{
    auto prop = [&](const QStringList& args) {
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), args);
        return xprop.waitForFinished(5000) ? QString::fromLocal8Bit(xprop.readAllStandardOutput()) : QString();
    };
    const QString check = prop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    const qsizetype hash = check.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return QStringLiteral("none");
    const QString id = check.mid(hash + 1).trimmed();
    const QString name = prop({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")});
    const qsizetype quote = name.indexOf(QLatin1Char('"'));
    return quote < 0 ? QStringLiteral("unnamed (window %1)").arg(id) : name.mid(quote + 1).chopped(2);
}

// An Xvfb on display (1280x1024x24) with a window manager, for the time of the benchmark.
class XSession {
public:
    bool Start(const QString& display, const QString& wm)
    {
        // A display number in use would be answered by the other server, not by this one.
        const QString number = display.mid(1);
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
            || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
            std::fprintf(stderr, "display %s is in use: give a free one\n", qPrintable(display));
            return false;
        }
        server_.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        if (!server_.waitForStarted(5000))
            return false;
        if (!WaitFor([&] { return Reachable(display); }))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        manager_.setProcessEnvironment(env);
        const QStringList words = QProcess::splitCommand(wm);
        manager_.start(words.value(0), words.mid(1));
        if (!manager_.waitForStarted(5000))
            return false;
        return WaitFor([&] { return WindowManagerName(display) != QStringLiteral("none"); })
            && manager_.state() == QProcess::Running;
    }
    // Takes "--xvfb=:N" and "--wm=COMMAND" out of argv; with --xvfb starts the session on :N with
    // that window manager (defaultWm without --wm) and points DISPLAY at it. False, with a
    // message, when it cannot start.
    bool StartFromOptions(int& argc, char** argv, const std::string& defaultWm)
    {
        const std::string xvfb = TakeOption(argc, argv, "xvfb");
        std::string wm = TakeOption(argc, argv, "wm");
        if (wm.empty())
            wm = defaultWm;
        if (xvfb.empty())
            return true;
        if (!Start(QString::fromStdString(xvfb), QString::fromStdString(wm))) {
            std::fprintf(stderr, "cannot start Xvfb %s with %s\n", xvfb.c_str(), wm.c_str());
            return false;
        }
        qputenv("DISPLAY", QByteArray::fromStdString(xvfb));
        return true;
    }
    // The server's and the window manager's process ids (those running).
    std::vector<qint64> Pids() const
    {
        std::vector<qint64> pids;
        for (const QProcess* p : {&manager_, &server_})
            if (p->state() != QProcess::NotRunning)
                pids.push_back(p->processId());
        return pids;
    }
    ~XSession()
    {
        for (QProcess* p : {&manager_, &server_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
    }

private:
    static bool Reachable(const QString& display)
    {
        QProcess info;
        info.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), display});
        return info.waitForFinished(5000) && info.exitCode() == 0;
    }
    static bool WaitFor(const std::function<bool()>& ready)
    {
        for (int i = 0; i < 100; ++i) {
            if (ready())
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    QProcess server_;
    QProcess manager_;
};

} // namespace bench

// A window to type into: one line edit in a window with the title given as the first argument.
// Commands on standard input, one per line, each answered with one line on standard output:
//   text   -> "text <the line edit's text, Base64 of its UTF-8>"
//   clear  -> "ok" once the line edit is empty
//   active -> "active 1" when the window is the active one, else "active 0"
//   stall  -> "ok", then the program handles no event for half a second (a busy client)
//   quit   -> the program ends
// It writes "ready" once its window is shown.
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void Reply(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString title = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("Target");

    QWidget window;
    window.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    window.resize(420, 80);
    window.show();
    edit->setFocus();
    QTimer::singleShot(0, [] { Reply("ready"); });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<qsizetype>(n));
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "text") {
                Reply("text " + edit->text().toUtf8().toBase64());
            } else if (command == "clear") {
                edit->clear();
                Reply("ok");
            } else if (command == "active") {
                Reply(window.isActiveWindow() ? "active 1" : "active 0");
            } else if (command == "stall") {
                Reply("ok");
                QThread::msleep(500);
            } else if (command == "quit") {
                app.quit();
            }
        }
    });
    return app.exec();
}

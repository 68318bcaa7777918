// The yardstick of the start-up benchmark: the smallest Qt Widgets main window, built with the
// same flags as the program, reporting the same two moments.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {
void Stamp(const char* what)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
    Stamp("main");
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Norvella"), &window));
    window.resize(972, 646);
    window.show();
    Stamp("shown");
    QTimer::singleShot(0, [] {
        Stamp("idle");
        QCoreApplication::exit(0);
    });
    return app.exec();
}

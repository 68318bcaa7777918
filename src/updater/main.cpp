#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel w(QStringLiteral("Updater: not built yet."));
    w.setWindowTitle(QStringLiteral("Updater"));
    w.show();
    return app.exec();
}

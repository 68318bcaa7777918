// Prints the text of the X selection named by its argument ("clipboard" or "primary") as a client
// other than the program sees it, then ends.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const bool primary = argc > 1 && QByteArray(argv[1]) == "primary";
    const QString text = QGuiApplication::clipboard()->text(primary ? QClipboard::Selection : QClipboard::Clipboard);
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}

#include "app/ui/frmplaceholder.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvella"));
    FrmPlaceholder w(QStringLiteral("Norvella"),
                     QStringLiteral("Norvella: the main window is not built yet."));
    w.show();
    return app.exec();
}

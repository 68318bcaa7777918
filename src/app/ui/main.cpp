#include "app/ui/frmplaceholder.h"
#include "app/ui/singleinstance.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvella"));

    // One instance per user: a later start asks the running one to come forward and ends
    // at once, with no window and without touching any file.
    SingleInstance instance;
    if (!instance.TryBecomeFirst()) {
        SingleInstance::SendCommand(instance.Name(), "raise");
        return 0;
    }

    FrmPlaceholder w(QStringLiteral("Norvella"),
                     QStringLiteral("Norvella: the main window is not built yet."));
    QObject::connect(&instance, &SingleInstance::RaiseRequested, &w, [&w] {
        w.showNormal();
        w.raise();
        w.activateWindow();
    });
    QObject::connect(&instance, &SingleInstance::CloseRequested, &w, &QWidget::close);
    w.show();
    return app.exec();
}

#pragma once

#include <QObject>

class QWidget;

// Places windows in the middle of their screen each time they are shown, whatever the state
// of the window that owns them (a dialog shown before the main window has its place would
// otherwise open in a corner).
class DesktopCentring : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The window is centred at every showing from now on.
    void Keep(QWidget* window);
    static void Centre(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

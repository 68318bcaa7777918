#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

// Presses and releases of the mouse buttons on the program's X windows, seen before Qt hands
// them on. While a modal window is open Qt drops every click on the program's other windows, so
// what must still answer a click there (the tray icon's right click, a click that brings back a
// modal window left iconified) is served here. `take` is asked about each press and release
// (with the X window it landed on and the button, 1 left, 3 right); one it takes never reaches Qt.
class X11Clicks : public QAbstractNativeEventFilter {
public:
    using Take = std::function<bool(quintptr window, unsigned button, bool press)>;
    explicit X11Clicks(Take take) : take_(std::move(take)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    Take take_;
};

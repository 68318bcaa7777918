#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

// Presses and releases of the right mouse button on the program's X windows, seen before Qt
// hands them on. While a modal window is open Qt drops every click on the program's other
// windows, so a window that must still answer a right click (the tray icon) is served here.
// `take` is asked about each press and release (with the X window it landed on); one it takes
// never reaches Qt.
class X11RightClicks : public QAbstractNativeEventFilter {
public:
    explicit X11RightClicks(std::function<bool(quintptr window, bool press)> take) : take_(std::move(take)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<bool(quintptr window, bool press)> take_;
};

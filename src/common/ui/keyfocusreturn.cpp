#include "common/ui/keyfocusreturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <functional>
#include <utility>


namespace {

bool TakesKeys(const QWidget* w)
{
    return w && w->isVisible() && !w->isMinimized() && !w->testAttribute(Qt::WA_DontShowOnScreen);
}

QWidget* OwnerOf(const QWidget* w)
{
    return w->parentWidget() ? w->parentWidget()->window() : nullptr;
}

class Guard : public QObject {
public:
    Guard(QObject* owner, std::function<bool()> keyboardElsewhere)
        : QObject(owner), keyboardElsewhere_(std::move(keyboardElsewhere))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool hide = event->type() == QEvent::Hide;
        if ((!hide && event->type() != QEvent::Show) || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || type == Qt::Popup || type == Qt::ToolTip)
            return QObject::eventFilter(watched, event);
        if (!hide) {
            ++shown_;
            return QObject::eventFilter(watched, event);
        }
        // Only the window that held the keyboard hands it on: a window closing while the user
        // works in another program leaves that program alone. (Qt has let go of the active
        // window by now, not yet of the focus window.)
        const QWindow* focus = QGuiApplication::focusWindow();
        if (focus && focus == w->windowHandle()) {
            // Once the hide has run its course: the modal loop has ended, and a window made on
            // demand may be gone already.
            QTimer::singleShot(0, this, [this, owner = QPointer<QWidget>(OwnerOf(w))] { HandOn(owner); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void HandOn(const QPointer<QWidget>& owner)
    {
        QPointer<QWidget> below = KeyFocusReturn::WindowBelow(owner);
        if (!below)
            return;
        below->activateWindow();
        // The window manager may still be busy with the window that went and drop the request,
        // leaving the keyboard nowhere: asked again while nobody has it, for a moment after the
        // close only, and only while no window has been shown since.
        const quint64 shown = shown_;
        for (int ms : {100, 250, 500}) {
            QTimer::singleShot(ms, this, [this, below, shown] {
                if (below && below->isVisible() && shown == shown_ && !QGuiApplication::focusWindow()
                    && !(keyboardElsewhere_ && keyboardElsewhere_()))
                    below->activateWindow();
            });
        }
    }

    std::function<bool()> keyboardElsewhere_; // another program has the keyboard
    quint64 shown_ = 0; // top-level windows shown so far
};

} // namespace

void KeyFocusReturn::GuardEveryWindow(QObject* owner, std::function<bool()> keyboardElsewhere)
{
    qApp->installEventFilter(new Guard(owner, std::move(keyboardElsewhere)));
}

QWidget* KeyFocusReturn::WindowBelow(QWidget* owner)
{
    QWidget* below = QApplication::activeModalWidget();
    if (!below)
        below = owner;
    // A window not on the screen (the backdrop) or hidden passes the keyboard to its owner.
    while (below && !TakesKeys(below))
        below = OwnerOf(below);
    return below;
}

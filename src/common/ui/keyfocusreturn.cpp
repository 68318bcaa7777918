#include "common/ui/keyfocusreturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

bool TakesKeys(const QWidget* w)
{
    return w && w->isVisible() && !w->isMinimized() && !w->testAttribute(Qt::WA_DontShowOnScreen);
}

QWidget* OwnerOf(const QWidget* w)
{
    return w->parentWidget() ? w->parentWidget()->window() : nullptr;
}

bool IsOurs(xcb_window_t id)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [id](const QWidget* w) {
        return w->testAttribute(Qt::WA_WState_Created) && w->winId() == id;
    });
}

// True when the window manager names another program's window as the active one: that program
// was chosen (by the user, or by auto-typing) and the keyboard is not left nowhere. Off X11, or
// without a window manager that says, nothing can be told and the answer is no.
bool AnotherProgramIsActive()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    static const char kName[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t active = atom->atom;
    std::free(atom);
    if (active == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply)
        return false;
    xcb_window_t id = XCB_NONE;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        id = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return id != XCB_NONE && !IsOurs(id);
}

class Guard : public QObject {
public:
    using QObject::QObject;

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
                    && !AnotherProgramIsActive())
                    below->activateWindow();
            });
        }
    }

    quint64 shown_ = 0; // top-level windows shown so far
};

} // namespace

void KeyFocusReturn::GuardEveryWindow(QObject* owner)
{
    qApp->installEventFilter(new Guard(owner));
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

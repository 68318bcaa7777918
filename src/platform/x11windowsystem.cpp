#include "platform/x11windowsystem.h"

#include "foundation/fixedtexts.h"
#include "platform/x11display.h"

#include <QElapsedTimer>
#include <QThread>

// The X headers define Bool, Status and None: they come after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Atom Intern(Display* d, const char* name)
{
    return XInternAtom(d, name, False);
}

} // namespace

X11WindowSystem::X11WindowSystem(std::shared_ptr<X11Display> display) : display_(std::move(display))
{
}

QString X11WindowSystem::Problem() const
{
    if (!display_)
        return FixedTexts::Text(FixedTexts::Id::NoXDisplay);
    return display_->Problem();
}

QList<std::uint64_t> X11WindowSystem::WindowProperty(std::uint64_t window, const char* name)
{
    QList<std::uint64_t> out;
    Display* d = display_->Handle();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Display::ClearError();
    if (XGetWindowProperty(d, window, Intern(d, name), 0, 65536, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success
        && data && type == XA_WINDOW && format == 32) {
        // Format 32 properties come back as an array of long.
        const long* ids = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            out.append(static_cast<std::uint64_t>(static_cast<unsigned long>(ids[i])));
    }
    if (data)
        XFree(data);
    X11Display::TakeError();
    return out;
}

bool X11WindowSystem::HasWindowManager()
{
    if (!Problem().isEmpty())
        return false;
    Display* d = display_->Handle();
    const QList<std::uint64_t> check = WindowProperty(DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK");
    if (check.isEmpty() || check.first() == 0)
        return false;
    // A window manager that died leaves the property behind; its check window says it is alive.
    const QList<std::uint64_t> self = WindowProperty(check.first(), "_NET_SUPPORTING_WM_CHECK");
    return !self.isEmpty() && self.first() == check.first();
}

QString X11WindowSystem::Title(std::uint64_t id)
{
    Display* d = display_->Handle();
    X11Display::ClearError();
    QString title;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, id, Intern(d, "_NET_WM_NAME"), 0, 4096, False, Intern(d, "UTF8_STRING"), &type, &format,
                           &count, &after, &data) == Success
        && data && format == 8 && count > 0) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    }
    if (data)
        XFree(data);
    if (title.isEmpty()) {
        XTextProperty text{};
        if (XGetWMName(d, id, &text) && text.value) {
            char** list = nullptr;
            int n = 0;
            if (Xutf8TextPropertyToTextList(d, &text, &list, &n) >= Success && list && n > 0)
                title = QString::fromUtf8(list[0]);
            if (list)
                XFreeStringList(list);
            XFree(text.value);
        }
    }
    X11Display::TakeError();
    return title;
}

QList<WindowSystem::Window> X11WindowSystem::TopLevelWindows()
{
    QList<Window> out;
    if (!Problem().isEmpty())
        return out;
    Display* d = display_->Handle();
    QList<std::uint64_t> ids;
    if (HasWindowManager()) {
        ids = WindowProperty(DefaultRootWindow(d), "_NET_CLIENT_LIST");
    } else {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned n = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a{};
                X11Display::ClearError();
                if (XGetWindowAttributes(d, children[i], &a) && !X11Display::TakeError() && a.map_state == IsViewable
                    && !a.override_redirect)
                    ids.append(children[i]);
            }
            if (children)
                XFree(children);
        }
    }
    for (std::uint64_t id : ids)
        out.append({id, Title(id)});
    return out;
}

std::uint64_t X11WindowSystem::FocusedTopLevel()
{
    Display* d = display_->Handle();
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return 0;
    const ::Window rootWindow = DefaultRootWindow(d);
    ::Window w = focus;
    for (int guard = 0; guard < 64; ++guard) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned n = 0;
        X11Display::ClearError();
        if (!XQueryTree(d, w, &root, &parent, &children, &n) || X11Display::TakeError())
            return 0;
        if (children)
            XFree(children);
        if (parent == rootWindow || parent == 0)
            return w;
        w = parent;
    }
    return 0;
}

std::uint64_t X11WindowSystem::ActiveWindow()
{
    if (!Problem().isEmpty())
        return 0;
    if (HasWindowManager()) {
        const QList<std::uint64_t> active = WindowProperty(DefaultRootWindow(display_->Handle()), "_NET_ACTIVE_WINDOW");
        if (!active.isEmpty())
            return active.first();
    }
    return FocusedTopLevel();
}

bool X11WindowSystem::Activate(std::uint64_t id)
{
    if (!Problem().isEmpty() || id == 0)
        return false;
    Display* d = display_->Handle();
    X11Display::ClearError();
    if (HasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = id;
        e.xclient.message_type = Intern(d, "_NET_ACTIVE_WINDOW");
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2; // the request comes from a pager-like tool, not an application
        e.xclient.data.l[1] = CurrentTime;
        e.xclient.data.l[2] = 0;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(d, False);
    } else {
        XMapRaised(d, id);
        XSync(d, False);
    }
    QElapsedTimer timer;
    timer.start();
    bool focusSent = false;
    while (true) {
        if (!HasWindowManager() && !focusSent) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, id, &a) && a.map_state == IsViewable) {
                XRaiseWindow(d, id);
                XSetInputFocus(d, id, RevertToParent, CurrentTime);
                XSync(d, False);
                focusSent = true;
            }
        }
        if (X11Display::TakeError() == BadWindow)
            return false;
        if (ActiveWindow() == id)
            return true;
        if (timer.elapsed() > timeoutMs_)
            return false;
        QThread::msleep(10);
    }
}

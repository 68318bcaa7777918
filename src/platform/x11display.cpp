/*
 * Wraps one Xlib display together with a process-wide error slot that an installed error handler
 * fills, so callers clear the slot, make a request, and take the code.
 */
#include "platform/x11display.h"

#include "foundation/fixedtexts.h"
#include "platform/platformavailability.h"

#include <X11/Xlib.h>

namespace {

// Shared by every X11Display, because the Xlib handler is process-wide; only the latest code is
// kept.
int g_lastError = 0;

int RecordError(Display*, XErrorEvent* e)
{
    g_lastError = e->error_code;
    return 0;
}

} // namespace

std::shared_ptr<X11Display> X11Display::Open(const QString& name)
{
    std::shared_ptr<X11Display> d(new X11Display);
    const QByteArray n = name.toLocal8Bit();
    d->display_ = XOpenDisplay(n.isEmpty() ? nullptr : n.constData());
    if (!d->display_) {
        // The object is returned even on failure so callers can show Problem(); a platform
        // explanation takes precedence over the generic text.
        d->problem_ = PlatformAvailability::KeystrokeInjectionProblem();
        if (d->problem_.isEmpty())
            d->problem_ = FixedTexts::Text(FixedTexts::Id::XDisplayNotOpened);
        return d;
    }
    XSetErrorHandler(RecordError);
    return d;
}

X11Display::~X11Display()
{
    if (display_)
        XCloseDisplay(display_);
}

void X11Display::ClearError()
{
    g_lastError = 0;
}

int X11Display::TakeError()
{
    const int e = g_lastError;
    g_lastError = 0;
    return e;
}

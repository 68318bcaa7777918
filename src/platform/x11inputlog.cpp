/*
 * Writes a timestamped diagnostic line for each button, focus, map, unmap and client-message event
 * that Qt's xcb backend passes to native filters, plus lines the program adds through Note.
 * StartFromEnvironment builds the single Log once. It takes the file name from the environment,
 * records Qt's connection and the input extension's opcode, and installs the filter. Write,
 * AtomName and the filter all reach that Log through TheLog, and a null there turns every one of
 * them into a no-op. The filter never consumes an event.
 */
#include "platform/x11inputlog.h"

#include "platform/x11atom.h"
#include "platform/x11xibutton.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The one log of the process; inputOpcode stays 0 without an X connection or input extension, and
// is handed to ReadXiButton as is.
struct Log {
    QFile file;
    QElapsedTimer since;
    xcb_connection_t* connection = nullptr;
    std::uint8_t inputOpcode = 0;
};

// Returned by reference so StartFromEnvironment can publish the log; null means logging is off.
Log*& TheLog()
{
    static Log* log = nullptr;
    return log;
}

void Write(const QString& line)
{
    Log* log = TheLog();
    if (!log)
        return;
    // Milliseconds since start, right-justified to 7 columns, then the text: 1234 ms gives "
    // 1234 ms  ..."; flushing each line keeps it on disk even if the process dies later.
    const QByteArray text = QByteArray::number(log->since.elapsed()).rightJustified(7) + " ms  " + line.toUtf8() + '\n';
    log->file.write(text);
    log->file.flush();
}

QString AtomName(xcb_atom_t atom)
{
    Log* log = TheLog();
    if (!log || !log->connection || atom == XCB_ATOM_NONE)
        return QString::number(atom);
    // A blocking round trip on Qt's connection for each name; without a reply the number is
    // printed instead.
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(log->connection, xcb_get_atom_name(log->connection, atom), nullptr);
    if (!reply)
        return QString::number(atom);
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

QString Hex(std::uint32_t window)
{
    return QStringLiteral("0x") + QString::number(window, 16);
}


const char* FocusMode(std::uint8_t mode)
{
    switch (mode) {
    case XCB_NOTIFY_MODE_NORMAL: return "normal";
    case XCB_NOTIFY_MODE_GRAB: return "grab";
    case XCB_NOTIFY_MODE_UNGRAB: return "ungrab";
    // Every mode not listed falls here.
    default: return "while grabbed";
    }
}

} // namespace

void X11InputLog::StartFromEnvironment()
{
    // Set before any check, so a missing variable or an unopenable file is never retried on later
    // calls.
    static bool started = false;
    if (started)
        return;
    started = true;
    const QByteArray path = qgetenv(kVariable);
    if (path.isEmpty() || !qGuiApp)
        return;
    auto log = std::make_unique<Log>();
    log->file.setFileName(QFile::decodeName(path));
    // Append keeps the lines of earlier runs; on failure the Log is destroyed and no filter is
    // installed.
    if (!log->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    log->since.start();
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection()) {
        log->connection = x11->connection();
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            log->connection, xcb_query_extension(log->connection, sizeof name - 1, name), nullptr);
        log->inputOpcode = reply && reply->present ? reply->major_opcode : 0;
        std::free(reply);
    }
    // The log is published before the filter is installed, so the filter never runs without it.
    TheLog() = log.release();
    // Kept for the life of the process, as the log it writes.
    qGuiApp->installNativeEventFilter(new X11InputLog);
    Write(QStringLiteral("log started"));
}

bool X11InputLog::On()
{
    return TheLog() != nullptr;
}

void X11InputLog::Note(const QString& what)
{
    Write(QStringLiteral("program: ") + what);
}

bool X11InputLog::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!On() || eventType != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    // The high bit of response_type marks events that a client sent with SendEvent rather than
    // ones the server made.
    const QString sent = (event->response_type & 0x80) ? QStringLiteral(" (sent)") : QString();
    switch (type) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto* b = static_cast<const xcb_button_press_event_t*>(message);
        Write(QStringLiteral("button %1 %2 on %3 at %4,%5, server time %6")
                  .arg(b->detail)
                  .arg(type == XCB_BUTTON_PRESS ? QStringLiteral("press") : QStringLiteral("release"), Hex(b->event))
                  .arg(b->root_x)
                  .arg(b->root_y)
                  .arg(b->time));
        break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto* f = static_cast<const xcb_focus_in_event_t*>(message);
        Write(QStringLiteral("focus %1 %2, %3, detail %4")
                  .arg(type == XCB_FOCUS_IN ? QStringLiteral("in") : QStringLiteral("out"), Hex(f->event),
                       QString::fromLatin1(FocusMode(f->mode)))
                  .arg(f->detail));
        break;
    }
    case XCB_MAP_NOTIFY:
        Write(QStringLiteral("mapped %1").arg(Hex(static_cast<const xcb_map_notify_event_t*>(message)->window)));
        break;
    case XCB_UNMAP_NOTIFY:
        Write(QStringLiteral("unmapped %1").arg(Hex(static_cast<const xcb_unmap_notify_event_t*>(message)->window)));
        break;
    case XCB_CLIENT_MESSAGE: {
        const auto* c = static_cast<const xcb_client_message_event_t*>(message);
        QString what = AtomName(c->type);
        // For WM_PROTOCOLS the first data word names the protocol (a close or a ping) and the
        // second carries its timestamp.
        if (c->format == 32 && what == QLatin1String("WM_PROTOCOLS"))
            what += QStringLiteral(" ") + AtomName(c->data.data32[0]) + QStringLiteral(", time %1").arg(c->data.data32[1]);
        Write(QStringLiteral("client message %1 to %2%3").arg(what, Hex(c->window), sent));
        break;
    }
    case XCB_GE_GENERIC: {
        // An event that ReadXiButton does not turn into a button press or release is not logged.
        const std::optional<X11XiButton> xi = ReadXiButton(message, TheLog()->inputOpcode);
        if (!xi)
            break;
        Write(QStringLiteral("button %1 %2 on %3 (child %4), device %5, server time %6")
                  .arg(xi->detail)
                  .arg(xi->press ? QStringLiteral("press") : QStringLiteral("release"), Hex(xi->event), Hex(xi->child))
                  .arg(xi->deviceId)
                  .arg(xi->time));
        break;
    }
    default:
        break;
    }
    // Always false, so Qt still handles every event written here.
    return false;
}
